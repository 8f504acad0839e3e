/*
 * Compiles an expression's text once and evaluates it for strands, single points, all points of a
 * strand or scalp roots. The constructor has the parser fill program_, then derives from the code
 * which inputs it reads. bind resolves channel names against one StrandSet, and the eval methods
 * gather an ExpressionInputs and hand it to the interpreter through run or runVector.
 * evalStrandPoints instead works in runs of lanes, with a column for each point variable read. Two
 * thread-local caches keep the last strand's inputs and value, both matched by StrandKey.
 */
#include "expression/Expression.h"

#include "expression/ExpressionContext.h"
#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionError.h"
#include "expression/detail/ExpressionParser.h"
#include "expression/detail/eachLaneOf.h"
#include "expression/detail/expressionNames.h"
#include "expression/detail/fillElementInputs.h"
#include "expression/expressionHash.h"
#include "expression/interpret.h"
#include "expression/interpretLanes.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace velloran {

namespace {

// Shared by all threads, hence atomic: separate binds get separate serials, even when a new
// binding or StrandSet lands at the address of an old one.
std::atomic<std::uint64_t> lastBindingSerial{0};

// Everything a strand's inputs are computed from (a binding's serial is never 0).
struct StrandKey {
    // Point or channel values edited in place change none of these fields, so such an edit calls
    // for a new bind, and with it a new serial, before the next evaluation.
    const Expression* expression = nullptr;
    const StrandSet* strands = nullptr;
    const ScalpMesh* scalp = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t strand = 0;
    std::uint64_t count = 0;
    const Vec3f* firstPoint = nullptr;

    friend bool operator==(const StrandKey&, const StrandKey&) = default;
};

// The strand part of the last point evaluation on this thread.
struct PointCache {
    StrandKey key;
    ExpressionInputs inputs;
    // Grows to the longest strand seen on the thread.
    std::vector<float> shares;
};

// One per thread, so no lock is needed. Only the last strand is kept: going point by point along a
// strand hits, while hopping between strands or expressions refills it each time.
thread_local PointCache pointCache;

// The last strand value on this thread: a bound parameter asks a strand's value at every point.
struct StrandValueCache {
    StrandKey key;
    float value = 0.0f;
};

thread_local StrandValueCache strandValueCache;

StrandKey strandKey(const Expression& expression, const StrandSet& strands, std::uint64_t strand,
                    const ScalpMesh* scalp, const ChannelBinding& binding) {
    // A strand out of range gets count 0 and no points, so pointInputs returns before it indexes
    // firstPoint.
    const bool exists = strand < strands.strandCount();
    return {&expression,
            &strands,
            scalp,
            binding.serial,
            strand,
            exists ? strands.strandPointCount(strand) : 0,
            exists ? strands.strandPoints(strand) : nullptr};
}

// What lanes of code that reads point variables alone share.
const ExpressionInputs noStrandInputs{};

// Point variable pt, px, py, pz or pointIndex of a point of a strand of n points, as a point
// evaluation fills it.
float pointVariableOf(int variable, const Vec3f* points, std::uint64_t n, std::uint64_t point) {
    // t has no case here, since it needs the arc lengths of the whole strand; asking for it would
    // give the index. pt is the share by count: point 1 of 5 gives 1 / 4 = 0.25, and a lone point
    // gives 0 instead of 0 / 0.
    switch (variable) {
    case detail::ptVariable:
        return n < 2 ? 0.0f : static_cast<float>(point) / static_cast<float>(n - 1);
    case detail::pointPVariable:
        return points[point].x;
    case detail::pointPVariable + 1:
        return points[point].y;
    case detail::pointPVariable + 2:
        return points[point].z;
    default:
        return static_cast<float>(point);
    }
}

// Whether the instruction reads nothing of the element's inputs but its point variables: stack
// arithmetic, a point variable, or an inline builtin other than rand(seed), which reads the
// strand's rand.
bool readsPointsOnly(const Instruction& instruction) {
    // An opcode not listed counts as reading the strand. Keep that default for new ones: a wrong
    // true would make evalStrandPoints run the code on noStrandInputs, while a wrong false costs
    // only the fill.
    switch (instruction.op) {
    case Opcode::PushConstant:
    case Opcode::Negate:
    case Opcode::Infix:
    case Opcode::Select:
    case Opcode::NegateVector:
    case Opcode::InfixVector:
    case Opcode::SelectVector:
    case Opcode::Component:
    case Opcode::Splat:
        return true;
    // The range test relies on t, pt, the three parts of P and pointIndex having consecutive
    // indexes.
    case Opcode::PushVariable:
        return instruction.arg >= detail::tVariable &&
               instruction.arg <= detail::pointIndexVariable;
    case Opcode::Call:
        return instruction.arg <= detail::lastHotBuiltin &&
               instruction.arg != detail::seededRandBuiltin;
    default:
        return false;
    }
}

} // namespace

