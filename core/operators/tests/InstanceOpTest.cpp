/*
 * Exercises the two node types that place mesh copies on strands: Instance, which makes random
 * tries along a strand, and Scales, which puts one plate at a root. Evaluation leaves the strand
 * arrays shared and appends InstanceSpec records to the strand set's instances, after inherited
 * ones. A record's random values come from a seed hashed from strand id, node seed and try index,
 * so the tests can recompute it and expect the same records for other thread counts and strand
 * orders. The remaining tests cover parameter tables, error order and the reuse of a previous
 * result.
 */
#include "operators/InstanceOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "scatterFixtures.h"
#include "strands/InstanceSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::Setting;
using optest::thrownMessage;
using optest::wavyStrands;

// The same value at every strand.
class ConstantField final : public FieldValue {
public:
    explicit ConstantField(float value) : value_(value) {}
    float atRoot(const StrandRoot&) const override { return value_; }
    float atStrand(const StrandSet&, uint64_t) const override { return value_; }
    float maxValue() const override { return value_; }
    // States that a strand's value depends on that strand alone. The incremental test uses this:
    // the operator declines a bound field even though it is constant and local.
    bool isStrandLocal() const override { return true; }

private:
    float value_;
};

// A copy, so that it outlives a temporary output.
InstanceSet instancesOf(const std::shared_ptr<const StrandSet>& strands) {
    // A missing set is a nonfatal failure followed by an empty set, so the caller's size checks
    // fail next instead of a null pointer being read.
    EXPECT_NE(strands->instances, nullptr);
    return strands->instances ? *strands->instances : InstanceSet{};
}

// The try's spec seed as the node documents it.
uint64_t trySeed(uint64_t id, uint64_t seed, uint64_t tryIndex) {
    // Depends on the strand's id, never on its position in the set, which is what lets a reordered
    // set give the same records. The order of mixing (id, then node seed, then try index) must
    // match the operator's exactly.
    return hashCombine(hashCombine(id, static_cast<uint64_t>(seed ^ 0x1257a9ceu)), tryIndex);
}

// The specs as a set whose hash does not depend on the order the strands came in.
uint64_t orderFreeHash(const InstanceSet& set) {
    // The set's own hash reflects the order of the records, so a copy is sorted first. The strand
    // id alone would leave several tries of one strand in an unsettled order; the seed, which
    // includes the try index, separates them.
    InstanceSet sorted = set;
    std::sort(sorted.specs.begin(), sorted.specs.end(),
              [](const InstanceSpec& a, const InstanceSpec& b) {
                  return std::tie(a.strandId, a.seed) < std::tie(b.strandId, b.seed);
              });
    return sorted.hash();
}

// Every field of a spec, floats as their bits, so that records compare exactly and print.
std::vector<uint64_t> fieldBits(const InstanceSpec& s) {
    // Comparing bits is stricter than comparing floats: 0 and -0 count as different, and a NaN
    // equals itself when its bits match. A field added to InstanceSpec has to be added to the list
    // below too, or the record tests will not notice it.
    const auto bits = [](float f) { return uint64_t{std::bit_cast<uint32_t>(f)}; };
    return {static_cast<uint32_t>(s.prototype),
            s.strandId,
            s.seed,
            bits(s.t),
            s.orient,
            bits(s.direction.x),
            bits(s.direction.y),
            bits(s.direction.z),
            bits(s.spin),
            bits(s.scale),
            bits(s.offset),
            s.scaleByWidth,
            s.pinToRest,
            bits(s.restDistance),
            s.fitStrand,
            bits(s.aspect),
            bits(s.restLength),
            s.isScale,
            s.conform,
            s.preview,
            s.variant,
            static_cast<uint32_t>(s.material),
            bits(s.lift),
            bits(s.tile),
            bits(s.stack),
            s.aimRoot,
            s.followStrand,
            s.deform,
            s.deformAxis};
}

// A new record as the node documents it: a default spec with the fields its type sets taken
// from `made`.
InstanceSpec documentedSpec(const InstanceSpec& made) {
    // Starts from defaults and copies just what the record's type is meant to set. Other fields,
    // such as restDistance and restLength, stay at their defaults here, so a value left over in
    // reused storage shows up as a difference from the record.
    InstanceSpec spec;
    spec.variant = made.variant;
    spec.prototype = made.prototype;
    spec.strandId = made.strandId;
    spec.seed = made.seed;
    spec.t = made.t;
    spec.direction = made.direction;
    spec.spin = made.spin;
    spec.scale = made.scale;
    spec.offset = made.offset;
    spec.aspect = made.aspect;
    // The two halves exclude each other: a scale must keep the default orient, width scaling,
    // pinning, fitting and deform fields, and an instance must keep the default plate fields such
    // as lift, tile and material.
    if (made.isScale) {
        spec.isScale = true;
        spec.conform = made.conform;
        spec.preview = made.preview;
        spec.material = made.material;
        spec.lift = made.lift;
        spec.tile = made.tile;
        spec.stack = made.stack;
        spec.aimRoot = made.aimRoot;
        spec.followStrand = made.followStrand;
    } else {
        spec.orient = made.orient;
        spec.scaleByWidth = made.scaleByWidth;
        spec.pinToRest = made.pinToRest;
        spec.fitStrand = made.fitStrand;
        spec.deform = made.deform;
        spec.deformAxis = made.deformAxis;
    }
    return spec;
}

