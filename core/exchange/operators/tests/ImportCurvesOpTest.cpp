/*
 * Runs the ImportCurves operator on real files: the tests write small Alembic files to scratch
 * paths, create the operator through a registry and evaluate it with a context and inputs. They
 * check the registered entry, empty and missing paths, resampling, planting on a scalp and the
 * hashes behind the cache key. The tests that need a file use a name of their own, so one does not
 * overwrite another's curves.
 */
#include "OgawaBytes.h"

#include "exchange/operators/ImportCurvesOp.h"

#include "exchange/AlembicCurvesWriter.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace velloran {
namespace {

using abc::ogawatest::scratchPath;

// Writes the strands as one frame of curves.
void writeStrandsFile(const std::string& path, const StrandSet& strands) {
    AlembicCurvesWriter writer(path, "hair", 0.0, 1.0 / 24.0);
    writer.writeStrands(strands);
    // The file has to be complete before a test reads or hashes it, hence the explicit close.
    writer.close();
}

// Ids start at 10 so that a check can tell a strand's id from its index: curve 0 has id 10, curve
// 1 has id 11.
StrandSet strandsFrom(const std::vector<std::vector<Vec3f>>& curves) {
    StrandSet strands;
    for (std::size_t s = 0; s < curves.size(); ++s)
        strands.addStrand(10 + s, curves[s], {}, StrandRoot{});
    return strands;
}

// A registry and one operator created through it, so each instance starts from the default
// parameters. The constructor must register the type before it asks for it by name.
struct ImportCurves {
    OperatorRegistry registry;
    std::unique_ptr<Operator> op;

    ImportCurves() {
        registerAlembicOperators(registry);
        op = registry.create("ImportCurves");
    }

    // Evaluates the operator once. The path and samples stay set on it afterwards, which later
    // calls of stateHash rely on; "object" keeps its default. Without a scalp the input is still
    // passed, as a mesh value with a null pointer.
    std::shared_ptr<const GuideSet> run(const std::string& path, long long samples,
                                        std::shared_ptr<const ScalpMesh> scalp = {},
                                        double time = 0.0) {
        op->params().set("path", path);
        op->params().set("samples", samples);
        EvalContext context;
        context.time = time;
        const PortValue result = op->evaluate(context, {PortValue{std::move(scalp)}});
        // The kind of value is checked even where the pointer in it is null, as for an empty path.
        EXPECT_EQ(result.index(), 2u) << "a Guides value";
        return sharedInput<GuideSet>(result);
    }
};

// Renders a default as text so that one table can hold strings and integers alike; another type
// gives a text that matches no row and so fails the comparison.
std::string defaultText(const ParamValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return "'" + *text + "'";
    if (const auto* number = std::get_if<long long>(&value))
        return std::to_string(*number);
    return "another kind";
}

TEST(ImportCurvesOp, RegistersItsEntryPortsAndParameters) {
    ImportCurves node;
    const OperatorInfo* info = node.registry.find("ImportCurves");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "source");
    EXPECT_EQ(info->description, "Curves from an Alembic file, as strands or guides.");
    EXPECT_EQ(info->keywords, "alembic abc curves file");
    EXPECT_EQ(info->label, "");
    EXPECT_FALSE(info->hidden);
    EXPECT_EQ(node.op->typeName(), "ImportCurves");
    EXPECT_EQ(node.op->role(), "source");
    ASSERT_EQ(node.op->inputs().size(), 1u);
    EXPECT_EQ(node.op->inputs()[0].name, "scalp");
    EXPECT_EQ(node.op->inputs()[0].type, PortType::Mesh);
    EXPECT_TRUE(node.op->inputs()[0].optional);
    EXPECT_EQ(node.op->output().name, "guides");
    EXPECT_EQ(node.op->output().type, PortType::Guides);
    EXPECT_EQ(node.op->outputs().size(), 1u);

    const std::vector<ParamSpec> specs = node.op->paramSpecs();
    ASSERT_EQ(specs.size(), 3u);
    // The rows are matched to the specs by index, so the order of the parameters is checked as
    // well.
    const struct {
        const char* name;
        std::string value; // texts quoted, integers in decimal
        const char* description;
        bool animatable;
    } rows[] = {
        {"path", "''", "Alembic file with guide curves", true},
        {"object", "''", "Only curves under this object name (empty: all)", true},
        {"samples", "24", "Points per guide after resampling (0: keep as read)", false},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(specs[i].name, rows[i].name);
        EXPECT_EQ(defaultText(specs[i].defaultValue), rows[i].value) << rows[i].name;
        EXPECT_EQ(specs[i].description, rows[i].description);
        EXPECT_EQ(specs[i].animatable, rows[i].animatable) << rows[i].name;
        EXPECT_TRUE(specs[i].unit.empty());
        EXPECT_TRUE(specs[i].choices.empty());
    }
    EXPECT_FALSE(specs[0].hardMin.has_value());
    // The limits are optional values, so these comparisons also fail when a limit is not set at
    // all.
    EXPECT_EQ(specs[2].hardMin, 0.0);
    EXPECT_EQ(specs[2].hardMax, 1024.0);
    EXPECT_EQ(specs[2].softMin, 0.0);
    EXPECT_EQ(specs[2].softMax, 64.0);
}

