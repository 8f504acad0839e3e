/*
 * Gathers the node's parameters into one settings object and hands it, with a callback for a
 * single strand, to deformStrands. run works out once what all strands share, such as the world
 * rotation and the flags for random movement, so the callback need not repeat it. It also decides
 * up front whether the settings would change anything at all. The incremental record and change
 * list pass straight through to deformStrands, which settles the output and the return value.
 */
#include "operators/TransformOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/deform/deformStrands.h"
#include "operators/deform/eulerRotation.h"
#include "operators/deform/transformStrand.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

// The comparison is exact: a move of 1e-20 counts as non-zero, and so does NaN, while -0.0 counts
// as zero.
bool anyNonZero(const Vec3f& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

} // namespace

std::string TransformOp::typeName() const { return "Transform"; }

std::vector<Port> TransformOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port TransformOp::output() const { return Port{"out", PortType::Curves}; }

bool TransformOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                      const IncrementalInput* record, PortValue& output,
                      StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Transform");
    const ScalpMesh* scalp = context.scalp();
    // Built and validated against the input before the settings take it in, so a scale that fails
    // validation stops the run before any strand is touched.
    ScalarField scale(params(), "scale", scalp, nullptr);
    scale.validate(*input);
    const Vec3f rotate = params().getVec3("rotate", Vec3f{});
    // Designated initialisers must follow the declaration order of TransformSettings, so a new
    // field goes in at its matching place. A "space" other than "world", the empty string
    // included, selects the strand frame. The two random flags are worked out here once rather
    // than for each strand, and the world rotation is built from the plain x, y and z axes.
    const TransformSettings transform{
        .scale = scale,
        .input = *input,
        .scalp = scalp,
        .world = params().getString("space", "") == "world",
        .translate = params().getVec3("translate", Vec3f{}),
        .rotate = rotate,
        .pivot = params().getVec3("pivot", Vec3f{}),
        .translateRandom = params().getVec3("translateRandom", Vec3f{}),
        .rotateRandom = params().getVec3("rotateRandom", Vec3f{}),
        .scaleRandom = static_cast<float>(params().getNumber("scaleRandom", 0.0)),
        .seed = static_cast<uint64_t>(params().getInt("seed", 0)),
        .hasTranslateRandom = anyNonZero(params().getVec3("translateRandom", Vec3f{})),
        .hasRotateRandom = anyNonZero(params().getVec3("rotateRandom", Vec3f{})),
        .worldRotation =
            eulerRotation(rotate, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}),
    };
    // True only when no setting can move a point. Space, pivot and seed are left out because they
    // have no effect without a move, turn or scale. A mapped scale rules skipping out, since its
    // value can differ between strands. With zero moves and turns, no randomness and scale 1 this
    // is true; scale 1.001 makes it false. The negated comparison also counts a NaN scaleRandom as
    // no randomness.
    const bool skip = !anyNonZero(transform.translate) && !anyNonZero(transform.rotate) &&
                      !transform.hasTranslateRandom && !transform.hasRotateRandom &&
                      !(transform.scaleRandom > 0.0f) && !scale.mapped && scale.maxValue() == 1.0f;
    // The callback captures the settings by reference, so it is valid only until run returns. It
    // is given one strand index at a time and should write to that strand alone.
    return deformStrands(
        input, skip, scale.isStrandLocal(), record, output, outputChanges,
        [&](StrandSet& strands, uint64_t s) { transformStrand(transform, strands, s); });
}

std::vector<ParamSpec> TransformOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The defaults of scale (1) and scaleRandom (0) are the values run's skip test looks for, so
    // changing either makes a freshly added node alter its strands.
    return {
        withChoices(ParamSpec("space", std::string("strand"),
                              "strand: each strand about its own root, in its root's frame (x "
                              "along the scalp's U, y its normal, z across); world: the whole "
                              "set about the pivot, in world axes"),
                    {"strand", "world"}),
        withUnit(ParamSpec("translate", Vec3f{},
                           "Move, scene units: along the root's frame (strand) or world axes "
                           "(world)"),
                 "length"),
        ParamSpec("rotate", Vec3f{},
                  "Turn, degrees about x, then y, then z: the root's frame's axes (strand) or "
                  "the world's through the pivot (world)"),
        ParamSpec("scale", 1.0,
                  "Uniform scale about the root (strand) or the pivot (world) (mappable)")
            .min(0.0)
            .softRange(0.0, 2.0),
        withUnit(ParamSpec("pivot", Vec3f{}, "World: the point the set turns and scales about")
                     .worldDirection()
                     .showWhen("space", {"world"}),
                 "length"),
        withUnit(ParamSpec("translateRandom", Vec3f{},
                           "Up to this much more or less move per strand, per axis, scene units")
                     .inGroup("Random"),
                 "length"),
        ParamSpec("rotateRandom", Vec3f{},
                  "Up to this many degrees more or less turn per strand, per axis")
            .inGroup("Random"),
        withUnit(ParamSpec("scaleRandom", 0.0,
                           "Each strand's scale up to this share more or less, at random")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        ParamSpec("seed", 0LL, "Random seed").inGroup("Random").notAnimatable().advanced(),
    };
}

// run takes the scalp from the context and not from a port, so it has to be declared here.
std::vector<std::string> TransformOp::graphInputsRead() const { return {"scalp"}; }

std::string TransformOp::role() const { return "shape"; }

void registerTransformOperator(OperatorRegistry& registry) {
    registry.add("Transform",
                 OperatorInfo{"deform",
                              "Moves, turns and scales strands about their roots (or the whole "
                              "set), with randomness.",
                              "move rotate scale translate",
                              {}},
                 [] { return std::make_unique<TransformOp>(); });
}

} // namespace velloran
