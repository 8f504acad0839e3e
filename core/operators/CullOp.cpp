/*
 * Thins a strand set by comparing each strand's keep value with a pseudo-random draw hashed from
 * its id and the seed. A full evaluation gathers the surviving input indices, builds the subset
 * and remembers that output together with its index list. The incremental path needs this memory:
 * it maps changed input strands to their places in the previous output and rewrites just those. It
 * returns false as soon as the memory does not fit or a strand's fate flips, since the output's
 * layout would then no longer hold. The mutex covers only copying and replacing the memory, never
 * the strand work.
 */
#include "operators/CullOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"
#include "strands/writeSubsetBack.h"

#include <algorithm>

namespace velloran {

namespace {

// Mixed into the seed so that this draw differs from a plain hash of the same id and seed.
// Changing it redraws the fate of every strand.
constexpr uint64_t keepSalt = 0xc011;

// Kept when the keep value is above the strand's draw in [0, 1); a NaN value drops it.
bool keepsStrand(const StrandSet& strands, uint64_t i, const ScalarField& keep, uint64_t seed) {
    // Hashing the id rather than the index lets a strand keep its fate when others are added or
    // removed before it.
    const float draw = unitFloat(hashCombine(strands.ids.get()[i], seed ^ keepSalt));
    // Strictly above: with a draw of 0.3, a keep of 0.31 keeps the strand and 0.3 drops it. A keep
    // of 0 therefore drops even a draw of exactly 0.
    return keep.atStrand(strands, i) > draw;
}

} // namespace

std::string CullOp::typeName() const { return "Cull"; }

std::vector<Port> CullOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port CullOp::output() const { return Port{"out", PortType::Curves}; }

CullOp::Memory CullOp::memory() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

void CullOp::remember(Memory memory) {
    std::lock_guard lock(mutex_);
    memory_ = std::move(memory);
}

PortValue CullOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Cull");
    ScalarField keep(params(), "keep", context.scalp(), nullptr);
    keep.validate(*input);
    // A uniform keep of 1 or more beats every draw, so the input itself is handed on and the
    // memory stays as it was.
    if (!keep.mapped && keep.maxValue() >= 1.0f)
        return strandsValue(input);
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));
    const uint64_t count = input->strandCount();
    // Bytes rather than vector<bool>, whose packed bits would race when neighbouring strands are
    // written from different threads.
    std::vector<uint8_t> keeps(count);
    parallelFor(
        0, count, [&](std::size_t i) { keeps[i] = keepsStrand(*input, i, keep, seed) ? 1 : 0; },
        256);
    auto kept = std::make_shared<std::vector<uint32_t>>();
    std::vector<uint64_t> indices;
    // Run serially so that the indices come out ascending, as the binary search in
    // evaluateIncremental needs. With keeps of 1, 0, 1 the list is 0, 2.
    for (uint64_t i = 0; i < count; ++i)
        if (keeps[i]) {
            kept->push_back(static_cast<uint32_t>(i));
            indices.push_back(i);
        }
    // Also taken for an empty input, where both sides are 0.
    if (indices.size() == count)
        return strandsValue(input);
    auto out = std::make_shared<const StrandSet>(input->subset(indices));
    remember(Memory{out, std::move(kept)});
    return strandsValue(std::move(out));
}

bool CullOp::evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                                 IncrementalInput& record, PortValue& output,
                                 StrandChanges& outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Cull");
    const std::shared_ptr<const StrandChanges> changes =
        sortedUniqueChanges(incrementalChanges(record, 0));
    const std::shared_ptr<const StrandSet> previous = sharedInput<StrandSet>(record.previous);
    if (!changes || !previous)
        return false;
    const Memory memory = this->memory();
    // The memory must describe exactly the previous output: the same object, with one index per
    // strand. An expired output locks to null and so fails too. Both index lists are ascending, so
    // testing their last entry against the strand count bounds all of them.
    if (memory.output.lock() != previous || !memory.kept ||
        memory.kept->size() != previous->strandCount() ||
        (!memory.kept->empty() && memory.kept->back() >= input->strandCount()) ||
        (!changes->strands.empty() && changes->strands.back() >= input->strandCount()))
        return false;
    ScalarField keep(params(), "keep", context.scalp(), nullptr);
    keep.validate(*input);
    // Only the listed strands are looked at below, so a field that could shift the fate of others
    // rules this path out.
    if (!keep.isStrandLocal())
        return false;
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));

    std::vector<uint64_t> changedInputs;
    std::vector<uint32_t> changedOutputs;
    for (const uint32_t v : changes->strands) {
        // The position in the kept list is the output index: with 0, 2, 5 kept, input strand 5 is
        // output strand 2, and strand 3 is not found.
        const auto found = std::lower_bound(memory.kept->begin(), memory.kept->end(), v);
        const bool wasKept = found != memory.kept->end() && *found == v;
        // A flipped fate would add or remove an output strand and shift all those after it, which
        // needs a full evaluation.
        if (keepsStrand(*input, v, keep, seed) != wasKept)
            return false;
        if (wasKept) {
            changedInputs.push_back(v);
            changedOutputs.push_back(static_cast<uint32_t>(found - memory.kept->begin()));
        }
    }
    // Only dropped strands changed, so the previous output stands, with an empty change list, and
    // the memory still matches it.
    if (changedInputs.empty()) {
        output = strandsValue(previous);
        outputChanges = StrandChanges(std::vector<uint32_t>{});
        return true;
    }
    std::shared_ptr<StrandSet> out = writableCopy(previous, record);
    // The two lists were filled in step, so entry n of the subset belongs at output position
    // changedOutputs[n].
    writeSubsetBack(*out, input->subset(changedInputs), changedOutputs);
    // No fate flipped, so the index list is shared as it is; only the output it describes is
    // replaced, which the next incremental run compares against.
    remember(Memory{out, memory.kept});
    outputChanges = StrandChanges(std::move(changedOutputs));
    output = strandsValue(std::move(out));
    return true;
}

void CullOp::adoptState(const Operator& previous) {
    const auto* other = dynamic_cast<const CullOp*>(&previous);
    if (!other || other == this)
        return;
    // Copied before this operator's own lock is taken, so the two mutexes are never held together
    // and two operators adopting from each other cannot deadlock.
    Memory adopted = other->memory();
    std::lock_guard lock(mutex_);
    if (!memory_.kept)
        memory_ = std::move(adopted);
}

std::vector<ParamSpec> CullOp::paramSpecs() const {
    return {
        detail::withUnit(
            ParamSpec("keep", 1.0,
                      "Share of strands kept, 0-1 (mappable: paint thin or bald patches)")
                .notAnimatable()
                .softRange(0.0, 1.0),
            "fraction"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced(),
    };
}

std::vector<std::string> CullOp::graphInputsRead() const { return {"scalp"}; }

std::string CullOp::role() const { return "shape"; }

void registerCullOperator(OperatorRegistry& registry) {
    registry.add("Cull",
                 OperatorInfo{"grow",
                              "Thins strands out: bald or thin patches.",
                              "thin bald density remove patches",
                              {}},
                 [] { return std::make_unique<CullOp>(); });
}

} // namespace velloran
