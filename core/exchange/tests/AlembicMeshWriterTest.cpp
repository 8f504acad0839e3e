/*
 * Checks what lands on disk when a sequence of ScalpMesh frames is exported to Alembic, and when
 * the file appears. Results are inspected twice: through the low-level archive classes for the
 * stored layout, and through AlembicMeshReader for the round trip. The first accepted frame fixes
 * the point count, triangles and UVs, and later frames add just positions. Output collects in a
 * temporary file beside the target, which takes the target's place on close() or on normal
 * destruction and is dropped when an exception unwinds the writer.
 */
#include "OgawaBytes.h"

#include "exchange/AlembicMeshReader.h"
#include "exchange/AlembicMeshWriter.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/MeshReader.h"
#include "exchange/alembic/XformReader.h"
#include "mesh/ScalpMesh.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

using abc::ogawatest::errorOf;
using abc::ogawatest::fileExists;
using abc::ogawatest::readFile;
using abc::ogawatest::scratchPath;

// Frame f of a square in two triangles, lifted to z = f, with corner UVs when asked.
ScalpMesh squareFrame(int f, bool withUvs = true) {
    const float z = static_cast<float>(f);
    ScalpMesh mesh({{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, {{0, 1, 2}, {0, 2, 3}});
    // Six UVs, one per triangle corner; points 0 and 2 belong to both triangles and get the same
    // UV in each.
    if (withUvs)
        mesh.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    return mesh;
}

// A mesh without triangles, for tests in which only the number of points matters.
ScalpMesh pointsOnly(std::size_t count) {
    return ScalpMesh(std::vector<Vec3f>(count, Vec3f{1, 2, 3}), {});
}

TEST(AlembicMeshWriterTest, FramesReadBackThroughTheLayerAndTheMeshReader) {
    const std::string path = scratchPath("n.abc");
    {
        AlembicMeshWriter writer(path, "n", 1.0, 0.04);
        for (int f = 0; f < 3; ++f)
            writer.writeFrame(squareFrame(f));
        EXPECT_EQ(writer.frameCount(), 3u);
        writer.close();
    }
    const abc::Archive archive(path);
    const abc::Object n = archive.top().findChild("n");
    ASSERT_TRUE(n.valid());
    EXPECT_EQ(archive.top().childCount(), 1u);
    // The xform "n" gets no samples, so it leaves the points where they are and the mesh below it
    // carries all the motion.
    EXPECT_EQ(abc::XformReader(n).sampleCount(), 0u);
    ASSERT_EQ(n.childCount(), 1u);
    const abc::MeshReader mesh(n.child(0));
    EXPECT_EQ(mesh.object().name(), "nShape");
    ASSERT_EQ(mesh.sampleCount(), 3u);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(mesh.timeSampling().sampleTime(static_cast<std::size_t>(f)), 1.0 + 0.04 * f,
                    1e-12);
        const abc::MeshReader::Sample sample = mesh.read(abc::SampleSelector::atIndex(f));
        EXPECT_EQ(sample.positions, squareFrame(f).points());
        // The file holds the opposite winding: (0, 1, 2) is stored as (0, 2, 1) and (0, 2, 3) as
        // (0, 3, 2). The reader reverses it again, so the round trip below gives back the original
        // triangles.
        EXPECT_EQ(sample.faceIndices, (std::vector<int32_t>{0, 2, 1, 0, 3, 2}));
        EXPECT_EQ(sample.faceCounts, (std::vector<int32_t>{3, 3}));
        // Bounds are computed for each frame: the square is flat, so both ends in z equal f.
        EXPECT_EQ(sample.selfBounds.min, (std::array<double, 3>{0, 0, double(f)}));
        EXPECT_EQ(sample.selfBounds.max, (std::array<double, 3>{1, 1, double(f)}));
    }
    // Three frames were written, yet the faces must count as unchanging in the file.
    EXPECT_TRUE(mesh.faceIndices().isConstant());
    EXPECT_TRUE(mesh.faceCounts().isConstant());
    ASSERT_TRUE(mesh.uvs().valid());
    EXPECT_FALSE(mesh.uvs().isIndexed());
    EXPECT_EQ(mesh.uvs().scope(), abc::GeometryScope::FaceVarying);
    // UVs are stored in the reversed corner order too, so the second and third of each triangle
    // trade places: (0, 0), (1, 0), (1, 1) becomes (0, 0), (1, 1), (1, 0).
    EXPECT_EQ(mesh.uvs().readExpanded<abc::V2f>({}),
              (std::vector<abc::V2f>{{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}}));
    EXPECT_FALSE(mesh.normals().valid());

    const AlembicMeshReader reader(path, "");
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const std::shared_ptr<const ScalpMesh> read = reader.read(1.0 + 0.04 * f);
        const ScalpMesh written = squareFrame(f);
        EXPECT_EQ(read->points(), written.points());
        EXPECT_EQ(read->triangles(), written.triangles());
        EXPECT_EQ(read->cornerUvs(), written.cornerUvs());
    }
}