// A map that cannot be read, since the strands carry no attribute of that name. It serves as a
// probe: evaluation throws if the parameter is read and passes if it is not.
MapRef missingAttribute() { return MapRef{MapSource::attribute, "missing", 0, 0.0f, 1.0f, {}}; }

// Both types come from the same operator header but register as separate nodes with their own
// texts. Ports, role, version and the scalp input are the same for both.
TEST(InstanceOp, RegistersBothTypesWithTheirInfoAndPorts) {
    struct Case {
        const char* type;
        const char* description;
        const char* keywords;
    };
    const Case cases[] = {
        {"Instance", "Copies a mesh (leaves, feathers, beads) along the strands.",
         "copy mesh leaves beads"},
        {"Scales",
         "A scale at each strand's root, lying on the skin along the strand: reptile skin, armor "
         "plates.",
         "reptile armor plates skin"},
    };
    for (const Case& c : cases) {
        const OperatorInfo* info = OperatorRegistry::instance().find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_EQ(info->category, "look");
        EXPECT_EQ(info->description, c.description);
        EXPECT_EQ(info->keywords, c.keywords);
        EXPECT_EQ(info->label, "");
        const auto op = makeOperator(c.type);
        EXPECT_EQ(op->typeName(), c.type);
        // Fatal, since the next line reads the first input.
        ASSERT_EQ(op->inputs().size(), 1u);
        EXPECT_EQ(op->inputs()[0].name, "strands");
        EXPECT_EQ(op->output().name, "out");
        EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
        EXPECT_EQ(op->role(), "look");
        EXPECT_EQ(op->latestVersion(), 1);
        // No strand channel is written: the result travels in the instances of the strand set.
        EXPECT_TRUE(op->channelsWritten().empty());
    }
}

// The probability row has soft bounds alone, so a value of 2 gets through to the operator, and
// another test relies on that. The range tMin to tMax, by contrast, has hard bounds of 0 and 1 at
// both ends.
TEST(InstanceOp, DeclaresTheInstanceParameterTable) {
    const ParamRule map{"variantBy", {"map"}};
    optest::expectParamSpecs(
        "Instance",
        {{.name = "prototype",
          .defaultValue = std::string("instance"),
          .description = "The mesh to instance (its name in the scene); several separated by "
                         "spaces are variants, one per instance (variantBy)"},
         {.name = "variantBy",
          .defaultValue = std::string("random"),
          .description = "With several prototypes: random (by each instance's ID and the seed) "
                         "or map (the variant param, 0-1 over the list)",
          .choices = {"random", "map"},
          .group = "Variants"},
         {.name = "variant",
          .defaultValue = 0.0,
          .description = "variantBy map: which prototype, 0 the first to 1 the last (mappable)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Variants",
          .showRule = map},
         {.name = "count",
          .defaultValue = 1LL,
          .description = "Instances tried per strand",
          .hardMin = 0.0,
          .hardMax = 64.0,
          .softMin = 0.0,
          .softMax = 8.0,
          .animatable = false},
         {.name = "probability",
          .defaultValue = 0.1,
          .description = "Chance each one is kept, per strand (mappable)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0,
          .animatable = false},
         {.name = "tMin",
          .defaultValue = 0.6,
          .description = "Nearest the root they sit, 0 root to 1 tip",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "tMax",
          .defaultValue = 1.0,
          .description = "Nearest the tip they sit",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "sizeMode",
          .defaultValue = std::string("fixed"),
          .description = "fixed (scale: a size in scene units) or fitStrand (each spans its "
                         "strand: fitScale of the strand's rest length along its +Y, aspect of "
                         "that across; stable while strands stretch)",
          .choices = {"fixed", "fitStrand"}},
         {.name = "scale",
          .defaultValue = 0.02,
          .description = "Size, scene units (mappable)",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 0.2,
          .showRule = {"sizeMode", {"fixed"}}},
         {.name = "fitScale",
          .defaultValue = 1.0,
          .description = "Length along +Y, a fraction of the strand's rest length (1: the whole "
                         "strand) (mappable)",
          .softMin = 0.0,
          .softMax = 2.0,
          .showRule = {"sizeMode", {"fitStrand"}}},
         {.name = "aspect",
          .defaultValue = 0.1,
          .description = "Width across (X and Z) over the length along +Y (mappable)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0,
          .showRule = {"sizeMode", {"fitStrand"}}},
         {.name = "scaleByWidth",
          .defaultValue = true,
          .description = "Scale each one by the strand's width where it sits over its root "
                         "width (the Width node's profile): smaller toward thin tips",
          .group = "Placement"},
         {.name = "deform",
          .defaultValue = std::string("none"),
          .description = "none: each one rigid, placed by its frame; alongStrand: bent along "
                         "its strand, the prototype's long axis (deformAxis) laid onto the "
                         "strand from where it sits, facing the vane (a feather's) or the skin: "
                         "leaves on vines, feather meshes following a shaft, ribbons",
          .choices = {"none", "alongStrand"},
          .group = "Placement"},
         {.name = "deformAxis",
          .defaultValue = std::string("y"),
          .description = "deform alongStrand: the prototype's axis laid along the strand (its "
                         "length); the next two (cyclically) face up and across",
          .animatable = false,
          .choices = {"x", "y", "z"},
          .group = "Placement",
          .showRule = {"deform", {"alongStrand"}}},
         {.name = "orient",
          .defaultValue = std::string("strand"),
          .description = "strand (along it), up (world up), root (the root direction) or random",
          .choices = {"strand", "up", "root", "random"},
          .group = "Placement"},
         {.name = "offset",
          .defaultValue = 0.0,
          .description = "Distance off the strand, scene units",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 0.5,
          .group = "Placement"},
         {.name = "pinToRest",
          .defaultValue = false,
          .description = "Keep each one at a fixed distance from the root, measured on the "
                         "strand's rest pose, instead of a fraction of its length now: strands "
                         "that stretch (simulated guides) don't slide them",
          .group = "Placement"},
         {.name = "scaleRandom",
          .defaultValue = 0.3,
          .description = "Each one's size up to this share more or less, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "spinRandom",
          .defaultValue = 1.0,
          .description = "Random turn about their axis, 0 to 1 (a full turn)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Random"}});
}

