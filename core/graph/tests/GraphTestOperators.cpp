/*
 * Implements the node types the graph tests build with, and the strand data they work on. Full
 * evaluations do simple arithmetic on the points or hand the input on, and the run counters let a
 * test tell a full run from an incremental one. The offset and displace operators can also start
 * from the previous output in their record, rewrite only the affected strands and report which
 * ones those were; a false return means no output was made that way and a full evaluation is
 * needed. Results are shared as pointers to const, so an operator copies its input before changing
 * points. registerTestTypes must run before a graph can create these nodes by name.
 */
#include "GraphTestOperators.h"

#include "graph/FieldValue.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamValue.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

namespace velloran::graphtest {

namespace {

// Builds one temporary Op to learn its type name; the registered factory then makes a fresh
// operator for each call.
template <class Op>
void add(OperatorRegistry& registry) {
    registry.add(Op().typeName(),
                 OperatorInfo{"test", "A node type of the graph tests.", "", "", true},
                 [] { return std::make_unique<Op>(); });
}

// The previous output as a set this operator may change: taken over when the record owned it
// and nothing else holds it, else copied.
std::shared_ptr<StrandSet> writablePrevious(IncrementalInput& record,
                                            const std::shared_ptr<const StrandSet>& input) {
    std::shared_ptr<const StrandSet> previous = sharedInput<StrandSet>(record.previous);
    // Drops the record's reference so that the local pointer can be the only one left; otherwise
    // the use count below would not reach 1 and the points would always be copied. The record
    // stays empty even when null is returned.
    record.previous = {};
    // The previous points can be reused only if strands and points still line up with the input. A
    // null return makes the caller decline the incremental run.
    if (!previous || previous->strandCount() != input->strandCount() ||
        previous->pointCount() != input->pointCount())
        return nullptr;
    // Everything but the points comes from the current input; the points are then replaced by
    // those of the previous output.
    auto out = std::make_shared<StrandSet>(*input);
    if (record.ownsPrevious && previous.use_count() == 1)
        out->takePoints(*std::const_pointer_cast<StrandSet>(previous));
    else
        out->copyPointsFrom(*previous);
    // The points now differ from the input's, so anything cached along with the copy no longer
    // fits them.
    out->invalidateCaches();
    return out;
}

} // namespace

void registerTestTypes() {
    static std::once_flag once;
    // The registry is a single shared instance and each test asks for the types again, so the
    // adding is limited to the first call.
    std::call_once(once, [] {
        OperatorRegistry& registry = OperatorRegistry::instance();
        add<SourceOp>(registry);
        add<OffsetOp>(registry);
        add<FaultyOffsetOp>(registry);
        add<DisplaceOp>(registry);
        add<SplitOp>(registry);
        add<PairOp>(registry);
        add<CurvesShiftOp>(registry);
        add<GuidesOp>(registry);
        add<MeshOp>(registry);
        add<FieldOp>(registry);
        add<ValueOp>(registry);
        add<ScatterOp>(registry);
        add<ResampleOp>(registry);
        add<VersionedOp>(registry);
    });
}

// Makes strands that can be recognised in a result: strand i has id 100 + i, and its point j lies
// at (i, j, z). With 3 points per strand, point 1 of strand 2 is entry 2 * 3 + 1 = 7, at (2, 1,
// z), and the strand's id is 102.
std::shared_ptr<StrandSet> makeStrands(uint64_t count, uint64_t points, float z) {
    auto strands = std::make_shared<StrandSet>();
    strands->resetUniform(count, points);
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    std::vector<Vec3f>& p = strands->points.mutate(strands->arrayMutex);
    for (uint64_t i = 0; i < count; ++i) {
        ids[i] = 100 + i;
        for (uint64_t j = 0; j < points; ++j)
            p[i * points + j] = Vec3f{static_cast<float>(i), static_cast<float>(j), z};
    }
    return strands;
}

std::vector<ParamSpec> SourceOp::paramSpecs() const {
    return {ParamSpec("count", 4LL).notAnimatable(), ParamSpec("points", 3LL).notAnimatable(),
            ParamSpec("z", 0.0), ParamSpec("previewOnly", std::string())};
}

PortValue SourceOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    ++fullRuns;
    std::shared_ptr<StrandSet> strands =
        makeStrands(static_cast<uint64_t>(params().getInt("count", 4)),
                    static_cast<uint64_t>(params().getInt("points", 3)),
                    static_cast<float>(params().getNumber("z", 0.0)));
    const std::string previewOnly = params().getString("previewOnly", {});
    if (!previewOnly.empty()) {
        // The channel starts at 1 and the listed strands get 2. With the default 4 strands, "1 3"
        // gives 1, 2, 1, 2.
        std::vector<float>& preview = strands->addStrandChannel("_preview", 1.0f);
        std::istringstream listed(previewOnly);
        // Reads indices separated by white space until the text ends or a word is not a number; an
        // index past the last strand is skipped.
        for (std::size_t index = 0; listed >> index;)
            if (index < preview.size())
                preview[index] = 2.0f;
    }
    return std::shared_ptr<const StrandSet>(std::move(strands));
}

