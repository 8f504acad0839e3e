/*
 * Runs a compiled script over a set of strands, reading from the incoming set and writing to an
 * output set of the same size. Script::apply checks the request, prepares a ScriptRun on the
 * calling thread, then lets worker threads call runStrand. For a strand, registers are loaded with
 * the incoming values, the strand block runs once, and the point block runs from root to tip, with
 * results copied out after each. Preparation must come first: it creates the output arrays whose
 * raw pointers the workers share. A block that exceeds its step budget raises a shared stop flag,
 * which apply turns into an exception once the loop has ended.
 */
#include "expression/Script.h"

#include "expression/ExpressionError.h"
#include "expression/detail/ScriptImpl.h"
#include "expression/detail/expressionNames.h"
#include "expression/detail/fillElementInputs.h"
#include "expression/scriptGeometry.h"
#include "mesh/PointIndex.h"
#include "strands/HairColor.h"
#include "strands/LookChannels.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace velloran {

namespace {

using detail::ScriptChannelSlot;
using detail::ScriptProgram;

constexpr std::size_t strandGrain = 64;
const std::array<std::string, 3> colorNames = {"colorR", "colorG", "colorB"};

// Every group of the expression variables: a strand block may read any of them.
constexpr VariableReads everyVariable{true, true, true, true, true, true, true, true};

// A missing or too short channel reads as 0, the same value writableChannel gives a script channel
// it has to create.
float valueAt(const std::vector<float>* channel, std::uint64_t index) {
    return channel && index < channel->size() ? (*channel)[index] : 0.0f;
}

// NaN gives 0.
float atLeastZero(float x) { return x > 0.0f ? x : 0.0f; }
// NaN fails the first comparison and gives 0; 1.7 gives 1.
float unitClamped(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// A vector fills three registers in a row, so first + 2 must lie below the program's register
// count.
void storeVector(float* registers, std::uint16_t first, const Vec3f& v) {
    registers[first] = v.x;
    registers[first + 1] = v.y;
    registers[first + 2] = v.z;
}

Vec3f loadVector(const float* registers, std::uint16_t first) {
    return {registers[first], registers[first + 1], registers[first + 2]};
}

// The incoming colour of strand s at absolute point i.
struct ColorSource {
    // Once constructed, the three pointers are either all set and full size or all null, which is
    // why at() tests just the first. The same holds for strand.
    std::array<const std::vector<float>*, 3> point{};
    std::array<const std::vector<float>*, 3> strand{};
    // From melanin, when the strands carry neither colour channel set.
    std::vector<Vec3f> strandColors;
    Vec3f fallback;

    // A colour set counts only when its three channels exist with one value per element. A lone
    // colorR, say, is dropped as a whole rather than mixed with another source.
    explicit ColorSource(const StrandSet& in) : fallback(defaultHairColor()) {
        bool points = true;
        bool strands = true;
        for (std::size_t c = 0; c < 3; ++c) {
            point[c] = in.pointChannel(colorNames[c]);
            strand[c] = in.strandChannel(colorNames[c]);
            points = points && point[c] && point[c]->size() == in.pointCount();
            strands = strands && strand[c] && strand[c]->size() == in.strandCount();
        }
        if (!points)
            point = {};
        if (!strands)
            strand = {};
        // Hair colours are worked out only when nothing else can supply a colour, since they need
        // a pass over the strands.
        if (!points && !strands)
            strandColors = strandHairColors(in);
    }

    // Point colours win over strand colours, and those over the derived ones. The channel reads
    // are not bounds checked here: the constructor has compared the sizes, so s and i need only be
    // valid for the incoming strands.
    Vec3f at(std::uint64_t s, std::uint64_t i) const {
        if (point[0])
            return {(*point[0])[i], (*point[1])[i], (*point[2])[i]};
        if (strand[0])
            return {(*strand[0])[s], (*strand[1])[s], (*strand[2])[s]};
        return s < strandColors.size() ? strandColors[s] : fallback;
    }
};

// A written channel: its register, the incoming values of its kind and the output's.
struct ChannelTarget {
    std::uint16_t reg = 0;
    // Null when the incoming strands lack the channel; the register then starts at 0.
    const std::vector<float>* incoming = nullptr;
    float* out = nullptr;
};

// The guides' roots in a point index, with every guide's arc shares end to end.
struct GuideRoots {
    // A reference to the caller's vector, which must outlive this object.
    const std::vector<Guide>& guides;
    PointIndex roots;
    // One entry more than there are guides: guides of 3 and 5 points give 0, 3, 8, so guide g's
    // shares start at shareOffsets[g].
    std::vector<std::uint64_t> shareOffsets;
    std::vector<float> shares;

    // A guide without points still gets an entry, at the origin, so that an index found among the
    // roots is also the guide's index. Whoever looks one up must check that the guide has points.
    static std::vector<Vec3f> rootsOf(const std::vector<Guide>& guides) {
        std::vector<Vec3f> roots;
        roots.reserve(guides.size());
        for (const Guide& guide : guides)
            roots.push_back(guide.points.empty() ? Vec3f{} : guide.points.front());
        return roots;
    }

    explicit GuideRoots(const std::vector<Guide>& all) : guides(all), roots(rootsOf(all)) {
        shareOffsets.reserve(guides.size() + 1);
        shareOffsets.push_back(0);
        for (const Guide& guide : guides)
            shareOffsets.push_back(shareOffsets.back() + guide.points.size());
        shares.resize(shareOffsets.back());
        for (std::size_t g = 0; g < guides.size(); ++g)
            normalizedArcLengths(guides[g].points.data(), guides[g].points.size(),
                                 shares.data() + shareOffsets[g]);
    }
};

// Per worker thread, reused for every strand of every run.
struct ScriptScratch {
    // Cleared for each strand, whereas shares only ever grows and may hold an earlier strand's
    // values past the current point count.
    std::vector<float> registers;
    std::vector<std::uint8_t> written;
    std::vector<float> shares;
};

thread_local ScriptScratch scriptScratch;

// One Script::apply: what every strand reads and writes, prepared once.
class ScriptRun {
public:
    ScriptRun(const Script::Impl& impl, StrandSet& out, const StrandSet& in,
              const ScriptInputs& inputs);

    // May run on many threads at once for different strands. Output elements are written without a
    // lock, so one strand must not be run by two threads at the same time.
    void runStrand(std::uint64_t s) const;

    // The first overrun's message; empty when none.
    std::string overrun() const {
        std::lock_guard lock(mutex_);
        return message_;
    }

private:
    void reportBudgetOverrun(const char* block) const;

    const ScriptProgram& program_;
    const std::vector<ScriptParam>& params_;
    const StrandSet& in_;
    const ScriptInputs& inputs_;
    const ExpressionTables tables_;
    const bool writesWidth_;
    const bool writesColor_;
    // Stays null when the script does not write P; runStrand then leaves the output's points
    // alone.
    Vec3f* outPoints_ = nullptr;
    float* outWidths_ = nullptr;
    std::array<float*, 3> pointColors_{};
    std::array<float*, 3> strandColors_{};
    std::vector<ChannelTarget> strandTargets_;
    std::vector<ChannelTarget> pointTargets_;
    // Null unless there is one incoming width per point; widths then read as 1.
    const std::vector<float>* inWidths_ = nullptr;
    std::optional<ColorSource> colors_;
    // Both tables follow the order of the program's channel names, and a name has a non-null entry
    // in at most one of them.
    std::vector<const std::vector<float>*> strandTable_;
    std::vector<const std::vector<float>*> pointTable_;
    float longest_ = 0.0f;
    std::optional<GuideRoots> guides_;
    // Holds the ramp params alone, in param order: with params number, ramp, ramp the second ramp
    // has index 1. A ramp call's slot indexes this list.
    std::vector<const Ramp*> ramps_;
    // Params whose field varies along a strand: their registers and fields.
    std::vector<std::pair<std::uint16_t, const ScriptParamField*>> pointFields_;

    // Mutable, as are the mutex and message, because the const runStrand reports overruns from the
    // workers.
    mutable std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::string message_;
};

// Throws before anything is written when the run cannot be made.
void checkRun(const Script::Impl& impl, const StrandSet& out, const StrandSet& in,
              const ScriptInputs& inputs) {
    // The incoming offsets also index the output arrays, so the counts have to agree before a
    // strand is run.
    if (out.strandCount() != in.strandCount() || out.pointCount() != in.pointCount())
        throw ScriptError("the strands do not match", 0, 0);
    if (inputs.params.size() != impl.params.size())
        throw ScriptError("a value for every param is needed", 0, 0);
    // A written channel must keep the kind it came in with; otherwise the output could carry the
    // same name both per strand and per point.
    for (const ScriptChannelSlot& slot : impl.program.channelSlots) {
        if (!slot.written)
            continue;
        if (slot.pointBlock && in.strandChannel(slot.name))
            throw ScriptError("channel." + slot.name +
                                  " is a strand channel on the strands coming in: write it in "
                                  "the per strand block",
                              0, 0);
        if (!slot.pointBlock && in.pointChannel(slot.name))
            throw ScriptError("channel." + slot.name +
                                  " is a point channel on the strands coming in: write it in the "
                                  "per point block",
                              0, 0);
    }
}

// Out's per-point (or per-strand) channel of that name, made one value per element (filled with
// the default when it was not) and writable.
float* writableChannel(StrandSet& out, const std::string& name, bool perPoint, float fallback) {
    if (perPoint) {
        const std::vector<float>* existing = out.pointChannel(name);
        // An existing channel of the right size keeps its values, so strands left out of the run
        // through indices keep theirs.
        if (existing && existing->size() == out.pointCount())
            return out.mutablePointChannel(name)->data();
        return out.addPointChannel(name, fallback).data();
    }
    const std::vector<float>* existing = out.strandChannel(name);
    if (existing && existing->size() == out.strandCount())
        return out.mutableStrandChannel(name)->data();
    return out.addStrandChannel(name, fallback).data();
}

// Takes each output pointer up front, because making a channel or a private copy of an array
// changes the strand set itself and must not happen while workers are running. It also resolves
// the incoming channels by name once instead of per strand.
ScriptRun::ScriptRun(const Script::Impl& impl, StrandSet& out, const StrandSet& in,
                     const ScriptInputs& inputs)
    : program_(impl.program), params_(impl.params), in_(in), inputs_(inputs),
      tables_(impl.program.expressions.tables()),
      writesWidth_(impl.program.writesStrandWidth || impl.program.writesPointWidth),
      writesColor_(impl.program.writesStrandColor || impl.program.writesPointColor) {
    // The caches are dropped because the positions they may depend on are about to change.
    if (program_.writesP) {
        out.invalidateCaches();
        outPoints_ = out.points.mutate(out.arrayMutex).data();
    }
    if (writesWidth_) {
        // A private array of its own: the shared one is not copied only to be overwritten.
        if (out.widths.get().size() != out.pointCount())
            outWidths_ = out.widths.assignFilled(out.pointCount(), 1.0f);
        else
            outWidths_ = out.widths.mutate(out.arrayMutex).data();
    }
    // Both the point and the strand channels are made, whichever block writes the colour. New ones
    // start as the default hair colour, which is what strands left out of the run will show.
    if (writesColor_) {
        const Vec3f hair = defaultHairColor();
        const std::array<float, 3> defaults = {hair.x, hair.y, hair.z};
        for (std::size_t c = 0; c < 3; ++c) {
            pointColors_[c] = writableChannel(out, colorNames[c], true, defaults[c]);
            strandColors_[c] = writableChannel(out, colorNames[c], false, defaults[c]);
        }
    }
    for (const ScriptChannelSlot& slot : program_.channelSlots) {
        if (!slot.written)
            continue;
        ChannelTarget target{
            slot.reg, slot.pointBlock ? in.pointChannel(slot.name) : in.strandChannel(slot.name),
            writableChannel(out, slot.name, slot.pointBlock, 0.0f)};
        (slot.pointBlock ? pointTargets_ : strandTargets_).push_back(target);
    }
    if (in.widths.get().size() == in.pointCount())
        inWidths_ = &in.widths.get();
    colors_.emplace(in);
    for (const std::string& name : program_.expressions.channelNames) {
        // A strand channel hides a point channel of the same name; the point entry is then null.
        const std::vector<float>* strandChannel = in.strandChannel(name);
        strandTable_.push_back(strandChannel);
        pointTable_.push_back(strandChannel ? nullptr : in.pointChannel(name));
    }
    if (program_.readsLongest)
        longest_ = detail::longestStrandLength(in);
    if (program_.readsGuides && inputs.guides && !inputs.guides->empty())
        guides_.emplace(*inputs.guides);
    for (std::size_t j = 0; j < params_.size(); ++j) {
        const ScriptParamValue& value = inputs.params[j];
        // A null ramp is still pushed, so that later ramps keep their index. Fields of colour
        // params are not collected, as a colour is taken from the param's three values.
        if (params_[j].kind == ScriptParamRamp)
            ramps_.push_back(value.ramp);
        else if (value.field && value.field->perPoint() && params_[j].kind != ScriptParamColor)
            pointFields_.emplace_back(program_.paramSlots[j], value.field.get());
    }
}

// Keeps the first message only: exchange returns true for later callers. Strands not yet started
// return at once, while those under way go on to their end.
void ScriptRun::reportBudgetOverrun(const char* block) const {
    std::lock_guard lock(mutex_);
    if (!stop_.exchange(true))
        message_ = std::string("the per ") + block +
                   " block ran past its budget of 10000 steps for one " + block +
                   ": a loop runs too long";
}

void ScriptRun::runStrand(std::uint64_t s) const {
    // Relaxed order is enough, as the flag merely saves work; the message itself is read under the
    // mutex.
    if (stop_.load(std::memory_order_relaxed))
        return;
    const std::uint64_t first = in_.offsets.get()[s];
    const std::uint64_t n = in_.strandPointCount(s);
    // Guards the reads of points[0] and points[n - 1] below. Nothing is written for such a strand.
    if (n == 0)
        return;
    const Vec3f* points = in_.points.get().data() + first;
    ScriptScratch& scratch = scriptScratch;
    // Zeroing the registers and flags keeps a strand's result independent of which strands the
    // thread handled before.
    scratch.registers.assign(program_.registerCount, 0.0f);
    scratch.written.assign(program_.registerCount, 0);
    if (scratch.shares.size() < n)
        scratch.shares.resize(n);
    normalizedArcLengths(points, n, scratch.shares.data());
    float* r = scratch.registers.data();

    ScriptElement element;
    detail::fillStrandInputs(element.inputs, in_, s, inputs_.scalp, everyVariable,
                             static_cast<float>(program_.time), static_cast<float>(program_.frame),
                             longest_);
    element.inputs.strandChannels = &strandTable_;
    element.inputs.pointChannels = &pointTable_;
    element.registers = r;
    element.written = scratch.written.data();
    element.points = points;
    element.shares = scratch.shares.data();
    element.pointCount = n;
    // Picks the guide whose root is nearest the strand's first point. When none is usable the
    // guide fields keep their defaults, and guidePoint samples the strand itself if the guide
    // point count is 0.
    if (guides_) {
        const std::size_t nearest = guides_->roots.nearest(points[0]);
        if (nearest < guides_->guides.size() && !guides_->guides[nearest].points.empty()) {
            element.guidePoints = guides_->guides[nearest].points.data();
            element.guideShares = guides_->shares.data() + guides_->shareOffsets[nearest];
            element.guidePointCount = guides_->guides[nearest].points.size();
        }
    }
    element.scalp = inputs_.scalp;
    element.ramps = ramps_;

    storeVector(r, detail::registerRoot, points[0]);
    storeVector(r, detail::registerTip, points[n - 1]);
    r[detail::registerPointCount] = static_cast<float>(n);
    // A ramp has no value to load, a colour takes three registers and the other kinds one. A field
    // takes precedence over the plain value and is read here for the strand as a whole.
    for (std::size_t j = 0; j < params_.size(); ++j) {
        const ScriptParamValue& value = inputs_.params[j];
        const std::uint16_t slot = program_.paramSlots[j];
        if (params_[j].kind == ScriptParamRamp)
            continue;
        if (params_[j].kind == ScriptParamColor)
            storeVector(r, slot, {value.value[0], value.value[1], value.value[2]});
        else
            r[slot] = value.field ? value.field->atStrand(in_, s) : value.value[0];
    }
    for (const ChannelTarget& target : strandTargets_)
        r[target.reg] = valueAt(target.incoming, s);
    const auto widthAt = [&](std::uint64_t i) { return inWidths_ ? (*inWidths_)[i] : 1.0f; };
    // For the strand block, P, width, colour and tangent are those of the first point, and the
    // previous point is the first point too.
    storeVector(r, detail::registerP, points[0]);
    r[detail::registerWidth] = widthAt(first);
    storeVector(r, detail::registerColor, colors_->at(s, first));
    storeVector(r, detail::registerTangent, strandTangent(points, n, 0));
    storeVector(r, detail::registerPrevP, points[0]);

    // An overrun here returns before anything of this strand reaches the output.
    if (program_.hasStrandBlock &&
        !Script::run(program_.strandCode, tables_, element, scriptStepBudget)) {
        reportBudgetOverrun("strand");
        return;
    }
    // Taken before the point loop, because the point block sets flags in the same array. What
    // counts is whether the strand block stored a width or colour, even one equal to the incoming
    // value.
    const std::uint8_t* written = scratch.written.data();
    const bool widthSet = written[detail::registerWidth] != 0;
    // Storing one component is enough to make the colour apply to the whole strand; the other two
    // components then stay at the first point's incoming colour.
    const bool colorSet = written[detail::registerColor] || written[detail::registerColor + 1] ||
                          written[detail::registerColor + 2];
    const float strandWidth = r[detail::registerWidth];
    const Vec3f strandColor = loadVector(r, detail::registerColor);
    for (const ChannelTarget& target : strandTargets_)
        target.out[s] = r[target.reg];
    // Without a store by the strand block this is the first point's incoming colour, so the strand
    // channel is filled either way.
    if (writesColor_)
        for (std::size_t c = 0; c < 3; ++c)
            strandColors_[c][s] = unitClamped(r[detail::registerColor + c]);
    if (!program_.hasPointBlock && !writesWidth_ && !writesColor_)
        return;

    float* v = element.inputs.variables;
    Vec3f prev = points[0];
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t i = first + k;
        // A width or colour set by the strand block replaces the incoming one at each point;
        // otherwise the point's own value is used.
        const float w = widthSet ? strandWidth : widthAt(i);
        const Vec3f c = colorSet ? strandColor : colors_->at(s, i);
        // With no point block, the strand block's results, or the incoming values, are just spread
        // over the points.
        if (!program_.hasPointBlock) {
            if (outWidths_)
                outWidths_[i] = atLeastZero(w);
            if (writesColor_) {
                pointColors_[0][i] = unitClamped(c.x);
                pointColors_[1][i] = unitClamped(c.y);
                pointColors_[2][i] = unitClamped(c.z);
            }
            continue;
        }
        // These registers are reloaded for each point, so a change made at one point does not leak
        // into the next. Registers not reloaded in this loop keep what the strand block or the
        // previous point left in them.
        storeVector(r, detail::registerP, points[k]);
        r[detail::registerWidth] = w;
        storeVector(r, detail::registerColor, c);
        // Tangents come from the incoming points, even where the script has already moved earlier
        // ones.
        storeVector(r, detail::registerTangent, strandTangent(points, n, k));
        storeVector(r, detail::registerPrevP, prev);
        for (const ChannelTarget& target : pointTargets_)
            r[target.reg] = valueAt(target.incoming, i);
        // Replaces the strand-wide value loaded above; fields take k, the index within the strand,
        // not the absolute i.
        for (const auto& [slot, field] : pointFields_)
            r[slot] = field->atPoint(in_, s, k);
        v[detail::tVariable] = scratch.shares[k];
        // The point's share by index, not by length: point 1 of 5 gives 0.25. A single point gives
        // 0 instead of dividing by zero.
        v[detail::ptVariable] = n == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
        v[detail::pointPVariable] = points[k].x;
        v[detail::pointPVariable + 1] = points[k].y;
        v[detail::pointPVariable + 2] = points[k].z;
        v[detail::pointIndexVariable] = static_cast<float>(k);
        // The absolute index, whereas the script's own point index variable set above is k.
        element.inputs.pointIndex = i;
        // An overrun here leaves the strand half done: its strand channels and the points before k
        // are already in the output.
        if (!Script::run(program_.pointCode, tables_, element, scriptStepBudget)) {
            reportBudgetOverrun("point");
            return;
        }
        if (outPoints_) {
            outPoints_[i] = loadVector(r, detail::registerP);
            // The next point sees the position just written, so a script can build a strand step
            // by step from the root. If P is not written, prev follows the incoming points.
            prev = outPoints_[i];
        } else {
            prev = points[k];
        }
        if (outWidths_)
            outWidths_[i] = atLeastZero(r[detail::registerWidth]);
        if (writesColor_)
            for (std::size_t ch = 0; ch < 3; ++ch)
                pointColors_[ch][i] = unitClamped(r[detail::registerColor + ch]);
        for (const ChannelTarget& target : pointTargets_)
            target.out[i] = r[target.reg];
    }
}

} // namespace

// With indices, only the listed strands are run, and entries past the last strand are skipped.
// Without a compiled program the call does nothing. An overrun is thrown after the loop, on the
// calling thread, when the output may already be partly written.
void Script::apply(StrandSet& out, const StrandSet& in, const ScriptInputs& inputs,
                   const std::vector<std::uint32_t>* indices) const {
    if (!impl_)
        return;
    // Must precede the ScriptRun, whose constructor already changes the output.
    checkRun(*impl_, out, in, inputs);
    const ScriptRun run(*impl_, out, in, inputs);
    const std::uint64_t strands = in.strandCount();
    if (indices)
        parallelFor(
            0, indices->size(),
            [&](std::size_t k) {
                if ((*indices)[k] < strands)
                    run.runStrand((*indices)[k]);
            },
            strandGrain);
    else
        parallelFor(
            0, strands, [&](std::size_t s) { run.runStrand(s); }, strandGrain);
    if (std::string message = run.overrun(); !message.empty())
        throw ScriptError(message, 0, 0);
}

} // namespace velloran