// There is no count, probability or t range in this table: a plate is laid for each strand, at its
// root. The lift is given in degrees here but stored in radians in the record.
TEST(InstanceOp, DeclaresTheScalesParameterTable) {
    optest::expectParamSpecs(
        "Scales",
        {{.name = "prototype",
          .defaultValue = std::string("velloran:scale"),
          .description = "The plate (a mesh's name in the scene); several separated by spaces "
                         "are variants, one per scale (variantBy). Built in: velloran:scale, "
                         "velloran:scaleRound, velloran:scaleShield"},
         {.name = "variantBy",
          .defaultValue = std::string("random"),
          .description = "With several prototypes: random (by each scale's ID and the seed) or "
                         "map (the variant param, 0-1 over the list)",
          .choices = {"random", "map"},
          .group = "Variants"},
         {.name = "variant",
          .defaultValue = 0.0,
          .description = "variantBy map: which prototype, 0 the first to 1 the last (mappable)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Variants",
          .showRule = {"variantBy", {"map"}}},
         {.name = "size",
          .defaultValue = 1.0,
          .description = "Each scale's size: times its strand's length along and its root "
                         "width across (mappable)",
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "aspect",
          .defaultValue = 0.1,
          .description = "Width over length for strands without widths (mappable)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "lift",
          .defaultValue = 0.0,
          .description = "Degrees each tip turns up off the skin, along the flow",
          .unit = "angle",
          .softMin = -90.0,
          .softMax = 90.0},
         {.name = "tile",
          .defaultValue = 1.0,
          .description = "How far each tip rises over the next scale's base, in plate heights "
                         "(1: by its own height, as roof tiles; 0: flat). Overlap comes from "
                         "the density and the strands' length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "stack",
          .defaultValue = 0.02,
          .description = "A random height of their own, a fraction of the plate's: overlapping "
                         "scales never share a depth (no z-fighting)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .softMin = 0.0,
          .softMax = 0.2},
         {.name = "conform",
          .defaultValue = true,
          .description = "Bend each onto the skin, every vertex at its height above the surface "
                         "under it"},
         {.name = "follow",
          .defaultValue = std::string("skin"),
          .description = "skin (flat on the skin, tilted by lift and tile) or strand (the base "
                         "on the skin, the rest bent along the strand's curve over the plate's "
                         "length: swept scales, spikes and quills that follow the groom)",
          .choices = {"skin", "strand"}},
         {.name = "aim",
          .defaultValue = std::string("tip"),
          .description = "Flat on the skin: which way each points, toward its strand's tip "
                         "(root to tip) or root (the strand's direction near its root: strands "
                         "that curl back). follow strand always aims by the root",
          .choices = {"tip", "root"},
          .showRule = {"follow", {"skin"}}},
         {.name = "offset",
          .defaultValue = 0.0,
          .description = "Their height above the skin, scene units",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 0.5},
         {.name = "showStrands",
          .defaultValue = false,
          .description = "The strands draw and render too (off: they only lay the scales out)"},
         {.name = "material",
          .defaultValue = std::string(),
          .description = "The shading group or shader they render with (empty: the prototype "
                         "mesh's own; the built-in plates a surface reading the scaleColor user "
                         "data)"},
         {.name = "preview",
          .defaultValue = std::string("auto"),
          .description = "In the viewport: auto (their meshes, flat quads past the viewport's "
                         "budget), meshes or quads (fast while grooming); renders always take "
                         "the meshes",
          .advanced = true,
          .choices = {"auto", "meshes", "quads"}},
         {.name = "scaleRandom",
          .defaultValue = 0.1,
          .description = "Each scale's size up to this share more or less, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "spinRandom",
          .defaultValue = 0.0,
          .description = "Random turn about the skin's normal, either way, 0-1 (1: half a turn)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Random"}});
}