std::vector<Port> OffsetOp::inputs() const { return {Port{"in", PortType::Strands, true, {}}}; }

// Offers parameters of several types and port settings for the connection tests. Only "amount",
// "shift" and "drop" are read when strands are computed.
std::vector<ParamSpec> OffsetOp::paramSpecs() const {
    return {ParamSpec("amount", 1.0),
            ParamSpec("level", 0LL),
            ParamSpec("flag", false),
            ParamSpec("shift", Vec3f{0.0f, 0.0f, 0.0f}),
            ParamSpec("steps", 1LL).notAnimatable(),
            ParamSpec("label", std::string()),
            ParamSpec("weight", 1.0, "How much (mappable)."),
            ParamSpec("ports", 1LL).noPort(),
            ParamSpec("drop", 0LL).notAnimatable()};
}

// Computes from the input's points, never from what out holds, so stale points from an earlier run
// do not matter and moving a strand twice gives the same result. With "amount" 1 and "shift" (0,
// 0, 2), the point (2, 1, 0) becomes (3, 1, 2).
void OffsetOp::moveStrand(const StrandSet& input, StrandSet& out, uint64_t strand) const {
    const float amount = static_cast<float>(params().getNumber("amount", 1.0));
    const Vec3f shift = params().getVec3("shift", Vec3f{});
    const Vec3f* from = input.strandPoints(strand);
    Vec3f* to = out.mutableStrandPoints(strand);
    for (uint64_t j = 0; j < input.strandPointCount(strand); ++j)
        to[j] = from[j] + Vec3f{amount, 0.0f, 0.0f} + shift;
}

PortValue OffsetOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    const auto input = inputs.empty() ? nullptr : sharedInput<StrandSet>(inputs[0]);
    // Without strands the result is an empty set, not an empty value.
    if (!input)
        return std::shared_ptr<const StrandSet>(std::make_shared<StrandSet>());
    const Vec3f shift = params().getVec3("shift", Vec3f{});
    // When nothing would move, the input value itself is returned and no set is copied. This comes
    // before "drop" is read, so no strands are dropped in that case.
    if (params().getNumber("amount", 1.0) == 0.0 && shift.x == 0.0f && shift.y == 0.0f &&
        shift.z == 0.0f)
        return inputs[0];
    auto out = std::make_shared<StrandSet>(*input);
    out->invalidateCaches();
    for (uint64_t i = 0; i < input->strandCount(); ++i)
        moveStrand(*input, *out, i);
    const auto drop = static_cast<uint64_t>(params().getInt("drop", 0));
    if (drop > 0) {
        std::vector<uint64_t> kept;
        // Keeps all but the last strands: of 4 with "drop" 1, strands 0, 1 and 2 stay. Adding drop
        // to i, instead of subtracting it from the count, avoids unsigned underflow when drop
        // exceeds the count and leaves an empty set.
        for (uint64_t i = 0; i + drop < out->strandCount(); ++i)
            kept.push_back(i);
        out = std::make_shared<StrandSet>(out->subset(kept));
    }
    return std::shared_ptr<const StrandSet>(std::move(out));
}

// Recomputes just the listed strands on top of the previous output, and counts the run only when
// it succeeds. After a run that dropped strands, the previous output has fewer than the input, so
// writablePrevious gives null and this declines.
bool OffsetOp::redo(const std::vector<PortValue>& inputs, IncrementalInput& record,
                    const std::vector<uint32_t>& strands, PortValue& output) {
    const auto input = inputs.empty() ? nullptr : sharedInput<StrandSet>(inputs[0]);
    if (!input)
        return false;
    std::shared_ptr<StrandSet> out = writablePrevious(record, input);
    if (!out)
        return false;
    // An index past the last strand is passed over.
    for (const uint32_t strand : strands)
        if (strand < input->strandCount())
            moveStrand(*input, *out, strand);
    output = std::shared_ptr<const StrandSet>(std::move(out));
    ++incrementalRuns;
    return true;
}

