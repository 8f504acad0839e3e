/*
 * Checks what goes into the hash of an expression's outside inputs: nothing for a text that reads
 * neither time nor maps, the time and frame rate for one that reads them, and the sources behind
 * each named map. The tests take a hash, change one input in the context, and compare the new hash
 * with the old one. Each context points at a GraphInputs that the test goes on changing, so the
 * order of the set calls decides what each comparison means. The last test covers the environment
 * handed to expressions during a pass.
 */
#include "graph/expressionInputsHash.h"

#include "expression/Expression.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogValue.h"
#include "graph/PathResolver.h"
#include "graph/detail/outsideHashes.h"
#include "graph/tests/mapFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/frameRate.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace velloran {
namespace {

// Builds a scalp of one triangle with a colour set of the given name. The set holds three equal
// colours, one for each of the three points; only the red value varies, so two calls can differ in
// content alone.
std::shared_ptr<ScalpMesh> scalpWithColorSet(const char* name, float red) {
    auto scalp = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                             std::vector<ScalpMesh::Triangle>{{0, 2, 1}});
    scalp->setColorSet(name, std::vector<ScalpMesh::Color>(3, {red, 0, 0, 1}));
    return scalp;
}

TEST(ExpressionInputsHash, IsZeroForTextsThatReadNeitherTimeNorMaps) {
    GraphInputs inputs;
    inputs.set("scalp", PortValue{std::shared_ptr<const ScalpMesh>(scalpWithColorSet("a", 1))}, 5);
    EvalContext context;
    context.inputs = &inputs;
    context.time = 3.0;
    // The time and a scalp are set, so a zero shows that the texts are really examined. In the
    // second one 'frame' is quoted text and time is a member of P, and neither counts as a read of
    // the clock.
    for (const char* text : {"u * 2", "'frame' + P.time", "per point { P.y += 0.1; }"})
        EXPECT_EQ(expressionInputsHash(text, context), 0u) << text;
    // Pins one result of hashMix as a number. A change to the mixing itself would go unnoticed
    // where hashes are only compared with each other.
    EXPECT_EQ(hashMix(58778), 0xad4be80ed3908510ull);
}

TEST(ExpressionInputsHash, FollowsTheTimeAndTheFrameRateWhenTheTextReadsThem) {
    EvalContext context;
    context.time = 1.0;
    const std::uint64_t base = expressionInputsHash("frame", context);
    EXPECT_NE(base, 0u);
    // The hash depends on which outside values are read, not on the wording: time and F together
    // give the same hash as frame alone.
    EXPECT_EQ(expressionInputsHash("time * 2 + F", context), base) << "the same reads";
    context.time = 2.0;
    EXPECT_NE(expressionInputsHash("frame", context), base);
    context.time = 1.0;
    context.framesPerSecond = 30.0;
    EXPECT_NE(expressionInputsHash("frame", context), base);
    // Going back to 24 must give the base hash again, which was taken at the context's default
    // rate. The overload for a parsed Expression has to agree with the one for plain text.
    context.framesPerSecond = 24.0;
    const Expression expression("frame", {}, ExpressionKind::Number);
    EXPECT_EQ(expressionInputsHash(expression, context), base);
}