TEST(InstanceOp, DefaultsKeepAboutATenthOfTheTriesBetweenSixTenthsAndTheTip) {
    const auto input = wavyStrands(4000, 3);
    const auto out = evaluateOn(*makeOperator("Instance"), input);
    // Equal data pointers show that the output set refers to the input's arrays and adds the
    // instances beside them.
    EXPECT_EQ(out->ids.get().data(), input->ids.get().data()) << "arrays are shared";
    const InstanceSet set = instancesOf(out);
    EXPECT_EQ(set.prototypes, std::vector<std::string>{"instance"});
    EXPECT_FALSE(set.hideStrands);
    // One try for each of 4000 strands at a probability of 0.1 gives 400 on average. The standard
    // deviation is about 19, the root of 4000 * 0.1 * 0.9, so 70 leaves room for an uneven hash
    // but not for a wrong probability.
    EXPECT_NEAR(static_cast<double>(set.specs.size()), 400.0, 70.0);
    for (const InstanceSpec& spec : set.specs) {
        EXPECT_GE(spec.t, 0.6f);
        EXPECT_LE(spec.t, 1.0f);
        // Strands get one try by default, so the try index is 0.
        EXPECT_EQ(spec.seed, trySeed(spec.strandId, 0, 0));
        // Repeats the operator's own decision: the seed is mixed once more, turned into a number
        // from 0 to 1 and compared with the probability. A kept record must therefore show a
        // number below 0.1.
        EXPECT_LT(unitFloat(hashMix(spec.seed)), 0.1f) << "kept by its keep number";
        // The default scale 0.02 with scaleRandom 0.3 gives sizes from 0.014 to 0.026. The small
        // slack covers float rounding at the ends.
        EXPECT_GE(spec.scale, 0.02f * 0.7f - 1e-6f);
        EXPECT_LE(spec.scale, 0.02f * 1.3f + 1e-6f);
        EXPECT_TRUE(spec.scaleByWidth);
        EXPECT_FALSE(spec.isScale);
        // The choices are stored as their position in the list: strand is 0 for orient, and y is 1
        // for the deform axis.
        EXPECT_EQ(spec.orient, 0);
        EXPECT_EQ(spec.deformAxis, 1);
    }
    // Strictly less is right because a strand has at most one record at the default count. It also
    // shows that dropping the tries that are not kept leaves the others in their order.
    for (std::size_t i = 1; i < set.specs.size(); ++i)
        EXPECT_LT(set.specs[i - 1].strandId, set.specs[i].strandId) << "in strand order";
}

TEST(InstanceOp, CountRangeAndProbabilityEdges) {
    const auto input = wavyStrands(50, 3);
    // A negative t means the case does not check positions.
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        std::size_t specs;
        float t;
    };
    // With 50 strands and a count of 3, keeping each try gives 150 records. A probability of 2
    // acts like 1. When tMax 0.2 lies below tMin 0.7 the range shrinks to the single point 0.7; it
    // is not swapped.
    const std::vector<Case> cases = {
        {"count 0 adds names only", {{"count", 0LL}, {"probability", 1.0}}, 0, -1.0f},
        {"probability 1 keeps every try", {{"count", 3LL}, {"probability", 1.0}}, 150, -1.0f},
        {"probability 0 keeps none", {{"count", 3LL}, {"probability", 0.0}}, 0, -1.0f},
        {"tMax below tMin sits at tMin",
         {{"probability", 2.0}, {"tMin", 0.7}, {"tMax", 0.2}},
         50,
         0.7f},
    };
    for (const Case& c : cases) {
        auto op = makeOperator("Instance", c.settings);
        // Set after the operator is made, so one place covers the four cases. The names are split
        // at the space, and both must be in the table even when no record uses them.
        op->params().set("prototype", std::string("leaf bead"));
        const InstanceSet set = instancesOf(evaluateOn(*op, input));
        EXPECT_EQ(set.prototypes, (std::vector<std::string>{"leaf", "bead"})) << c.what;
        EXPECT_EQ(set.specs.size(), c.specs) << c.what;
        if (c.t >= 0.0f) {
            for (const InstanceSpec& spec : set.specs)
                EXPECT_EQ(spec.t, c.t) << c.what;
        }
    }
}