bool OffsetOp::evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                                   IncrementalInput& record, PortValue& output,
                                   StrandChanges& outputChanges) {
    // No result here means the changes of input 0 are not known strand by strand, so the whole
    // output has to be made again.
    const auto changed = incrementalChanges(record, 0);
    if (!changed || params().getNumber("amount", 1.0) == 0.0)
        return false;
    if (!redo(inputs, record, changed->strands, output))
        return false;
    // Each output strand depends only on the same strand of the input, so the changed input
    // strands are also the changed output strands.
    outputChanges = StrandChanges(changed->strands);
    return true;
}

std::vector<ParamSpec> FaultyOffsetOp::paramSpecs() const {
    std::vector<ParamSpec> specs = OffsetOp::paramSpecs();
    specs.push_back(ParamSpec("fault", 0LL));
    return specs;
}

// Works like the plain offset when "fault" is 0, while 1, 2 and 3 each make the reported changes
// disagree with the output in one way.
bool FaultyOffsetOp::evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                                         IncrementalInput& record, PortValue& output,
                                         StrandChanges& outputChanges) {
    const auto changed = incrementalChanges(record, 0);
    if (!changed)
        return false;
    const long long fault = params().getInt("fault", 0);
    // With fault 2 nothing is recomputed, yet the changed strands are still reported, so the
    // output keeps their old points.
    if (!redo(inputs, record, fault == 2 ? std::vector<uint32_t>{} : changed->strands, output))
        return false;
    std::vector<uint32_t> listed = changed->strands;
    // Fault 1 reports the neighbour below: strand 3 is listed as 2, and strand 0 wraps around to
    // the largest 32-bit value.
    if (fault == 1)
        for (uint32_t& strand : listed)
            strand -= 1;
    // Fault 3 adds an index equal to the strand count, one past the last valid strand.
    if (fault == 3)
        listed.push_back(static_cast<uint32_t>(sharedInput<StrandSet>(output)->strandCount()));
    outputChanges = StrandChanges(std::move(listed));
    return true;
}

std::vector<Port> DisplaceOp::inputs() const {
    return {Port{"in", PortType::Strands, false, {}},
            Port{"first", PortType::Value, true, ValueKind::integer}};
}

std::vector<ParamSpec> DisplaceOp::paramSpecs() const { return {ParamSpec("count", 1LL)}; }

// Gives -1, meaning that no strand is raised, when the second input is absent, empty or not an
// integer.
long long DisplaceOp::firstOf(const std::vector<PortValue>& inputs) const {
    const auto value = inputs.size() > 1 ? sharedInput<UniformValue>(inputs[1]) : nullptr;
    const long long* first = value ? std::get_if<long long>(&value->value) : nullptr;
    return first ? *first : -1;
}

PortValue DisplaceOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    const auto input = sharedInput<StrandSet>(inputs[0]);
    // Remembers where the raised strands begin, so that a later incremental run can put them back.
    lastFirst_ = firstOf(inputs);
    if (!input)
        return {};
    auto out = std::make_shared<StrandSet>(*input);
    out->invalidateCaches();
    const long long count = params().getInt("count", 1);
    // Raises strands from the first one on, cut off at the end of the set: first 2 and "count" 2
    // on 3 strands raise strand 2 only. A first of -1 ends the loop at once.
    for (long long i = std::max(lastFirst_, 0LL); lastFirst_ >= 0 && i < lastFirst_ + count &&
                                                  i < static_cast<long long>(out->strandCount());
         ++i) {
        Vec3f* points = out->mutableStrandPoints(static_cast<uint64_t>(i));
        for (uint64_t j = 0; j < out->strandPointCount(static_cast<uint64_t>(i)); ++j)
            points[j].y += 10.0f;
    }
    return std::shared_ptr<const StrandSet>(std::move(out));
}