int variableIndex(std::string_view name) { return detail::expressionVariableIndex(name); }

Expression::Expression(std::string text, std::span<const ExpressionVariable> variables,
                       ExpressionKind wanted)
    : text_(std::move(text)) {
    // Time and frame are copied now, and strandInputs and rootInputs use the copies, so a later
    // change of the environment does not reach them.
    const ExpressionEnvironment* environment = currentExpressionEnvironment();
    if (environment) {
        time_ = environment->time;
        frame_ = environment->frame;
    }
    // The parser is given text_, as text has been moved from. It fills program_, which all the
    // steps below examine, so it has to come first.
    detail::ExpressionParser parser(text_, variables, environment, program_);
    isVector_ = parser.parseExpressionText() == detail::ValueType::Vector;
    if (wanted == ExpressionKind::Number && isVector_)
        throw ExpressionError("expression '" + text_ +
                              "' gives a vector; this takes a number (use .x, length(...) or "
                              "dot(...))");
    if (wanted == ExpressionKind::Vector && !isVector_)
        throw ExpressionError("expression '" + text_ +
                              "' gives a number; this takes a vector, e.g. [0, -1, 0] or "
                              "normalize(N)");
    reads_ = variableReadsOf(program_.code);
    reads_.maps = !program_.mapNames.empty();
    maxDepth_ = static_cast<std::uint64_t>(maxStackDepth(program_.code));
    // One bit per variable, so expressionVariableCount must not exceed 32. A variable with index 3
    // sets the value 8; indexes from the count upward get no bit.
    for (const Instruction& instruction : program_.code)
        if (instruction.op == Opcode::PushVariable && instruction.arg < expressionVariableCount)
            variablesRead_ |= std::uint32_t{1} << instruction.arg;
    readsPointsOnly_ = std::all_of(program_.code.begin(), program_.code.end(),
                                   [](const Instruction& i) { return readsPointsOnly(i); });
    // Checked at construction, so no finished Expression holds a program deeper than
    // maxStackFloats.
    if (maxDepth_ > static_cast<std::uint64_t>(maxStackFloats))
        throw ExpressionError("expression '" + text_ + "' is nested too deeply");
}

// The result belongs to this StrandSet: it holds pointers to the set's channel vectors and is
// usable only while they exist.
ChannelBinding Expression::bind(const StrandSet& strands) const {
    ChannelBinding binding;
    binding.strandChannels.reserve(program_.channelNames.size());
    binding.pointChannels.reserve(program_.channelNames.size());
    bool anyPointChannel = false;
    // Both lists get an entry for every name, null where nothing was found, so index i keeps
    // meaning channelNames[i]. A strand channel hides a point channel of the same name.
    for (const std::string& name : program_.channelNames) {
        const std::vector<float>* strandChannel = strands.strandChannel(name);
        const std::vector<float>* pointChannel =
            strandChannel ? nullptr : strands.pointChannel(name);
        binding.strandChannels.push_back(strandChannel);
        binding.pointChannels.push_back(pointChannel);
        anyPointChannel = anyPointChannel || pointChannel;
    }
    // The channel part depends on the set: a name found as a strand channel in one set may be a
    // point channel in another.
    binding.perPoint = reads_.pointVariables || anyPointChannel;
    binding.serial = lastBindingSerial.fetch_add(1) + 1;
    if (reads_.longest)
        binding.longest = detail::longestStrandLength(strands);
    return binding;
}