// Each of the 200 strands yields a record, because count is 1 and the probability is 1.
TEST(InstanceOp, RandomOrientDrawsUnitDirectionsAndAlongStrandKeepsTheAxis) {
    const auto op = makeOperator("Instance", {{"probability", 1.0},
                                              {"orient", std::string("random")},
                                              {"deform", std::string("alongStrand")},
                                              {"deformAxis", std::string("z")}});
    const InstanceSet set = instancesOf(evaluateOn(*op, wavyStrands(200, 2)));
    ASSERT_EQ(set.specs.size(), 200u);
    for (const InstanceSpec& spec : set.specs) {
        // Position 3 in the list strand, up, root, random. In this mode the record's direction
        // holds the drawn axis, which must have length 1 within rounding.
        EXPECT_EQ(spec.orient, 3);
        EXPECT_NEAR(std::sqrt(dot(spec.direction, spec.direction)), 1.0f, 1e-5f);
        EXPECT_TRUE(spec.deform);
        // The z axis is position 2, not the default 1, so the check shows that the choice reached
        // the record.
        EXPECT_EQ(spec.deformAxis, 2);
    }
}

TEST(InstanceOp, ScalesGiveOneSpecPerStrandAtTheRootFacingTheSkin) {
    auto input = wavyStrands(10, 3);
    // Strands 3 and 4 get roots that lie on no face of the scalp, one below the range and one past
    // it. They must still get a plate, with the fallback direction, and must not lead to a read
    // outside the mesh.
    input->roots.mutate(input->arrayMutex)[3] = StrandRoot{-1, 0.0f, 0.0f};
    input->roots.mutate(input->arrayMutex)[4] = StrandRoot{500, 0.0f, 0.0f};
    GraphInputs inputs;
    inputs.set("scalp", PortValue{optest::flatScalp(4, 1.0f)}, 1);
    EvalContext withScalp;
    withScalp.inputs = &inputs;
    // The count of 5 belongs to Instance. Scales has no such parameter, and the ten records for
    // ten strands show that it has no effect.
    const auto op = makeOperator("Scales", {{"material", std::string("skin")},
                                            {"count", 5LL},
                                            {"lift", 90.0},
                                            {"follow", std::string("strand")}});
    // The same operator runs without a scalp and then with one; only the directions may differ
    // between the two.
    for (const bool scalp : {false, true}) {
        const InstanceSet set = instancesOf(evaluateOn(*op, input, scalp ? &withScalp : nullptr));
        EXPECT_TRUE(set.hideStrands);
        EXPECT_EQ(set.prototypes, std::vector<std::string>{"velloran:scale"});
        // The material name goes into a table of the set, and the records refer to it by index 0.
        EXPECT_EQ(set.materials, std::vector<std::string>{"skin"});
        ASSERT_EQ(set.specs.size(), 10u);
        for (std::size_t s = 0; s < 10; ++s) {
            const InstanceSpec& spec = set.specs[s];
            const bool onSkin = scalp && s != 3 && s != 4;
            // The flat scalp faces +Z. Strands without a usable surface point, which includes the
            // whole run without a scalp, take +Y instead.
            const Vec3f facing = onSkin ? Vec3f{0, 0, 1} : Vec3f{0, 1, 0};
            EXPECT_EQ(spec.direction, facing) << s;
            EXPECT_EQ(spec.t, 0.0f);
            EXPECT_TRUE(spec.isScale);
            EXPECT_TRUE(spec.followStrand);
            EXPECT_EQ(spec.material, 0);
            // A lift of 90 degrees is stored as pi / 2 radians.
            EXPECT_FLOAT_EQ(spec.lift, 1.5707964f);
            // Width scaling is on by default for Instance, but a scale record leaves it off.
            EXPECT_FALSE(spec.scaleByWidth);
            // Scales uses the same seed formula as Instance, with its single try numbered 0.
            // Record s belongs to strand s, since none is dropped.
            EXPECT_EQ(spec.seed, trySeed(input->ids.get()[s], 0, 0));
        }
    }
}