TEST(ImportCurvesOp, AnEmptyPathGivesNoGuidesAndAMissingFileAGraphError) {
    ImportCurves node;
    EXPECT_EQ(node.run("", 24), nullptr);
    // The path is still empty from the run above, and that state hashes to 0.
    EXPECT_EQ(node.op->stateHash(), 0u);
    const std::string missing = scratchPath("missing.abc");
    try {
        node.run(missing, 24);
        ADD_FAILURE() << "no error";
    } catch (const GraphError& error) {
        // rfind from position 0 tests for a prefix: the operator's name and the path are fixed,
        // while the reason after the last colon is left open.
        EXPECT_EQ(
            std::string(error.what()).rfind("ImportCurves: cannot read '" + missing + "': ", 0), 0u)
            << error.what();
    }
}

TEST(ImportCurvesOp, ResamplesTheCurvesAndDropsSinglePoints) {
    const std::string path = scratchPath("curves.abc");
    // A straight curve of length 3 with uneven points, then a single point.
    const std::vector<Vec3f> line{{0, 0, 0}, {0, 0.5f, 0}, {0, 2, 0}, {0, 3, 0}};
    // The second curve has one point and id 11; its absence from the result shows that it was
    // dropped.
    writeStrandsFile(path, strandsFrom({line, {{5, 5, 5}}}));
    ImportCurves node;
    struct Case {
        long long samples;
        std::vector<Vec3f> points;
    };
    // 24 points leave 23 gaps on a length of 3: point 1 sits at 3 / 23, about 0.130, and point 23
    // at 3.
    std::vector<Vec3f> even(24);
    for (std::size_t i = 0; i < 24; ++i)
        even[i] = {0, 3.0f * static_cast<float>(i) / 23.0f, 0};
    // 0 and 1 keep the four uneven points, 2 leaves just the ends, and 24 must be even along the
    // length although the source points lie at 0, 0.5, 2 and 3.
    for (const Case& c :
         {Case{0, line}, Case{1, line}, Case{2, {{0, 0, 0}, {0, 3, 0}}}, Case{24, even}}) {
        const std::shared_ptr<const GuideSet> guides = node.run(path, c.samples);
        ASSERT_NE(guides, nullptr);
        ASSERT_EQ(guides->guides.size(), 1u) << c.samples;
        EXPECT_EQ(guides->guides[0].id, 10u);
        // Without a scalp the root lies on no face, which is stored as -1.
        EXPECT_EQ(guides->guides[0].root.face, -1);
        const std::vector<Vec3f>& points = guides->guides[0].points;
        ASSERT_EQ(points.size(), c.points.size()) << c.samples;
        // The curve runs along y, so the other two coordinates are not compared.
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i].y, c.points[i].y, 1e-5f) << c.samples << " point " << i;
    }
}

// A strip of four triangles in the plane z = 0, from x = 0 to 2, y = 0 to 1.
std::shared_ptr<ScalpMesh> strip() {
    // Vertices 0 to 2 form the lower edge and 3 to 5 the upper one; both squares are split along
    // the diagonal from lower left to upper right.
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}});
}

TEST(ImportCurvesOp, AScalpTurnsGuidesRootFirstAndPlantsThemInTheWholeNumbering) {
    const std::string path = scratchPath("planted.abc");
    // Drawn from tip to root above triangle 3 (x in 1..2, the upper half).
    writeStrandsFile(path,
                     strandsFrom({{{1.2f, 0.9f, 2.0f}, {1.2f, 0.9f, 1.0f}, {1.2f, 0.9f, 0.1f}}}));
    ImportCurves node;
    const std::shared_ptr<const GuideSet> plain = node.run(path, 0, strip());
    ASSERT_EQ(plain->guides.size(), 1u);
    const Guide& guide = plain->guides[0];
    EXPECT_EQ(guide.points.size(), 3u);
    EXPECT_NEAR(guide.points[0].z, 0.0f, 1e-6f) << "reversed and moved onto the scalp";
    // The z values 2, 1, 0.1 are reversed to 0.1, 1, 2 and then lowered together by 0.1, so the
    // tip ends at 1.9: the whole guide moves, not just its root.
    EXPECT_NEAR(guide.points[2].z, 1.9f, 1e-5f);
    // Within the right-hand square the root is at (0.2, 0.9), above the diagonal, so it falls in
    // triangle {1, 5, 4}, which has index 3.
    EXPECT_EQ(guide.root.face, 3);

    // The same strip, now declared a piece of a larger mesh whose numbering it enters at 500. The
    // whole mesh can stay empty, as the offset alone decides the result: 3 + 500 = 503.
    const std::shared_ptr<ScalpMesh> piece = strip();
    const auto whole = std::make_shared<ScalpMesh>();
    piece->setWhole(whole, 500);
    EXPECT_EQ(node.run(path, 0, piece)->guides[0].root.face, 503);
}

TEST(ImportCurvesOp, TheFileAndTheTimeEnterTheKey) {
    const std::string path = scratchPath("keyed.abc");
    writeStrandsFile(path, strandsFrom({{{0, 0, 0}, {0, 1, 0}}}));
    ImportCurves node;
    node.op->params().set("path", path);
    const uint64_t before = node.op->stateHash();
    EXPECT_NE(before, 0u);
    // The same path gets other content, a third point, while the operator's parameters are left
    // alone; the hash has to change through the file.
    writeStrandsFile(path, strandsFrom({{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}}));
    EXPECT_NE(node.op->stateHash(), before);
    EvalContext early;
    EvalContext late;
    // One frame later at 24 frames per second.
    late.time = 1.0 / 24.0;
    EXPECT_NE(node.op->contextHash(early), node.op->contextHash(late));
    // A fresh operator without a path gives the same value for the same time, so the hash depends
    // neither on the instance nor on its parameters.
    EXPECT_EQ(node.op->contextHash(early), ImportCurves().op->contextHash(EvalContext{}));
}

} // namespace
} // namespace velloran