// The result points at the binding's two lists and must not outlive it, which is why callers keep
// a temporary binding in a named variable until the evaluation is done.
ExpressionInputs Expression::strandInputs(const StrandSet& strands, std::uint64_t strand,
                                          const ScalpMesh* scalp,
                                          const ChannelBinding& binding) const {
    ExpressionInputs inputs;
    detail::fillStrandInputs(inputs, strands, strand, scalp, reads_, static_cast<float>(time_),
                             static_cast<float>(frame_), binding.longest);
    inputs.strandChannels = &binding.strandChannels;
    inputs.pointChannels = &binding.pointChannels;
    return inputs;
}

ExpressionInputs Expression::pointInputs(const StrandSet& strands, std::uint64_t strand,
                                         std::uint64_t point, const ScalpMesh* scalp,
                                         const ChannelBinding& binding) const {
    const StrandKey key = strandKey(*this, strands, strand, scalp, binding);
    const std::uint64_t n = key.count;
    const Vec3f* firstPoint = key.firstPoint;
    PointCache& cache = pointCache;
    // Only a new key pays for the strand fill and the arc lengths. The lengths of all n points are
    // computed at once, so a loop over a strand stays linear instead of quadratic.
    if (cache.key != key) {
        cache.inputs = strandInputs(strands, strand, scalp, binding);
        if (reads_.pointVariables) {
            if (cache.shares.size() < n)
                cache.shares.resize(n);
            normalizedArcLengths(firstPoint, n, cache.shares.data());
        }
        cache.key = key;
    }
    // A copy, so that one point's values never end up in the cached strand part.
    ExpressionInputs inputs = cache.inputs;
    // The binding may have been copied since the cache was filled: point at this one.
    inputs.strandChannels = &binding.strandChannels;
    inputs.pointChannels = &binding.pointChannels;
    if (point >= n)
        return inputs;
    // The strand's pointIndex is that of its first point, while the variable below counts from the
    // strand's start: with a strand starting at 40, point 3 gives 43 here and 3 there.
    inputs.pointIndex += point;
    if (reads_.pointVariables) {
        float* v = inputs.variables;
        v[detail::tVariable] = cache.shares[point];
        v[detail::ptVariable] =
            n < 2 ? 0.0f : static_cast<float>(point) / static_cast<float>(n - 1);
        v[detail::pointPVariable] = firstPoint[point].x;
        v[detail::pointPVariable + 1] = firstPoint[point].y;
        v[detail::pointPVariable + 2] = firstPoint[point].z;
        v[detail::pointIndexVariable] = static_cast<float>(point);
    }
    return inputs;
}

ExpressionInputs Expression::rootInputs(const StrandRoot& root, const ScalpMesh* scalp) const {
    ExpressionInputs inputs;
    float* v = inputs.variables;
    detail::fillScalpInputs(v, root, scalp, {}, reads_.restPosition);
    const auto triangle = static_cast<std::uint64_t>(static_cast<std::int64_t>(root.face));
    // The exact bits of u and v are hashed with the face, so the same root gives the same number
    // on every call.
    v[detail::randVariable] =
        unitFloat(hashCombine(hashCombine(hashMix(triangle), bits(root.u)), bits(root.v)));
    v[detail::faceIdVariable] = static_cast<float>(root.face);
    if (reads_.time) {
        v[detail::frameVariable] = static_cast<float>(frame_);
        v[detail::timeVariable] = static_cast<float>(time_);
    }
    // Only the address is kept, so root must live until the evaluation ends.
    inputs.root = &root;
    return inputs;
}