TEST(InstanceOp, VariantsFollowTheNameTableAndTheMap) {
    const auto input = wavyStrands(3000, 2);
    // The list has three names but two different meshes. A variant is a position in the list as
    // written, a prototype is a position in the table without repeats, so variants 0 and 1 both
    // lead to leaf and variant 2 leads to fern. Repeating a name thus doubles its share.
    const auto op = makeOperator(
        "Instance", {{"probability", 1.0}, {"prototype", std::string("leaf leaf fern")}});
    const InstanceSet set = instancesOf(evaluateOn(*op, input));
    EXPECT_EQ(set.prototypes, (std::vector<std::string>{"leaf", "fern"}));
    std::size_t perVariant[3] = {};
    for (const InstanceSpec& spec : set.specs) {
        // Fatal, because the next line uses the variant as an index into an array of three.
        ASSERT_LT(spec.variant, 3);
        ++perVariant[spec.variant];
        EXPECT_EQ(spec.prototype, spec.variant == 2 ? 1 : 0);
    }
    // Three variants over 3000 records give 1000 each on average. The standard deviation is about
    // 26, so 120 allows for chance but not for a skewed choice.
    for (const std::size_t n : perVariant)
        EXPECT_NEAR(static_cast<double>(n), 1000.0, 120.0);

    struct Case {
        float value;
        uint16_t variant;
    };
    // Three names make the results 0, 1 and 2. Values beyond the range are held at its ends, so 7
    // gives the last name and -3 the first; 0.5 gives the middle one. NaN must give 0, as turning
    // it into an integer unchecked would be undefined.
    const Case cases[] = {{1.0f, 2},  {7.0f, 2}, {0.0f, 0},
                          {-3.0f, 0}, {0.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        auto mapped = makeOperator(
            "Scales", {{"variantBy", std::string("map")}, {"prototype", std::string("a b c")}});
        // A bound field reads times the parameter's number.
        mapped->params().set("variant", 1.0);
        mapped->params().setField("variant", std::make_shared<ConstantField>(c.value));
        const InstanceSet set = instancesOf(evaluateOn(*mapped, input));
        ASSERT_EQ(set.specs.size(), input->strandCount());
        for (const InstanceSpec& spec : set.specs)
            ASSERT_EQ(spec.variant, c.variant) << "map value " << c.value;
    }
}

// With a single name there is nothing to choose, so the map is not read and its missing attribute
// does no harm.
TEST(InstanceOp, OneNameNeverReadsTheVariantMap) {
    const auto input = wavyStrands(5, 2);
    auto op = makeOperator(
        "Instance",
        {{"variantBy", std::string("map")}, {"variant", missingAttribute()}, {"probability", 1.0}});
    const InstanceSet single = instancesOf(evaluateOn(*op, input));
    EXPECT_EQ(single.specs.size(), 5u);
    for (const InstanceSpec& spec : single.specs)
        EXPECT_EQ(spec.variant, 0);
    // The same operator with two names does need the map, and now it must fail. The message just
    // has to be nonempty; this also proves that the map in the first half was unreadable.
    op->params().set("prototype", std::string("a b"));
    EXPECT_NE(thrownMessage([&] { evaluateOn(*op, input); }), "");
}

TEST(InstanceOp, InheritedSpecsStayFirstWithTheirFlag) {
    auto input = wavyStrands(20, 2);
    // Stands for the result of an earlier instancing node. The ids 77 and 78 mark its two records
    // so that they can be found again in the output.
    auto inherited = std::make_shared<InstanceSet>();
    inherited->prototypes = {"bead"};
    inherited->hideStrands = true;
    inherited->specs.resize(2);
    inherited->specs[0].strandId = 77;
    inherited->specs[1].strandId = 78;
    input->instances = inherited;
    // The name bead is already in the inherited table. It must keep its place at 0 and not be
    // added again, since inherited records refer to prototypes by index.
    const auto op =
        makeOperator("Scales", {{"showStrands", true}, {"prototype", std::string("bead plate")}});
    const InstanceSet set = instancesOf(evaluateOn(*op, input));
    // Hiding adds up along the chain: once a node has asked for hidden strands, a later one cannot
    // bring them back.
    EXPECT_TRUE(set.hideStrands) << "showStrands does not clear an inherited flag";
    EXPECT_EQ(set.prototypes, (std::vector<std::string>{"bead", "plate"}));
    // Two inherited records come first, then one for each of the 20 strands, so record 2 belongs
    // to strand 0.
    ASSERT_EQ(set.specs.size(), 22u);
    EXPECT_EQ(set.specs[0].strandId, 77u);
    EXPECT_EQ(set.specs[1].strandId, 78u);
    EXPECT_EQ(set.specs[2].strandId, input->ids.get()[0]);
    // The output extends a copy, because other holders of the input may still read its set.
    EXPECT_EQ(inherited->specs.size(), 2u) << "the input's set is left alone";

    // No strands still gives a set with its prototype name, not a null pointer.
    const auto empty = std::make_shared<StrandSet>();
    const InstanceSet none = instancesOf(evaluateOn(*makeOperator("Instance"), empty));
    EXPECT_EQ(none.prototypes, std::vector<std::string>{"instance"});
    EXPECT_TRUE(none.specs.empty());
}

// Most rows hold two bad settings, and the message shows which one is checked first. Instance goes
// through sizeMode, variantBy, orient, deform and deformAxis in that order; Scales goes from
// preview to follow to aim. Moving a check changes which error the user sees.
TEST(InstanceOp, ChecksRunInOrderWithExactMessages) {
    struct Case {
        const char* type;
        std::vector<Setting> settings;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Instance",
         {{"sizeMode", std::string("huge")}, {"variantBy", std::string("x")}},
         "Instance: sizeMode must be fixed or fitStrand"},
        {"Instance",
         {{"variantBy", std::string("x")}, {"orient", std::string("x")}},
         "Instance: variantBy must be random or map"},
        {"Scales", {{"variantBy", std::string("Map")}}, "Scales: variantBy must be random or map"},
        {"Scales",
         {{"preview", std::string("x")}, {"follow", std::string("x")}},
         "Scales: preview must be auto, meshes or quads"},
        {"Scales",
         {{"follow", std::string("x")}, {"aim", std::string("x")}},
         "Scales: follow must be skin or strand"},
        {"Scales", {{"aim", std::string("x")}}, "Scales: aim must be tip or root"},
        {"Instance",
         {{"orient", std::string("x")}, {"deform", std::string("x")}},
         "Instance: orient must be strand, up, root or random"},
        {"Instance",
         {{"deform", std::string("x")}, {"deformAxis", std::string("w")}},
         "Instance: deform must be none or alongStrand"},
        {"Instance", {{"deformAxis", std::string("w")}}, "Instance: deformAxis must be x, y or z"},
    };
    const auto input = wavyStrands(3, 2);
    for (const Case& c : cases) {
        const auto op = makeOperator(c.type, c.settings);
        EXPECT_EQ(thrownMessage([&] { evaluateOn(*op, input); }), c.message);
    }
    EvalContext context;
    // An empty input list must be reported by name, not dereferenced.
    EXPECT_EQ(thrownMessage([&] { makeOperator("Scales")->evaluate(context, {}); }),
              "Scales: strands input not connected");
}

