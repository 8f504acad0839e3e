/*
 * Trims each strand it rewrites to a share of its length, leaving the layout of the points as in
 * the input. run() reads the parameters, then lets beginIncrementalRewrite decide whether the call
 * ends early or which strands to redo. Those strands go through LengthPass::apply, which works out
 * one share per strand and writes the trimmed points into the output array. The pass only borrows
 * the input, the fields and the point array, so they must outlive the strand tasks.
 */
#include "operators/LengthOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "operators/trimStrand.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// What one evaluation trims strands with, shared read-only by the strand tasks.
struct LengthPass {
    const StrandSet& input;
    // The output's points, laid out as the input's.
    Vec3f* points;
    const ScalarField& keep;
    const ScalarField& fraction;
    RandomTrim trim;

    // Writes only from strand i's own offset onward, so tasks for different strands need no
    // locking as long as each stays within its point count.
    void apply(uint64_t i) const {
        // The fraction is read only where a random trim can use it.
        const float f = trim.hi > 0.0f ? fraction.atStrand(input, i) : 0.0f;
        // The random trim gets the strand's id, not its index i, so the draw isn't tied to the
        // strand's position in the set.
        const float share = keptShare(keep.atStrand(input, i), f, input.ids.get()[i], trim);
        trimStrandInto(input.strandPoints(i), input.strandPointCount(i), share,
                       points + input.offsets.get()[i]);
    }
};

} // namespace

std::string LengthOp::typeName() const { return "Length"; }

std::vector<Port> LengthOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port LengthOp::output() const { return Port{"out", PortType::Curves}; }

bool LengthOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                   const IncrementalInput* record, PortValue& output,
                   StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Length");
    ScalarField keep(params(), "keep", context.scalp(), nullptr);
    // Each field is checked against this input before any strand task samples it.
    keep.validate(*input);
    ScalarField fraction(params(), "fraction", context.scalp(), nullptr);
    fraction.validate(*input);
    const auto trimMin = static_cast<float>(params().getNumber("trimMin", 0.0));
    const auto trimMax = static_cast<float>(params().getNumber("trimMax", 0.0));
    RandomTrim trim;
    // Sorting the two bounds lets them be given in either order: trimMin 0.5 with trimMax 0.2
    // gives lo 0.2 and hi 0.5. With both at 0, hi is 0 and apply() skips the fraction field.
    trim.lo = std::min(trimMin, trimMax);
    trim.hi = std::max(trimMin, trimMax);
    trim.seed = static_cast<uint64_t>(params().getInt("seed", 0));

    // Both fields must be strand-local for a partial rewrite, since otherwise a strand's share
    // could change although the strand itself did not.
    const RewriteStart start = beginIncrementalRewrite(
        record, *input, keep.isStrandLocal() && fraction.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();

    // A strand is written whole from the input, so a full run starts from an uncopied array
    // (copying 1M strands of 21 points first was a quarter of Length's time) and a rewrite's
    // copy leaves out the strands it redoes.
    auto out = start.writableOutput(*input, PointWrites::everyOfEachStrand);
    const LengthPass pass{*input, out->mutablePoints().data(), keep, fraction, trim};
    rewriteStrands(start.rewrite, *input, outputChanges, [&](std::size_t i) { pass.apply(i); });
    // Moves the set out, so all writes through pass.points must be finished by here.
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> LengthOp::paramSpecs() const {
    using detail::withUnit;
    // The names and the trimMin, trimMax and seed defaults must stay in step with the reads in
    // run().
    return {
        withUnit(ParamSpec("keep", 1.0,
                           "Share of each strand's length kept from the root, 0-1 (mappable; to "
                           "lengthen, Transform's scale)")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(
            ParamSpec("fraction", 1.0, "Share of the strands trimmed at random, 0-1 (mappable)")
                .range(0.0, 1.0),
            "fraction"),
        withUnit(ParamSpec("trimMin", 0.0,
                           "The least share of its kept length a strand trimmed at random loses, "
                           "0-1")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("trimMax", 0.0,
                           "The most share of its kept length a strand trimmed at random loses, "
                           "0-1 (0: no random trim)")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced(),
    };
}

// Both fields in run() are built with context.scalp(), hence this dependency.
std::vector<std::string> LengthOp::graphInputsRead() const { return {"scalp"}; }

std::string LengthOp::role() const { return "shape"; }

void registerLengthOperator(OperatorRegistry& registry) {
    registry.add(
        "Length",
        OperatorInfo{
            "shape", "Trims strands to a share of their length.", "trim cut shorten haircut", {}},
        [] { return std::make_unique<LengthOp>(); });
}

} // namespace velloran