// A vector expression asked for a number gives its x component.
float Expression::run(const ExpressionInputs& inputs) const {
    const ExpressionTables tables = program_.tables();
    if (isVector_) {
        Vec3f out;
        interpretVector(program_.code, inputs, tables, out);
        return finiteOrZero(out.x);
    }
    // Starts at 0, which remains the result if the interpreter writes nothing.
    float out = 0.0f;
    interpretNumber(program_.code, inputs, tables, out);
    return finiteOrZero(out);
}

Vec3f Expression::runVector(const ExpressionInputs& inputs) const {
    const ExpressionTables tables = program_.tables();
    if (isVector_) {
        Vec3f out;
        interpretVector(program_.code, inputs, tables, out);
        return {finiteOrZero(out.x), finiteOrZero(out.y), finiteOrZero(out.z)};
    }
    // A number expression fills all three components: 0.5 becomes (0.5, 0.5, 0.5).
    float out = 0.0f;
    interpretNumber(program_.code, inputs, tables, out);
    out = finiteOrZero(out);
    return {out, out, out};
}

float Expression::evalStrand(const StrandSet& strands, std::uint64_t strand, const ScalpMesh* scalp,
                             const ChannelBinding* binding) const {
    // Without a binding the value cache is passed by: the next bind takes a fresh serial, so a
    // stored value could never be found again.
    if (!binding) {
        const ChannelBinding temporary = bind(strands);
        return run(strandInputs(strands, strand, scalp, temporary));
    }
    const StrandKey key = strandKey(*this, strands, strand, scalp, *binding);
    StrandValueCache& cache = strandValueCache;
    if (cache.key == key)
        return cache.value;
    const float value = run(strandInputs(strands, strand, scalp, *binding));
    cache = {key, value};
    return value;
}

Vec3f Expression::evalStrandVector(const StrandSet& strands, std::uint64_t strand,
                                   const ScalpMesh* scalp, const ChannelBinding* binding) const {
    if (!binding) {
        const ChannelBinding temporary = bind(strands);
        return runVector(strandInputs(strands, strand, scalp, temporary));
    }
    return runVector(strandInputs(strands, strand, scalp, *binding));
}

float Expression::evalPoint(const StrandSet& strands, std::uint64_t strand, std::uint64_t point,
                            const ScalpMesh* scalp, const ChannelBinding* binding) const {
    if (!binding) {
        // The new serial makes pointInputs refill its cache, arc lengths included, for this one
        // point. A loop over points should bind once and pass the binding.
        const ChannelBinding temporary = bind(strands);
        return run(pointInputs(strands, strand, point, scalp, temporary));
    }
    return run(pointInputs(strands, strand, point, scalp, *binding));
}

Vec3f Expression::evalPointVector(const StrandSet& strands, std::uint64_t strand,
                                  std::uint64_t point, const ScalpMesh* scalp,
                                  const ChannelBinding* binding) const {
    if (!binding) {
        const ChannelBinding temporary = bind(strands);
        return runVector(pointInputs(strands, strand, point, scalp, temporary));
    }
    return runVector(pointInputs(strands, strand, point, scalp, *binding));
}

void Expression::runLanes(const ExpressionLanes& lanes, float* out) const {
    const ExpressionTables tables = program_.tables();
    if (isVector_) {
        Vec3f vectors[maxExpressionLanes];
        interpretVectorLanes(program_.code, lanes, tables, vectors);
        for (int i = 0; i < lanes.count; ++i)
            out[i] = finiteOrZero(vectors[i].x);
        return;
    }
    // A return below 1 counts as no result, and the lanes are set to 0 so that out is not left
    // unfilled.
    if (interpretNumberLanes(program_.code, lanes, tables, out) < 1)
        std::fill(out, out + lanes.count, 0.0f);
    detail::eachLaneOf(
        out, out, [](int) { return 0.0f; }, lanes.count,
        [](float value, float) { return finiteOrZero(value); });
}