// Records hold ids, seeds and parameter values but no positions along the strand in space, so
// moving a strand leaves them valid. That is why a previous result can be reused as long as its
// ids, count and settings stand.
TEST(InstanceOp, IncrementalReusesThePreviousResultOnlyWithConstantFields) {
    const auto input = wavyStrands(30, 3);
    const auto op = makeOperator("Instance", {{"probability", 0.5}});
    const auto previous = evaluateOn(*op, input);

    const auto none = evaluateIncrementallyOn(*op, input, previous, listed({}));
    ASSERT_TRUE(none.handled);
    // With nothing changed the answer is the previous output itself, and the change record passed
    // on says so too.
    EXPECT_EQ(none.output, previous);
    EXPECT_TRUE(none.changes.nothingChanged());

    // A moved strand needs a new output, as the points come from the new input. The instance set
    // is taken over by pointer from the previous result, and strand 4 is passed on as changed.
    const auto moved = optest::movedStrands(*input, {4}, Vec3f{0, 1, 0});
    const auto some = evaluateIncrementallyOn(*op, moved, previous, listed({4}));
    ASSERT_TRUE(some.handled);
    EXPECT_NE(some.output, previous);
    EXPECT_EQ(some.output->instances, previous->instances);
    EXPECT_EQ(some.output->points.get().data(), moved->points.get().data());
    EXPECT_EQ(some.changes.strands, std::vector<uint32_t>{4});

    // The run declines when the record is missing, when it covers every strand, and when the
    // strand count goes from 30 to 31 even though the list is empty.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, previous, nullptr).handled);
    EXPECT_FALSE(
        evaluateIncrementallyOn(*op, input, previous, std::make_shared<StrandChanges>()).handled);
    EXPECT_FALSE(evaluateIncrementallyOn(*op, wavyStrands(31, 3), previous, listed({})).handled);
    // A bound field stops the reuse even when nothing is listed as changed, and even though this
    // one is constant and gives the same 0.5 as before.
    op->params().setField("probability", std::make_shared<ConstantField>(0.5f));
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, previous, listed({})).handled);

    // The type's own choices are left to the next full evaluation.
    const auto scales = makeOperator("Scales");
    const auto plates = evaluateOn(*scales, input);
    scales->params().set("preview", std::string("x"));
    EXPECT_TRUE(evaluateIncrementallyOn(*scales, input, plates, listed({})).handled);
}