TEST(AlembicMeshWriterTest, TopologyAndUvsComeFromTheFirstFrame) {
    const std::string path = scratchPath("n.abc");
    {
        AlembicMeshWriter writer(path, "n", 0.0, 1.0);
        writer.writeFrame(squareFrame(0, false));
        // UVs offered from the second frame on are ignored, because the first frame had none.
        writer.writeFrame(squareFrame(1, true));
        ScalpMesh otherTriangles({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}, {{3, 2, 1}});
        // Same point count but other triangles: the frame is accepted and its positions are kept,
        // while its triangles are dropped. No close() follows, so the end of the scope commits the
        // file.
        writer.writeFrame(otherTriangles);
    }
    const abc::MeshReader mesh(abc::Archive(path).top().child(0).child(0));
    EXPECT_FALSE(mesh.uvs().valid());
    const AlembicMeshReader reader(path, "n");
    const std::shared_ptr<const ScalpMesh> read = reader.read(2.0);
    EXPECT_EQ(read->triangles(), squareFrame(0).triangles());
    EXPECT_EQ(read->points(), squareFrame(2).points());
    EXPECT_TRUE(read->cornerUvs().empty());
}

TEST(AlembicMeshWriterTest, PointCountsAndClosingAreChecked) {
    const std::string path = scratchPath("n.abc");
    // A file left from an earlier run would defeat the check below that nothing exists at the path
    // before close().
    std::filesystem::remove(path);
    AlembicMeshWriter writer(path, "n", 0.0, 1.0);
    // A refused first frame fixes nothing, so the writer still takes a first frame of 4 points
    // afterwards.
    EXPECT_EQ(errorOf([&] { writer.writeFrame(pointsOnly(0)); }),
              "cannot write '" + path + "': the first frame has no points");
    EXPECT_EQ(writer.frameCount(), 0u);
    writer.writeFrame(pointsOnly(4));
    EXPECT_EQ(errorOf([&] { writer.writeFrame(pointsOnly(3)); }),
              "frame 1 has 3 points; the first frame has 4");
    // The refused frame is not counted and leaves no sample, so the next good frame becomes number
    // 1 and the file ends up with two samples.
    EXPECT_EQ(writer.frameCount(), 1u);
    ScalpMesh second(std::vector<Vec3f>(4, Vec3f{5, 5, 5}), {});
    writer.writeFrame(second);
    // Before close() the data sits in exactly one temporary file beside the target.
    EXPECT_EQ(temporarySiblings(path).size(), 1u);
    EXPECT_FALSE(fileExists(path));
    writer.close();
    EXPECT_TRUE(temporarySiblings(path).empty());
    // Closing resets the count; a further close() does nothing, while a further frame is an error.
    EXPECT_EQ(writer.frameCount(), 0u);
    EXPECT_EQ(errorOf([&] { writer.writeFrame(pointsOnly(4)); }), "the mesh writer is closed");
    EXPECT_NO_THROW(writer.close());

    const abc::MeshReader mesh(abc::Archive(path).top().child(0).child(0));
    ASSERT_EQ(mesh.sampleCount(), 2u);
    EXPECT_EQ(mesh.read(abc::SampleSelector::atIndex(1)).positions, second.points());
    EXPECT_TRUE(mesh.read({}).faceIndices.empty());
    EXPECT_TRUE(mesh.read({}).faceCounts.empty());
    EXPECT_TRUE(AlembicMeshReader(path, "").read(0.0)->triangles().empty());
}