void Expression::evalStrandPoints(const StrandSet& strands, std::uint64_t strand,
                                  const ScalpMesh* scalp, const ChannelBinding* binding,
                                  float* out) const {
    // Leaves out untouched. For a strand in range, out needs room for one float per point.
    if (strand >= strands.strandCount())
        return;
    if (!binding) {
        const ChannelBinding temporary = bind(strands);
        evalStrandPoints(strands, strand, scalp, &temporary, out);
        return;
    }
    const std::uint64_t n = strands.strandPointCount(strand);
    const Vec3f* points = strands.strandPoints(strand);
    // Every point variable the code reads comes from a column, so code reading nothing else
    // needs no strand inputs, which cost a fill and a clear of 176 bytes per strand.
    if (readsPointsOnly_) {
        runStrandPoints(points, n, nullptr, out);
        return;
    }
    ExpressionInputs shared = strandInputs(strands, strand, scalp, *binding);
    runStrandPoints(points, n, &shared, out);
}

// When shared is given, its pointIndex is moved along, so it must be the caller's own copy and not
// the cached inputs.
void Expression::runStrandPoints(const Vec3f* points, std::uint64_t n, ExpressionInputs* shared,
                                 float* out) const {
    const auto readsVariable = [this](int variable) { return (variablesRead_ >> variable) & 1u; };
    const std::uint64_t firstPoint = shared ? shared->pointIndex : 0;
    // Grows to the longest strand seen on the thread; short strands stay on the stack, clear of
    // the thread-local lookup.
    thread_local std::vector<float> longShares;
    float shortShares[maxExpressionLanes];
    float* shares = shortShares;
    // A share of the arc length needs the whole strand, so t is computed for all n points ahead of
    // the runs, unlike the other columns.
    if (readsVariable(detail::tVariable)) {
        if (n > maxExpressionLanes) {
            if (longShares.size() < n)
                longShares.resize(n);
            shares = longShares.data();
        }
        normalizedArcLengths(points, n, shares);
    }
    // The point variables the code reads, a run's worth each; the others keep the strand's.
    float columns[5][maxExpressionLanes];
    ExpressionLanes lanes;
    lanes.shared = shared ? shared : &noStrandInputs;
    // With L lanes to a run, a strand of 2L + 3 points takes three passes, of L, L and 3.
    for (std::uint64_t begin = 0; begin < n; begin += maxExpressionLanes) {
        lanes.count = static_cast<int>(std::min<std::uint64_t>(maxExpressionLanes, n - begin));
        // lanes.shared points at the same object, so this is how each run gets its first point's
        // index.
        if (shared)
            shared->pointIndex = firstPoint + begin;
        if (readsVariable(detail::tVariable))
            lanes.columns[detail::tVariable] = shares + begin;
        // Starts at 1 because t points straight into shares; the other five use columns[0] to
        // columns[4], overwritten in each pass once runLanes is done with them.
        for (int c = 1; c < 6; ++c) {
            const int variable = detail::tVariable + c;
            if (!readsVariable(variable))
                continue;
            float* column = columns[c - 1];
            lanes.columns[variable] = column;
            for (int i = 0; i < lanes.count; ++i)
                column[i] =
                    pointVariableOf(variable, points, n, begin + static_cast<std::uint64_t>(i));
        }
        runLanes(lanes, out + begin);
    }
}

float Expression::evalRoot(const StrandRoot& root, const ScalpMesh* scalp) const {
    return run(rootInputs(root, scalp));
}

Vec3f Expression::evalRootVector(const StrandRoot& root, const ScalpMesh* scalp) const {
    return runVector(rootInputs(root, scalp));
}

void Expression::strandVariables(const StrandSet& strands, std::uint64_t strand,
                                 const ScalpMesh* scalp, const ChannelBinding* binding,
                                 float* out) const {
    ExpressionInputs inputs;
    if (binding) {
        inputs = strandInputs(strands, strand, scalp, *binding);
    } else {
        // The channel pointers in inputs are good only inside this block; afterwards just the
        // variables, plain floats, are read.
        const ChannelBinding temporary = bind(strands);
        inputs = strandInputs(strands, strand, scalp, temporary);
    }
    std::copy(inputs.variables, inputs.variables + expressionVariableCount, out);
}

} // namespace velloran
