// The generator rewrites the committed sample, and what it writes has the shape it promises.
#include "app/meshfile/readMeshFile.h"
#include "app/samples/sampleGuides.h"
#include "app/samples/sampleHeadObj.h"
#include "file/readGroomFile.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which expectSameTokens catches through its
// checks on the token counts.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Numbers (a sign, digits, a point, an exponent) and every other character on its own; white
// space between tokens is dropped.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    // A minus sign counts only when a digit follows it. The casts matter because std::isdigit is
    // undefined for negative char values.
    const auto isNumberStart = [&](size_t i) {
        return std::isdigit((unsigned char)text[i]) ||
               (text[i] == '-' && i + 1 < text.size() && std::isdigit((unsigned char)text[i + 1]));
    };
    for (size_t i = 0; i < text.size();) {
        if (std::isspace((unsigned char)text[i])) {
            ++i;
        } else if (isNumberStart(i)) {
            size_t end = i + 1;
            // A sign continues the number only straight after an exponent letter: "-1.5e-3,x"
            // gives "-1.5e-3", "," and "x", while "1-2" gives "1" and "-2".
            while (end < text.size() && (std::isdigit((unsigned char)text[end]) ||
                                         text[end] == '.' || text[end] == 'e' || text[end] == 'E' ||
                                         ((text[end] == '-' || text[end] == '+') &&
                                          (text[end - 1] == 'e' || text[end - 1] == 'E'))))
                ++end;
            out.push_back(text.substr(i, end - i));
            i = end;
        } else {
            out.push_back(text.substr(i, 1));
            ++i;
        }
    }
    return out;
}

// A lone "-" is an ordinary character; a longer token starting with one can only have come from
// the number branch.
bool isNumber(const std::string& token) {
    return std::isdigit((unsigned char)token[0]) || (token.size() > 1 && token[0] == '-');
}

// Compares values rather than bytes, so numbers may differ in their last digits or in how they are
// written. A fatal assertion leaves only this function, so the caller still goes on to its next
// file.
void expectSameTokens(const fs::path& written, const fs::path& committed) {
    SCOPED_TRACE(committed.filename().string());
    const std::vector<std::string> a = tokens(fileText(written));
    const std::vector<std::string> b = tokens(fileText(committed));
    ASSERT_FALSE(b.empty());
    // Equal counts let one index walk both lists; after a lost token every later pair would be
    // misaligned.
    ASSERT_EQ(a.size(), b.size());
    // Stops after ten reports, so a wholesale change does not flood the log.
    int differences = 0;
    for (size_t i = 0; i < a.size() && differences < 10; ++i) {
        // The OBJ file is printed with six decimals, so 1e-5 allows ten units of the last one.
        // Whole numbers such as face indices must still agree.
        const bool same = isNumber(a[i]) && isNumber(b[i])
                              ? std::abs(std::atof(a[i].c_str()) - std::atof(b[i].c_str())) <= 1e-5
                              : a[i] == b[i];
        if (!same) {
            ADD_FAILURE() << "token " << i << ": " << a[i] << " written, " << b[i] << " committed";
            ++differences;
        }
    }
}

// Runs the generator before each test, so every test reads freshly written files.
struct GeneratedSample : ::testing::Test {
    fs::path folder;