bool DisplaceOp::evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                                     IncrementalInput& record, PortValue& output,
                                     StrandChanges& outputChanges) {
    const auto changed = incrementalChanges(record, 0);
    const auto input = sharedInput<StrandSet>(inputs[0]);
    if (!changed || !input)
        return false;
    const long long first = firstOf(inputs);
    const long long count = params().getInt("count", 1);
    std::vector<uint32_t> strands = changed->strands;
    // Both the strands raised last time and those to raise now need new points, besides the ones
    // the input changed. With "count" 1, going from 2 to 0 adds strands 2 and 0: the first goes
    // back to its input points and the second is raised.
    for (const long long start : {lastFirst_, first})
        for (long long i = start;
             start >= 0 && i < start + count && i < static_cast<long long>(input->strandCount());
             ++i)
            strands.push_back(static_cast<uint32_t>(i));
    // The two ranges and the changed strands can overlap; sorting brings duplicates together so
    // that each strand is redone and reported once.
    std::sort(strands.begin(), strands.end());
    strands.erase(std::unique(strands.begin(), strands.end()), strands.end());

    std::shared_ptr<StrandSet> out = writablePrevious(record, input);
    if (!out)
        return false;
    for (const uint32_t strand : strands) {
        const Vec3f* from = input->strandPoints(strand);
        Vec3f* to = out->mutableStrandPoints(strand);
        const bool raised = first >= 0 && strand >= first && strand < first + count;
        for (uint64_t j = 0; j < input->strandPointCount(strand); ++j)
            to[j] = from[j] + Vec3f{0.0f, raised ? 10.0f : 0.0f, 0.0f};
    }
    // Updated only now, because the loop above needed the old value and a declined run must leave
    // it in place.
    lastFirst_ = first;
    output = std::shared_ptr<const StrandSet>(std::move(out));
    outputChanges = StrandChanges(std::move(strands));
    ++incrementalRuns;
    return true;
}

// Takes over the remembered position when this operator replaces another of its type. Without it,
// an incremental run would not know which strands the earlier operator had raised.
void DisplaceOp::adoptState(const Operator& previous) {
    if (const auto* displace = dynamic_cast<const DisplaceOp*>(&previous))
        lastFirst_ = displace->lastFirst_;
}

std::vector<Port> SplitOp::inputs() const { return {Port{"in", PortType::Strands, false, {}}}; }

Port SplitOp::output() const { return Port{"out", PortType::Strands, false, {}}; }

std::vector<Port> SplitOp::outputs() const {
    return {output(), Port{"guides", PortType::Guides, false, {}}};
}

std::vector<ParamSpec> SplitOp::paramSpecs() const {
    return {ParamSpec("made", 2LL), ParamSpec("incrementalMade", 2LL)};
}

PortValue SplitOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    return inputs[0];
}

// Passes the input on as the first output and makes guides from it for the second; without strands
// the second stays empty. Resizing to count can then make the number of values differ from the two
// declared ports: 1 drops the guides, 3 adds an empty value.
std::vector<PortValue> SplitOp::made(const std::vector<PortValue>& inputs, long long count) const {
    std::vector<PortValue> outputs{inputs[0], PortValue{}};
    if (const auto strands = sharedInput<StrandSet>(inputs[0]))
        outputs[1] = guidesFromStrands(*strands, false);
    outputs.resize(static_cast<std::size_t>(count));
    return outputs;
}

std::vector<PortValue> SplitOp::evaluateAll(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    return made(inputs, params().getInt("made", 2));
}

// Builds the outputs anew from the inputs, ignores the record and never declines. The number of
// outputs has its own parameter here, so it can differ from that of a full run.
bool SplitOp::evaluateIncrementalAll(EvalContext&, const std::vector<PortValue>& inputs,
                                     IncrementalInput&, std::vector<PortValue>& outputs,
                                     std::vector<StrandChanges>& outputChanges) {
    ++incrementalRuns;
    outputs = made(inputs, params().getInt("incrementalMade", 2));
    // Each output gets a default StrandChanges, and there are as many of them as outputs, whatever
    // that number is.
    outputChanges.resize(outputs.size());
    return true;
}

std::vector<Port> PairOp::inputs() const {
    return {Port{"a", PortType::Strands, false, {}}, Port{"b", PortType::Strands, true, {}}};
}

// Only "a" reaches the result; "b" is a second input whose content makes no difference.
PortValue PairOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    return inputs[0];
}

std::vector<Port> CurvesShiftOp::inputs() const {
    return {Port{"in", PortType::Curves, false, {}}};
}