TEST(ExpressionInputsHash, FollowsTheInputsOfEachNamedMap) {
    GraphInputs inputs;
    EvalContext context;
    context.inputs = &inputs;
    // Two maps with different sources: tint will be found as a colour set of the scalp, while the
    // path stands for a layer called mask, which the scalp never has.
    const char* text = "map(\"tint\") + cmap(\"/paint/mask.png\")";
    const std::uint64_t none = expressionInputsHash(text, context);
    EXPECT_NE(none, 0u);

    // A colour set of the name: its content enters, the guides do not.
    inputs.set("scalp", PortValue{std::shared_ptr<const ScalpMesh>(scalpWithColorSet("tint", 1))},
               5);
    const std::uint64_t painted = expressionInputsHash(text, context);
    EXPECT_NE(painted, none);
    inputs.set("scalp",
               PortValue{std::shared_ptr<const ScalpMesh>(scalpWithColorSet("tint", 0.5f))}, 5);
    const std::uint64_t repainted = expressionInputsHash(text, context);
    EXPECT_NE(repainted, painted) << "a repainted colour set";
    // The port value is empty; the number beside it is what changes the hash.
    inputs.set("guides", PortValue{}, 9);
    EXPECT_NE(expressionInputsHash(text, context), repainted)
        << "mask is no colour set: a guide layer, keyed by the guides";
    // Taken while the guides stand at 9, so that the move to 10 below is the only difference
    // between the two hashes.
    const std::uint64_t tint = expressionInputsHash("map(\"tint\")", context);
    inputs.set("guides", PortValue{}, 10);
    EXPECT_EQ(expressionInputsHash("map(\"tint\")", context), tint)
        << "tint is a colour set: the guides do not enter";
    inputs.set("maps", PortValue{}, 2);
    EXPECT_NE(expressionInputsHash("map(\"tint\")", context), tint)
        << "the maps input enters every map";
}

TEST(ExpressionInputsHash, ACatalogueTextureFollowsItsFileAndAVertexMapItsColourSet) {
    const testkit::TexturePicture picture;
    GraphInputs inputs;
    EvalContext context;
    context.inputs = &inputs;
    auto catalogue = std::make_shared<MapCatalogValue>();
    // Entry t is a texture with a file name, v is a vertex map with none. The file name is
    // relative and is found through the resolver, which searches the picture's folder.
    catalogue->entries = {{"t", {"texture", "tint.png", 1}}, {"v", {"vertices", "", 1}}};
    inputs.set("maps", std::shared_ptr<const MapCatalogValue>(catalogue), 3);
    const PathResolver resolver = searchPathResolver({picture.folder()});
    context.pathResolver = &resolver;

    const std::uint64_t texture = expressionInputsHash("map(\"t\")", context);
    inputs.set("guides", PortValue{}, 9);
    EXPECT_EQ(expressionInputsHash("map(\"t\")", context), texture) << "guides do not enter";
    // The file gets new bytes and a time five seconds later, so it counts as touched even when
    // both writes fall within one tick of the file system's clock.
    picture.write(std::vector<uint8_t>(16, 7));
    std::filesystem::last_write_time(
        picture.path(), std::filesystem::last_write_time(picture.path()) + std::chrono::seconds(5));
    {
        const detail::TextureHashScope scope;
        EXPECT_NE(expressionInputsHash("map(\"t\")", context), texture) << "a touched file";
    }

    // No scalp is set yet, so this is the hash of a vertex map without its colour set; adding the
    // scalp below must change it.
    const std::uint64_t vertices = expressionInputsHash("map(\"v\")", context);
    inputs.set("scalp", PortValue{std::shared_ptr<const ScalpMesh>(scalpWithColorSet("v", 1))}, 5);
    const std::uint64_t painted = expressionInputsHash("map(\"v\")", context);
    EXPECT_NE(painted, vertices);
    inputs.set("guides", PortValue{}, 10);
    EXPECT_EQ(expressionInputsHash("map(\"v\")", context), painted)
        << "a vertex map: the guides do not enter";
}

TEST(ExpressionEnvironmentOfAPass, TakesTheTimeAndItsFrame) {
    EvalContext context;
    context.time = 2.5;
    context.framesPerSecond = 30000.0 / 1001.0;
    const ExpressionEnvironment environment = detail::expressionEnvironment(context);
    EXPECT_EQ(environment.time, 2.5);
    EXPECT_EQ(environment.frame, secondsToFrames(2.5, context.framesPerSecond));
    // The swap returns the pointer that was set before: null at first, then the address of this
    // environment. The second call also puts null back, so no pointer to a local variable outlives
    // the test.
    EXPECT_EQ(detail::swapExpressionContext(&environment), nullptr);
    EXPECT_EQ(detail::swapExpressionContext(nullptr), &environment);
}

} // namespace
} // namespace velloran