    void SetUp() override {
        folder = test::testFolder();
        // Both paths are quoted because either may contain spaces.
        std::string command = "\"";
        command += VELLORAN_MAKE_SAMPLE;
        command += "\" \"";
        command += folder.string();
        command += '"';
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to read
        // files from a failed run.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(GeneratedSample, RewritesTheCommittedFiles) {
    expectSameTokens(folder / "head.obj", fs::path(VELLORAN_SAMPLES_DIR) / "head.obj");
    expectSameTokens(folder / "sample.groom", fs::path(VELLORAN_SAMPLES_DIR) / "sample.groom");
}

TEST_F(GeneratedSample, TheHeadFacesOutWithAPolarUvDiscAndHasANeck) {
    const std::shared_ptr<const ScalpMesh> scalp = readMeshFile((folder / "head.obj").string());
    const auto& points = scalp->points();
    const auto& uvs = scalp->cornerUvs();
    // The generator's rings give 6,592 triangles; the range leaves room for modest changes to the
    // ring counts.
    ASSERT_GT(scalp->triangles().size(), 6000u);
    ASSERT_LT(scalp->triangles().size(), 7200u);
    // From the crown down past the chin: a head, not only the cap the hair grows on.
    float lowest = 0.0f;
    for (const Vec3f& p : points)
        lowest = std::min(lowest, p.y);
    // The ellipsoid alone ends at -11, so only a mesh with the neck, which reaches down to -21,
    // can pass.
    EXPECT_LT(lowest, -18.0f);
    for (size_t t = 0; t < scalp->triangles().size(); ++t) {
        const auto& triangle = scalp->triangles()[t];
        const Vec3f a = points[triangle[0]], b = points[triangle[1]], c = points[triangle[2]];
        const Vec3f e1 = b - a, e2 = c - a;
        // The cross product of two edges, which points to the side from which the corners run
        // counter-clockwise.
        const Vec3f n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                      e1.x * e2.y - e1.y * e2.x};
        // Outward on an ellipsoid about the origin: along the gradient at the centroid.
        const Vec3f m = (a + b + c) / 3.0f;
        // The divisors are the squares of SampleHead's semi-axes 7.5, 11 and 9.5, written out
        // here, so they must change with them. On the neck's vertical walls n.y is near zero and
        // the x and z terms decide.
        const float outward = n.x * m.x / 56.25f + n.y * m.y / 121.0f + n.z * m.z / 90.25f;
        EXPECT_GT(outward, 0.0f) << "triangle " << t;
        // UVs the polar map: within the disc, turning the same way as the surface.
        float uvArea = 0.0f;
        const auto& u0 = uvs[3 * t];
        const auto& u1 = uvs[3 * t + 1];
        const auto& u2 = uvs[3 * t + 2];
        // Twice the signed area of the triangle on the map; zero would mean that it has collapsed
        // to a line or a point.
        uvArea = (u1[0] - u0[0]) * (u2[1] - u0[1]) - (u2[0] - u0[0]) * (u1[1] - u0[1]);
        EXPECT_NE(uvArea, 0.0f) << "triangle " << t;
        for (int k = 0; k < 3; ++k) {
            const auto& uv = uvs[3 * t + k];
            // The neck's last ring lies exactly on the circle of 0.5, so rounding needs the small
            // allowance.
            EXPECT_LE(std::hypot(uv[0] - 0.5f, uv[1] - 0.5f), 0.5f + 1e-6f);
        }
    }
}