Port CurvesShiftOp::output() const { return Port{"out", PortType::Curves, false, {}}; }

// Moves every point by 1 in z. An input that holds no StrandSet gives an empty value.
PortValue CurvesShiftOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    const auto input = sharedInput<StrandSet>(inputs[0]);
    if (!input)
        return {};
    auto out = std::make_shared<StrandSet>(*input);
    out->invalidateCaches();
    for (Vec3f& point : out->points.mutate(out->arrayMutex))
        point.z += 1.0f;
    return std::shared_ptr<const StrandSet>(std::move(out));
}

Port GuidesOp::output() const { return Port{"out", PortType::Guides, false, {}}; }

PortValue GuidesOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    ++fullRuns;
    auto guides = std::make_shared<GuideSet>();
    for (uint64_t g = 0; g < 2; ++g) {
        const float x = static_cast<float>(g);
        // Makes guides 1 and 2, standing at x = 0 and x = 1, each with three points going up in y.
        guides->addGuide(g + 1, {Vec3f{x, 0.0f, 0.0f}, Vec3f{x, 1.0f, 0.0f}, Vec3f{x, 2.0f, 0.0f}});
    }
    return std::shared_ptr<const GuideSet>(std::move(guides));
}

Port MeshOp::output() const { return Port{"out", PortType::Mesh, false, {}}; }

// Gives no mesh data; the declared port type is what the connection checks look at.
PortValue MeshOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    ++fullRuns;
    return {};
}

Port FieldOp::output() const { return Port{"out", PortType::Field, false, {}}; }

std::vector<Port> FieldOp::inputs() const { return {Port{"in", PortType::Strands, true, {}}}; }

// The parameter "in" has the same name as the input port; the result depends on "value" alone.
std::vector<ParamSpec> FieldOp::paramSpecs() const {
    return {ParamSpec("value", 1.0), ParamSpec("in", 0.0)};
}

PortValue FieldOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    ++fullRuns;
    return constantField(static_cast<float>(params().getNumber("value", 1.0)));
}

// The kind of the port follows the "kind" parameter, so the same node type can be accepted or
// refused by a given input. The value made by evaluate does not depend on it.
Port ValueOp::output() const {
    return Port{"value", PortType::Value, false,
                valueKindFromName(params().getString("kind", "number"))};
}

std::vector<ParamSpec> ValueOp::paramSpecs() const {
    return {ParamSpec("value", 0.0), ParamSpec("integer", false), ParamSpec("none", false),
            ParamSpec("kind", std::string("number"))};
}

PortValue ValueOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    ++fullRuns;
    if (params().getBool("none", false))
        return {};
    const double value = params().getNumber("value", 0.0);
    ParamValue held = value;
    // llround rounds halves away from zero, so 2.5 is held as the integer 3.
    if (params().getBool("integer", false))
        held = static_cast<long long>(std::llround(value));
    return std::make_shared<const UniformValue>(UniformValue{held, false});
}

PortValue ScatterOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    ++fullRuns;
    // The result depends on the context and not on any input. Below 1 segment means 8, and more
    // than 256 is cut to 256; each strand gets one point more than that, so 0 gives 9 points, 12
    // gives 13 and 1000 gives 257.
    const int32_t segments = context.segments < 1 ? 8 : std::min(context.segments, 256);
    return std::shared_ptr<const StrandSet>(makeStrands(3, static_cast<uint64_t>(segments) + 1));
}

std::vector<Port> ResampleOp::inputs() const { return {Port{"in", PortType::Curves, true, {}}}; }

Port ResampleOp::output() const { return Port{"out", PortType::Curves, false, {}}; }

std::vector<ParamSpec> ResampleOp::paramSpecs() const { return {ParamSpec("segments", 0LL)}; }

// Hands its input on unchanged, whatever "segments" says, or gives an empty value when there are
// no inputs.
PortValue ResampleOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    return inputs.empty() ? PortValue{} : inputs[0];
}

std::vector<Port> VersionedOp::inputs() const { return {Port{"in", PortType::Strands, true, {}}}; }

std::vector<ParamSpec> VersionedOp::paramSpecs() const {
    return {ParamSpec("amount", 1.0), ParamSpec("added", 0LL)};
}

// Neither parameter affects the result, which is the input itself; front() needs inputs to have at
// least one entry.
PortValue VersionedOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    ++fullRuns;
    return inputs.front();
}

} // namespace velloran::graphtest
