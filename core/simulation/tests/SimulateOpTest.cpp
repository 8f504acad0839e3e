/*
 * Pins down the Simulate operator from both sides: what it declares (registration, ports,
 * parameter specs) and what evaluate returns. evaluate takes its motion from a simulated frame
 * that must already be in the graph inputs, under a key made from the node's name, and merges it
 * into the guides on the first input. evaluateSimulate sets up that exchange, and inputGuides and
 * simulatedFrame supply the two sides of the merge. The results range from null through the
 * untouched input to a copy with new points, wetness or both.
 */
#include "simulation/SimulateOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "operators/tests/operatorFixtures.h"
#include "simulation/SimCache.h"
#include "simulation/SimSettings.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::SpecRow;

// Shared by the five rows that matter only with water on: waterLevel, buoyancy, waterDrag,
// currentSpeed and currentDirection. The value is given as text, hence "true" and not a bool.
// dryTime, wetWeight and rain go without the rule, since rain wets hair with water off too.
const ParamRule whenWater{"water", {"true"}};

TEST(SimulateOp, IsRegisteredWithItsPortsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Simulate");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "motion");
    EXPECT_EQ(info->description, "Hair dynamics on the guides: gravity, wind, the head's motion, "
                                 "collisions. Play, or Simulate Range; bake for renders.");
    EXPECT_EQ(info->keywords, "simulation dynamics physics");
    EXPECT_EQ(info->label, "");
    auto op = optest::makeOperator("Simulate");
    // The name has to be set before graphInputsRead is asked, because the key it returns is built
    // from it.
    op->name = "Sim1";
    EXPECT_EQ(op->role(), "motion");
    // This is the key simCacheKey makes for the same name, so publisher and node meet there. It is
    // the only graph input the node declares.
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"sim:Sim1"});
    const std::vector<Port> inputs = op->inputs();
    // The loop below indexes expected, which has three entries, by the size of inputs, so a
    // different size has to end the test here.
    ASSERT_EQ(inputs.size(), 3u);
    // Order is part of the contract: evaluate receives its inputs by position, and
    // evaluateSimulate puts the guides in slot 0. The bool tells whether the port is optional;
    // only the guides are required, yet evaluate still has to cope with that slot being empty.
    const std::vector<std::tuple<std::string, PortType, bool>> expected{
        {"guides", PortType::Guides, false},
        {"collider", PortType::Mesh, true},
        {"water", PortType::Mesh, true}};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(inputs[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(inputs[i].type, std::get<1>(expected[i]));
        EXPECT_EQ(inputs[i].optional, std::get<2>(expected[i]));
    }
    EXPECT_EQ(op->output().name, "guides");
    EXPECT_EQ(op->output().type, PortType::Guides);
    // Each row describes one parameter, and fields it leaves out take SpecRow's own defaults;
    // designated initializers have to follow the order in which SpecRow declares its fields. Keep
    // the type of a literal when changing a default: 4LL is an integer, 1.0 a double. Where a row
    // has both kinds of limit, the soft range lies inside the hard one: substeps has 1 to 64 hard
    // and 1 to 16 soft. Every row turns animatable off. rootStiffnessProfile takes its default
    // from SimSettings, while the other rows spell theirs out, so changing one of those in the
    // operator means changing it here.
    optest::expectParamSpecs(
        "Simulate",
        {
            {.name = "stretchStiffness",
             .defaultValue = 1.0,
             .description = "How strongly segments keep their length, 0-1 (1: hair does not "
                            "stretch) (mappable, per point)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "bend",
             .defaultValue = 0.5,
             .description = "How strongly guides keep their groomed curves, 0-1 (0: a rope, 1: "
                            "stiff) (mappable, per point)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "twist",
             .defaultValue = 0.5,
             .description = "How strongly guides keep their groomed twist, 0-1 (mappable, per "
                            "point)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "damping",
             .defaultValue = 0.1,
             .description = "How quickly swinging dies out, 0-1 (mappable, per point)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "drag",
             .defaultValue = 0.05,
             .description = "Air drag, 0-1: slows the hair against the air (and carries it with "
                            "the wind) (mappable, per point)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "mass",
             .defaultValue = 1.0,
             .description = "How heavy the hair is (mappable, per point): the air (drag, wind) "
                            "and other hair move heavier hair less, and along a guide its "
                            "heavier points move less; gravity pulls all hair alike",
             .hardMin = 0.001,
             .softMin = 0.1,
             .softMax = 4.0,
             .animatable = false},
            {.name = "strength",
             .defaultValue = 1.0,
             .description = "How much the hair is simulated, 0-1 (mappable, per point: paint "
                            "which guides move): 0 holds it to its input shape, moving with its "
                            "root; in between, that share of its simulated motion",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "gravity",
             .defaultValue = 980.0,
             .description = "Gravity's pull, scene units per second squared (980 in "
                            "centimeters)",
             .unit = "length",
             .softMin = 0.0,
             .softMax = 2000.0,
             .animatable = false},
            {.name = "gravityDirection",
             .defaultValue = Vec3f{0.0f, -1.0f, 0.0f},
             .description = "Gravity's direction (world space)",
             .animatable = false,
             .worldDirection = true},
            {.name = "groomedUnderGravity",
             .defaultValue = true,
             .description =
                 "The groomed shape is how the hair rests under gravity at the start frame: it "
                 "keeps that shape while still, and only the head's motion (and gravity's change "
                 "as the head tilts or turns over) moves it. Off: gravity pulls on the groomed "
                 "shape",
             .animatable = false},
            {.name = "windSpeed",
             .defaultValue = 0.0,
             .description = "The wind's speed, scene units per second (0: still air): the hair "
                            "drags toward it",
             .unit = "length",
             .softMin = 0.0,
             .softMax = 1000.0,
             .animatable = false,
             .group = "Wind"},
            {.name = "windDirection",
             .defaultValue = Vec3f{1.0f, 0.0f, 0.0f},
             .description = "Where the wind blows to (world space)",
             .animatable = false,
             .group = "Wind",
             .worldDirection = true},
            {.name = "windGust",
             .defaultValue = 0.5,
             .description = "How much the wind varies over space and time, 0-1 (as Wind's gust)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Wind"},
            {.name = "windFrequency",
             .defaultValue = 0.1,
             .description = "Gust size: noise features per scene unit (smaller: broader gusts)",
             .unit = "perLength",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 1.0,
             .animatable = false,
             .group = "Wind"},
            {.name = "rootStiffness",
             .defaultValue = 1.0,
             .description = "How firmly the hair is held to its groomed shape (moving with its "
                            "root) each frame, times rootStiffnessProfile (mappable, per point): "
                            "0 frees it, 2 holds it twice as firmly",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 2.0,
             .animatable = false},
            {.name = "rootStiffnessProfile",
             .defaultValue = SimSettings::defaultRootStiffnessProfile(),
             .description = "rootStiffness along the length, root to tip: 1 attached, 0 free",
             .animatable = false},
            {.name = "inertia",
             .defaultValue = 1.0,
             .description = "How much of the head's motion the hair feels, 0-1 (0: carried "
                            "rigidly by its root; lower: less floppy)",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false},
            {.name = "collideScalp",
             .defaultValue = true,
             .description = "Keep the guides out of the scalp",
             .animatable = false,
             .group = "Collisions"},
            {.name = "collisionOffset",
             .defaultValue = 0.05,
             .description = "Distance kept from the scalp and the collider",
             .unit = "length",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 0.5,
             .animatable = false,
             .group = "Collisions"},
            {.name = "friction",
             .defaultValue = 0.3,
             .description = "How much hair resting on a surface (the scalp, a collider) is kept "
                            "from sliding, 0-1 (a ColliderMesh node's own friction overrides it "
                            "for its mesh)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Collisions"},
            {.name = "repulsion",
             .defaultValue = 0.0,
             .description = "Guides pushed apart where closer than repulsionRadius, 0-1 (0: off)",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Collisions"},
            {.name = "repulsionRadius",
             .defaultValue = 0.2,
             .description = "Distance guides keep from each other while repulsion is on",
             .unit = "length",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 1.0,
             .animatable = false,
             .group = "Collisions"},
            {.name = "volume",
             .defaultValue = 0.0,
             .description = "Hair volume, 0-1 (0: off): hair packed tighter than volumeCellSize "
                            "is pushed apart, down the density of the hair around it, so long "
                            "hair keeps its body",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Volume"},
            {.name = "volumeCellSize",
             .defaultValue = 1.0,
             .description = "The size of the cells hair volume counts the hair in: hair is kept "
                            "about this far apart (larger: fuller, smoother)",
             .unit = "length",
             .hardMin = 0.001,
             .softMin = 0.1,
             .softMax = 5.0,
             .animatable = false,
             .group = "Volume"},
            {.name = "substeps",
             .defaultValue = 4LL,
             .description = "Solver steps per frame (more: steadier fast motion)",
             .hardMin = 1.0,
             .hardMax = 64.0,
             .softMin = 1.0,
             .softMax = 16.0,
             .advanced = true,
             .animatable = false,
             .group = "Solver"},
            {.name = "iterations",
             .defaultValue = 6LL,
             .description = "Constraint passes per step (more: stiffer, closer to the shapes)",
             .hardMin = 1.0,
             .hardMax = 64.0,
             .softMin = 1.0,
             .softMax = 32.0,
             .advanced = true,
             .animatable = false,
             .group = "Solver"},
            {.name = "startFrame",
             .defaultValue = 1LL,
             .description = "The frame the simulation starts at, at rest in the groomed shape",
             .hardMin = -1000000.0,
             .hardMax = 1000000.0,
             .softMin = -100.0,
             .softMax = 500.0,
             .animatable = false},
            {.name = "seed",
             .defaultValue = 0LL,
             .description = "Another wind with the same settings",
             .advanced = true,
             .animatable = false,
             .group = "Wind"},
            {.name = "cacheMode",
             .defaultValue = std::string("live"),
             .description = "live: playing or scrubbing past the cached frames simulates them; "
                            "cached: only Simulate Range (or a bake) fills the cache, other "
                            "frames pass the guides through",
             .animatable = false,
             .choices = {"live", "cached"}},
            {.name = "water",
             .defaultValue = false,
             .description = "Water: hair below the surface (waterLevel, or the mesh on the water "
                            "input) floats, drags, drifts with the current and gets wet",
             .animatable = false,
             .group = "Water"},
            {.name = "waterLevel",
             .defaultValue = 0.0,
             .description = "The water's surface height (world Y), while nothing is connected "
                            "to the water input (a mesh there is the surface)",
             .unit = "length",
             .softMin = -100.0,
             .softMax = 200.0,
             .animatable = false,
             .group = "Water",
             .showRule = whenWater},
            {.name = "buoyancy",
             .defaultValue = 0.9,
             .description = "Upward pull under water, a share of gravity (1: weightless, more: "
                            "hair floats up and fans out)",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 2.0,
             .animatable = false,
             .group = "Water",
             .showRule = whenWater},
            {.name = "waterDrag",
             .defaultValue = 0.5,
             .description = "Drag in the water, 0-1: far stronger than the air's, motion slows "
                            "and follows the current",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Water",
             .showRule = whenWater},
            {.name = "currentSpeed",
             .defaultValue = 0.0,
             .description = "The water's flow, scene units per second (0: still water), with "
                            "gentle variation (gust size: windFrequency)",
             .unit = "length",
             .softMin = 0.0,
             .softMax = 200.0,
             .animatable = false,
             .group = "Water",
             .showRule = whenWater},
            {.name = "currentDirection",
             .defaultValue = Vec3f{1.0f, 0.0f, 0.0f},
             .description = "Where the current flows to (world space)",
             .animatable = false,
             .group = "Water",
             .showRule = whenWater,
             .worldDirection = true},
            {.name = "dryTime",
             .defaultValue = 10.0,
             .description = "Seconds wet hair takes to dry most of the way out of the water",
             .unit = "seconds",
             .hardMin = 0.01,
             .softMin = 0.1,
             .softMax = 60.0,
             .animatable = false,
             .group = "Water"},
            {.name = "wetWeight",
             .defaultValue = 0.5,
             .description = "How much heavier and limper wet hair is above the water, 0-1",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Water"},
            {.name = "rain",
             .defaultValue = 0.0,
             .description = "Rain wetting the hair, 0-1 (1: soaked in about a second); no forces",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .animatable = false,
             .group = "Water"},
        });
}

Guide guideOf(uint64_t id, std::vector<Vec3f> points) {
    Guide guide;
    guide.id = id;
    guide.points = std::move(points);
    guide.root = {3, 0.25f, 0.5f};
    guide.attributes["clump"] = 2.0f;
    return guide;
}

// Guides 1 (3 points), 2 (2 points) and 3 (2 points).
std::shared_ptr<const GuideSet> inputGuides() {
    auto set = std::make_shared<GuideSet>();
    // Stored in id order, so guide n sits at index n - 1; the checks on the merged result count on
    // that. Guide 1 has three points so that it can differ from its simulated self, which has two.
    set->guides = {guideOf(1, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}),
                   guideOf(2, {{1, 0, 0}, {1, 1, 0}}), guideOf(3, {{2, 0, 0}, {2, 1, 0}})};
    return set;
}

// Guide 2 moved, guide 1 with another point count, guide 9 unknown; wetness on each when asked.
std::shared_ptr<const GuideSet> simulatedFrame(bool wetness) {
    auto set = std::make_shared<GuideSet>();
    // The order 9, 2, 1 differs from the input's 1, 2, 3, so guides have to be matched by id:
    // going by index would pair guide 9 with guide 1. Guide 2 keeps two points and its tip moves
    // from (1, 1, 0) to (1.5, 0.8, 0). Guide 3 is left out altogether.
    set->guides = {guideOf(9, {{5, 5, 5}, {5, 6, 5}}), guideOf(2, {{1, 0, 0}, {1.5f, 0.8f, 0}}),
                   guideOf(1, {{0, 0, 0}, {0, 2, 0}})};
    // One value per point, so a two-point guide gets {0.75, 0.75}. It is filled in while the set
    // can still be changed, as the return hands it out as const.
    if (wetness)
        for (Guide& guide : set->guides)
            guide.pointAttributes["wetness"].assign(guide.points.size(), 0.75f);
    return set;
}

struct NodeCase {
    const char* name;
    bool guidesConnected;
    // Null means that no frame is published at all, while an empty GuideSet is a published frame
    // without guides. The node has to treat the two alike.
    std::shared_ptr<const GuideSet> published;
    bool water;
    double rain;
};

// Plays the part of the graph around the node: makes the operator with the case's parameters,
// publishes the frame if there is one, and calls evaluate once. Operator and graph inputs are new
// on each call, so no case sees a frame from the one before.
PortValue evaluateSimulate(const NodeCase& c, const std::shared_ptr<const GuideSet>& input) {
    auto op = optest::makeOperator("Simulate", {{"water", c.water}, {"rain", c.rain}});
    // Must be the name used in simCacheKey below. The node builds sim:Hair from it, and with
    // another name it would find no frame and act as if none were published.
    op->name = "Hair";
    GraphInputs graphInputs;
    if (c.published)
        graphInputs.set(simCacheKey("Hair"), PortValue(c.published), 17);
    EvalContext context;
    // The context holds only a pointer, so graphInputs has to live until evaluate returns; both
    // are locals of this function.
    context.inputs = &graphInputs;
    // One slot per declared port. The collider and water slots stay in their default state, which
    // stands for nothing connected; the water setting alone is enough to make the node add
    // wetness.
    std::vector<PortValue> inputs(3);
    if (c.guidesConnected)
        inputs[0] = PortValue(input);
    return op->evaluate(context, inputs);
}

// Three things decide the outcome: whether guides are connected, whether a frame with guides in it
// is published, and whether the hair can have wetness. Without a frame these cases take wetness
// from the water and rain settings; with one, from the frame itself.
TEST(SimulateOp, MergesThePublishedFrameOrPassesTheGuidesThrough) {
    // empty is a null output, same is the very pointer that came in, dry is a copy with wetness 0
    // at every point, merged is a copy with the simulated points, and mergedWet is merged with the
    // frame's wetness as well.
    enum class Expect { empty, same, dry, merged, mergedWet };
    // A frame is published in the first case to show that it counts for nothing without guides.
    // Rain of 0.1 is enough for a wetness attribute, as is water with no rain. The last two cases
    // have both settings off and differ only in the frame, so the wetness in mergedWet can come
    // from nowhere else.
    const std::vector<std::pair<NodeCase, Expect>> cases{
        {{"nothing connected", false, simulatedFrame(true), false, 0.0}, Expect::empty},
        {{"no frame, dry", true, nullptr, false, 0.0}, Expect::same},
        {{"an empty frame, dry", true, std::make_shared<GuideSet>(), false, 0.0}, Expect::same},
        {{"no frame, rain", true, nullptr, false, 0.1}, Expect::dry},
        {{"no frame, water", true, nullptr, true, 0.0}, Expect::dry},
        {{"frame without wetness", true, simulatedFrame(false), false, 0.0}, Expect::merged},
        {{"frame with wetness", true, simulatedFrame(true), false, 0.0}, Expect::mergedWet},
    };
    for (const auto& [c, expect] : cases) {
        SCOPED_TRACE(c.name);
        const auto input = inputGuides();
        // A copy by value taken before the call, since the node gets the same object as input and
        // a change to it would otherwise show on both sides.
        const GuideSet before = *input;
        const PortValue value = evaluateSimulate(c, input);
        // Holds for the first case too: the output is then a null guide pointer, not a value of
        // another type.
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const GuideSet>>(value));
        const auto output = sharedInput<GuideSet>(value);
        // The input is shared with whoever else holds the pointer, so the node may write only to a
        // copy, whatever the outcome.
        EXPECT_EQ(input->contentHash(), before.contentHash());
        EXPECT_EQ(input->guides[0].pointAttributes.size(), 0u);
        if (expect == Expect::empty) {
            EXPECT_EQ(output, nullptr);
            continue;
        }
        ASSERT_NE(output, nullptr);
        if (expect == Expect::same) {
            // Pointer equality: with nothing to add, the guides are handed on without a copy.
            EXPECT_EQ(output, input);
            continue;
        }
        EXPECT_NE(output, input);
        // Still three guides: guide 9 exists only in the frame and must not be added. The size is
        // asserted because the lines below index up to 2.
        ASSERT_EQ(output->guides.size(), 3u);
        // The result keeps the input's order, ids, roots and attributes, though the frame lists
        // its guides as 9, 2, 1.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(output->guides[i].id, input->guides[i].id);
            EXPECT_EQ(output->guides[i].root, input->guides[i].root);
            EXPECT_EQ(output->guides[i].attributes, input->guides[i].attributes);
        }
        if (expect == Expect::dry) {
            // Each guide gets zeros to match its own point count, three for guide 1 and two for
            // guides 2 and 3. at throws if the attribute is missing, which gtest reports as a
            // failure.
            for (const Guide& guide : output->guides)
                EXPECT_EQ(guide.pointAttributes.at("wetness"),
                          std::vector<float>(guide.points.size(), 0.0f));
            continue;
        }
        // Guide 1's count changed and guide 3 was not simulated: both keep their points.
        EXPECT_EQ(output->guides[0].points, input->guides[0].points);
        // In the last case the frame does have wetness for guide 1, but two values for three
        // points; it is dropped along with the points.
        EXPECT_EQ(output->guides[0].pointAttributes.count("wetness"), 0u);
        EXPECT_EQ(output->guides[2].points, input->guides[2].points);
        EXPECT_EQ(output->guides[2].pointAttributes.count("wetness"), 0u);
        // Index 1 is guide 2 in both sets, so the tip here is (1.5, 0.8, 0).
        EXPECT_EQ(output->guides[1].points, c.published->guides[1].points);
        if (expect == Expect::mergedWet)
            EXPECT_EQ(output->guides[1].pointAttributes.at("wetness"),
                      (std::vector<float>{0.75f, 0.75f}));
        else
            EXPECT_EQ(output->guides[1].pointAttributes.count("wetness"), 0u);
    }
}

} // namespace
} // namespace velloran