// Two separate promises: with the same input, the records and their order do not depend on the
// number of threads; with the strands reversed, the records are the same but may stand in another
// order.
TEST(ConcurrentInstanceOp, SpecsIgnoreThreadCountAndStrandOrder) {
    const auto input = wavyStrands(3000, 3);
    std::vector<uint64_t> reversed(input->strandCount());
    for (std::size_t i = 0; i < reversed.size(); ++i)
        reversed[i] = reversed.size() - 1 - i;
    const auto shuffled = std::make_shared<StrandSet>(input->subset(reversed));
    for (const char* type : {"Instance", "Scales"}) {
        // Instance uses count and probability, while Scales makes one record per strand. The
        // negative seed checks that the seed is mixed in without trouble when it is below zero.
        const auto op = makeOperator(type, {{"count", 4LL},
                                            {"probability", 0.4},
                                            {"seed", -5LL},
                                            {"prototype", std::string("a b c")}});
        std::shared_ptr<const StrandSet> serial;
        {
            // The scope ends with the block, so the next evaluation runs with the usual number of
            // threads again.
            optest::ThreadCountScope one(1);
            serial = evaluateOn(*op, input);
        }
        const auto parallel = evaluateOn(*op, input);
        EXPECT_EQ(instancesOf(serial).hash(), instancesOf(parallel).hash()) << type;
        // The plain hash would differ here simply because the records follow the strands, so both
        // sides are sorted first.
        EXPECT_EQ(orderFreeHash(instancesOf(serial)),
                  orderFreeHash(instancesOf(evaluateOn(*op, shuffled))))
            << type;
    }
}

// The new records are built in place by the filling pass and the inherited ones copied in
// parallel: each is whole (no field left from the storage, which the other type's evaluation
// may have used just before) and the same at 1, 2 and 8 threads.
TEST(ConcurrentInstanceOp, RecordsAreWholeAndTheSameAtOneTwoAndEightThreads) {
    auto input = wavyStrands(3000, 3);
    // More than 1 MiB of inherited specs, so that they are copied in several chunks.
    auto inherited = std::make_shared<InstanceSet>();
    inherited->prototypes = {"bead"};
    inherited->materials = {"shell"};
    // Gives the inherited records values that new ones do not get: t runs far past 1, restLength
    // is 3 where a new record keeps the default, and isScale alternates. Copies must carry these
    // unchanged, without clamping or tidying.
    for (uint64_t k = 0; k < 12000; ++k) {
        InstanceSpec spec;
        spec.strandId = 1000 + k;
        spec.seed = hashMix(k);
        spec.t = 0.25f * static_cast<float>(k);
        spec.isScale = k % 2 == 0;
        spec.material = 0;
        spec.restLength = 3.0f;
        spec.deformAxis = 2;
        inherited->specs.push_back(spec);
    }
    input->instances = inherited;
    // One list serves both types, and each uses the part that is its own: lift and material for
    // Scales, count, probability, orient and deform for Instance.
    const std::vector<Setting> settings = {{"count", 4LL},
                                           {"probability", 0.6},
                                           {"orient", std::string("random")},
                                           {"deform", std::string("alongStrand")},
                                           {"material", std::string("skin")},
                                           {"lift", 30.0},
                                           {"prototype", std::string("a b c")}};
    // Holds the records from the run with one thread, at 0 for Instance and 1 for Scales. The
    // thread counts must start with 1, as the later runs are compared with what it stored.
    std::vector<std::vector<std::vector<uint64_t>>> serial(2);
    for (const std::size_t threads : {1, 2, 8}) {
        optest::ThreadCountScope scope(threads);
        // The types take turns within a thread count, so storage given back by one evaluation may
        // be picked up by the next with the other type's values still in it.
        for (std::size_t k = 0; k < 2; ++k) {
            const char* type = k == 0 ? "Instance" : "Scales";
            const InstanceSet set = instancesOf(evaluateOn(*makeOperator(type, settings), input));
            // Without new records the checks below would cover nothing but the copies.
            ASSERT_GT(set.specs.size(), inherited->specs.size()) << type;
            std::vector<std::vector<uint64_t>> records;
            for (std::size_t i = 0; i < set.specs.size(); ++i) {
                const InstanceSpec& spec = set.specs[i];
                records.push_back(fieldBits(spec));
                // Records 0 to 11999 must equal the inherited ones exactly; from 12000 on they are
                // new and are held against a spec rebuilt from defaults.
                const InstanceSpec expected =
                    i < inherited->specs.size() ? inherited->specs[i] : documentedSpec(spec);
                ASSERT_EQ(records.back(), fieldBits(expected))
                    << type << " spec " << i << " at " << threads << " threads";
            }
            // The first run fills the reference and skips the comparison. Moving the records out
            // is fine because they are not used again in this pass.
            if (threads == 1) {
                serial[k] = std::move(records);
                continue;
            }
            // The sizes are compared first and fatally, so the loop cannot read past the end of
            // the shorter list. The comparison is by position, which means the order of the
            // records has to match as well.
            ASSERT_EQ(records.size(), serial[k].size()) << type << " at " << threads;
            for (std::size_t i = 0; i < records.size(); ++i)
                ASSERT_EQ(records[i], serial[k][i])
                    << type << " spec " << i << " at " << threads << " threads";
        }
    }
}

} // namespace
} // namespace velloran