TEST_F(GeneratedSample, GuidesFallToTheShouldersWithoutTouchingTheHead) {
    const GroomFile groom = readGroomFile((folder / "sample.groom").string());
    const std::shared_ptr<const ScalpMesh> scalp = readMeshFile((folder / "head.obj").string());
    const GuideHierarchy guides = readGuideHierarchy(groom.hierarchy);
    ASSERT_GE(guides.guides.size(), 250u);
    ASSERT_LE(guides.guides.size(), 270u);
    float drop = 0.0f;
    float backwards = 0.0f;
    float shortest = 1e9f;
    float longest = 0.0f;
    for (const HierarchyGuide& guide : guides.guides) {
        SCOPED_TRACE(guide.id);
        ASSERT_EQ(guide.points.size(), 16u);
        float root = 0.0f;
        const SurfacePoint rootPoint = scalp->closestPoint(guide.points.front(), -1.0f, &root);
        // The roots lie on the smooth ellipsoid while the mesh is made of flat triangles, so a
        // small gap is expected.
        EXPECT_LT(root, 0.1f);
        // Rooted inside the hairline, which the map draws as a circle.
        const ScalpMesh::Uv uv = scalp->uvAt(rootPoint.location);
        EXPECT_LE(std::hypot(uv[0] - 0.5f, uv[1] - 0.5f), sampleHairlineUvRadius + 1e-4);
        float length = 0.0f;
        // Starts at 1 because the root sits on the head and would fail the distance check.
        for (size_t k = 1; k < guide.points.size(); ++k) {
            const Vec3f step = guide.points[k] - guide.points[k - 1];
            length += std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
            float distance = 0.0f;
            scalp->closestPoint(guide.points[k], -1.0f, &distance);
            EXPECT_GE(distance, 0.2f) << "point " << k;
        }
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
        // The tip below the root.
        EXPECT_LT(guide.points.back().y, guide.points.front().y - 1.0f);
        drop += guide.points.front().y - guide.points.back().y;
        // The face looks towards +Z, so a positive difference means that the tip ends up behind
        // the root.
        backwards += guide.points.front().z - guide.points.back().z;
    }
    // Varied: chin length at the forehead to the shoulders at the nape.
    EXPECT_GE(shortest, 17.5f);
    // The nominal lengths are clamped to 18 and 30, but moving a point clear of the head changes
    // its segment, so the bounds leave some slack.
    EXPECT_LE(shortest, 20.0f);
    EXPECT_GE(longest, 28.0f);
    EXPECT_LE(longest, 31.0f);
    // Down and, over all the guides, back.
    EXPECT_GT(drop / guides.guides.size(), 12.0f);
    EXPECT_GT(backwards / guides.guides.size(), 1.0f);
}

// In front of the crown the guides on either side of the parting are combed away from it, and
// the groom holds that parting as a drawn part on the head, so the strands keep to their side.
TEST_F(GeneratedSample, TheHairPartsToBothSidesOfTheDrawnParting) {
    const GroomFile groom = readGroomFile((folder / "sample.groom").string());
    const std::shared_ptr<const ScalpMesh> scalp = readMeshFile((folder / "head.obj").string());
    const GuideHierarchy guides = readGuideHierarchy(groom.hierarchy);
    int left = 0;
    int right = 0;
    for (const HierarchyGuide& guide : guides.guides) {
        const Vec3f root = guide.points.front();
        const float offset = root.x - sampleParting.x;
        // Keeps roots with z of at least 0.5, x from 0.2 to 4.2 and y of at least 6: the top of
        // the head close to the parting, where the combing to each side is clearest.
        if (root.z < sampleParting.z + 2.0f || std::abs(offset) > 2.0f || root.y < 6.0f)
            continue;
        SCOPED_TRACE(guide.id);
        // Measured at the fourth point, near the root. The product below is positive only when the
        // guide moves away from the parting: a root at x = 3 must move to +x, one at x = 1 to -x.
        const float sideways = guide.points[3].x - root.x;
        EXPECT_GT(sideways * offset, 0.0f) << "root x " << root.x << ", moved " << sideways;
        (offset > 0.0f ? left : right) += 1;
    }
    // Without these counts the test would pass even if the filter above skipped every guide.
    EXPECT_GE(left, 3);
    EXPECT_GE(right, 3);

    const PartSet parts = readPartSet(groom.parts);
    ASSERT_EQ(parts.parts.size(), 1u);
    EXPECT_EQ(parts.parts[0].name, "parting");
    ASSERT_GE(parts.parts[0].points.size(), 10u);
    for (const StrandRoot& location : parts.parts[0].points) {
        // Checked fatally, since the position and the UV below are looked up from this location.
        ASSERT_TRUE(scalp->isValidRoot(location));
        const Vec3f p = scalp->positionAt(location);
        // Snapping to the flat triangles can shift a point slightly sideways, hence the tolerance.
        EXPECT_NEAR(p.x, sampleParting.x, 0.1f);
        EXPECT_GE(p.z, sampleParting.z - 0.1f);
        const ScalpMesh::Uv uv = scalp->uvAt(location);
        EXPECT_LE(std::hypot(uv[0] - 0.5f, uv[1] - 0.5f), sampleHairlineUvRadius);
    }
}

} // namespace
} // namespace velloran::app