TEST(AlembicMeshWriterTest, RefusedConstructionLeavesNoFile) {
    const std::string path = scratchPath("x.abc");
    // A frame duration has to be finite and above zero. NaN needs its own case, since it compares
    // false with everything and slips past a plain "duration <= 0" test.
    for (const double duration : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(duration);
        const std::string message = errorOf([&] { AlembicMeshWriter(path, "x", 0.0, duration); });
        EXPECT_EQ(message.rfind("cannot create '" + path + "': ", 0), 0u) << message;
        EXPECT_TRUE(temporarySiblings(path).empty());
        EXPECT_FALSE(fileExists(path));
    }
    const std::string unwritable = scratchPath("no/such/folder/x.abc");
    const std::string message = errorOf([&] { AlembicMeshWriter(unwritable, "x", 0.0, 1.0); });
    EXPECT_EQ(message.rfind("cannot create '" + unwritable + "': ", 0), 0u) << message;
    // A slash cannot be part of an object name. The error must read as a failed creation and not
    // carry a second "cannot write" prefix inside it.
    const std::string badName = errorOf([&] { AlembicMeshWriter(path, "a/b", 0.0, 1.0); });
    EXPECT_EQ(badName.rfind("cannot create '" + path + "': ", 0), 0u) << badName;
    EXPECT_EQ(badName.find("cannot write"), std::string::npos) << badName;
    EXPECT_TRUE(temporarySiblings(path).empty());
}

TEST(AlembicMeshWriterTest, DestructionCommitsUnlessAnExceptionUnwinds) {
    const std::string path = scratchPath("x.abc");
    {
        AlembicMeshWriter writer(path, "old", 0.0, 1.0);
        writer.writeFrame(squareFrame(0));
    }
    ASSERT_TRUE(fileExists(path));
    EXPECT_TRUE(temporarySiblings(path).empty());
    EXPECT_EQ(AlembicMeshReader(path, "").meshName(), "oldShape");
    // Kept to prove, byte for byte, that the failed export below leaves the earlier file alone.
    const std::string good = readFile(path);

    const auto exportFrames = [&] {
        AlembicMeshWriter writer(path, "new", 0.0, 1.0);
        writer.writeFrame(squareFrame(0));
        // Three points after a first frame of four, so this throws while the writer is alive. Its
        // destructor then runs during unwinding and must discard the temporary file.
        writer.writeFrame(pointsOnly(3)); // throws mid-export
    };
    EXPECT_THROW(exportFrames(), AlembicError);
    EXPECT_EQ(readFile(path), good);
    EXPECT_TRUE(temporarySiblings(path).empty());

    // A writer made while another exception is in flight still commits on its own scope's end.
    struct Cleanup {
        std::string path;
        // Runs while the runtime_error is already unwinding. Asking merely whether an exception is
        // in flight would discard this file; what counts is whether one was thrown after the
        // writer was made.
        ~Cleanup() {
            AlembicMeshWriter writer(path, "during", 0.0, 1.0);
            writer.writeFrame(squareFrame(0));
        }
    };
    try {
        Cleanup cleanup{path};
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(AlembicMeshReader(path, "").meshName(), "duringShape");
}

} // namespace
} // namespace velloran
