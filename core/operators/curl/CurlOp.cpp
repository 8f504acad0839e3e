/*
 * Curls strands either as a full run over the whole input or, given a change record, by redoing
 * just the affected strands in the previous output. Both settle the clumps first, then make plans,
 * list the points each strand needs and write them. An incremental run returns false when it
 * cannot keep the layout or the clumps; a full run that finds strands needing more points lays out
 * a new set. The clumps are remembered with the output they curled, under a mutex, and two atomic
 * values carry findings to the status note.
 */
#include "operators/curl/CurlOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/ProfileTable.h"
#include "operators/copyStrandPoints.h"
#include "operators/curl/CurlClumps.h"
#include "operators/curl/CurlJob.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/curlPointRefs.h"
#include "operators/curl/rebuildCurledStrands.h"
#include "operators/curl/writeCurlPoints.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/RampTable.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"
#include "strands/writeSubsetBack.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace velloran {

namespace {

bool allWidthsOne(const StrandSet& strands) {
    const std::vector<float>& widths = strands.widths.get();
    return !widths.empty() &&
           std::all_of(widths.begin(), widths.end(), [](float w) { return w == 1.0f; });
}

// The point count strand i ends with: its own, or the length of its list when it needs more.
uint64_t neededCount(const CurlJob& job, uint64_t i, CurlScratch& scratch) {
    const uint64_t n = job.strands.strandPointCount(i);
    if (n < 2)
        return n;
    // curlPlanFor leaves the strand's centre line in lines[0], which the point list is then made
    // from. The list's size is read after the call that fills it.
    const CurlPlan& plan = curlPlanFor(job, i, scratch);
    return curlPointRefs(job, i, plan, scratch.lines[0], scratch.refs) ? scratch.refs.size() : n;
}

// One scratch for each thread, shared by its tasks in turn: plans and centre lines taken from it
// hold until the next curlPlansFor on that thread.
CurlScratch& threadScratch() {
    thread_local CurlScratch scratch;
    return scratch;
}

// Curls the changed strands once each, as a full run would, straight into `out`, which holds
// the previous points at the input's offsets, so that the count check and the writing share
// the plan and the point list. False, with `out` partly written, as soon as a strand would not
// keep its previous point count or that count is not the input's: its previous points then lie
// elsewhere than the input's offsets say, and only a full run can lay the output out.
bool curlChangedInPlace(const CurlJob& job, const std::vector<uint32_t>& changed,
                        const StrandSet& previous, StrandSet& out) {
    std::atomic<bool> declined{false};
    // Both comparisons matter: a strand of 10 input points that had and again needs 14 matches the
    // previous output, yet its points do not fit the input's offsets.
    const auto keepsPlace = [&](uint64_t i, uint64_t count) {
        if (count == previous.strandPointCount(i) && count == job.strands.strandPointCount(i))
            return true;
        declined.store(true, std::memory_order_relaxed);
        return false;
    };
    // In batches, so that curlPlansFor carries the frames of several strands in step.
    parallelFor(
        0, (changed.size() + curlBatchSize - 1) / curlBatchSize,
        [&](std::size_t block) {
            // Once one strand has declined, out is thrown away, so the remaining blocks skip their
            // work.
            if (declined.load(std::memory_order_relaxed))
                return;
            const std::size_t first = block * curlBatchSize;
            const std::size_t end = std::min(first + curlBatchSize, changed.size());
            uint64_t strands[curlBatchSize] = {};
            std::size_t batch = 0;
            for (std::size_t k = first; k < end; ++k) {
                const uint64_t i = changed[k];
                const uint64_t n = job.strands.strandPointCount(i);
                // Strands of fewer than two points stay out of the batch, as curlPlansFor takes
                // only longer ones, and are copied as they are.
                if (n >= 2)
                    strands[batch++] = i;
                else if (keepsPlace(i, n))
                    copyStrandPoints(out, job.strands, i);
            }
            CurlScratch& scratch = threadScratch();
            const CurlPlan* plans[curlBatchSize];
            curlPlansFor(job, strands, batch, scratch, plans);
            for (std::size_t b = 0; b < batch; ++b) {
                const uint64_t i = strands[b];
                // The returned flag is not needed here, since keepsPlace judges by the list's
                // length. A list of another length must not be written: it could run over the next
                // strand's points.
                curlPointRefs(job, i, *plans[b], scratch.lines[b], scratch.refs);
                if (keepsPlace(i, scratch.refs.size()))
                    writeCurlPoints(job, i, *plans[b], scratch.lines[b], scratch.refs,
                                    out.mutableStrandPoints(i));
            }
        },
        64 / curlBatchSize);
    return !declined.load();
}

// Where an incremental run starts from: the input's list record, its strands once each,
// ascending, and a previous output of the input's strand count holding at least its points
// (more where strands gained points).
struct CurlRewrite {
    std::shared_ptr<const StrandChanges> changes;
    std::shared_ptr<const StrandChanges> strands;
    std::shared_ptr<const StrandSet> previous;
};

std::optional<CurlRewrite> curlRewrite(const IncrementalInput& record, const StrandSet& input) {
    CurlRewrite rewrite;
    rewrite.changes = incrementalChanges(record, 0);
    rewrite.previous = sharedInput<StrandSet>(record.previous);
    if (!rewrite.changes || !rewrite.previous ||
        rewrite.previous->strandCount() != input.strandCount() ||
        rewrite.previous->points.get().size() < input.points.get().size())
        return std::nullopt;
    rewrite.strands = sortedUniqueChanges(rewrite.changes);
    const std::vector<uint32_t>& listed = rewrite.strands->strands;
    // The list is ascending, so its last entry bounds the others. curlChangedInPlace and
    // refreshCurlClumps index by these numbers without checking.
    if (!listed.empty() && listed.back() >= input.strandCount())
        return std::nullopt;
    return rewrite;
}

} // namespace

std::string CurlOp::typeName() const { return "Curl"; }

std::vector<Port> CurlOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port CurlOp::output() const { return Port{"out", PortType::Curves}; }

// Without a record this is a full run and returns true; false comes back only for a record it
// cannot follow. outputChanges is written only with a record, and must then not be null.
bool CurlOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                 const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Curl");
    const ScalpMesh* scalp = context.scalp();
    ScalarField radius(params(), "radius", scalp, nullptr);
    radius.validate(*input);
    const CurlSettings settings = readCurlSettings(params());
    // Stored ahead of the early returns, so the status note fits the current input even when an
    // incremental run declines.
    coilWidthsUnset_.store(settings.shape == CurlShape::coil && allWidthsOne(*input),
                           std::memory_order_relaxed);

    const std::string channel =
        settings.clumpCoherence ? params().getString("clumpChannel", "") : std::string();
    std::optional<CurlRewrite> rewrite;
    // A copy, so its shared pointers keep the clumps alive for this run even if another run
    // replaces the memory meanwhile.
    ClumpMemory kept = settings.clumpCoherence ? clumpMemory() : ClumpMemory{};
    if (kept.channel != channel)
        kept = ClumpMemory{};
    if (record) {
        rewrite = curlRewrite(*record, *input);
        // A radius that is not strand-local may change on strands the record does not list, so
        // redoing the listed ones would not be enough.
        if (!rewrite || !radius.isStrandLocal())
            return false;
        // The clumps are only known for the output they curled.
        if (settings.clumpCoherence && (!kept.clumps || kept.output.lock() != rewrite->previous))
            return false;
        // With no strand changed the previous output is handed on as it stands, and the clump
        // memory stays tied to it.
        if (rewrite->strands->strands.empty()) {
            output = strandsValue(rewrite->previous);
            *outputChanges = *rewrite->changes;
            return true;
        }
    }

    Ramp profile = params().getRamp("profile", Ramp(1.0f));
    profile.sortKeys();
    const ProfileTable profileTable(profile, *input);
    const RampTable profileRamp(profile);
    // Widths that are not one for each point cannot be indexed by radiusAt, so a coil then gets a
    // null pointer and takes coilWidths alone as its radius.
    const bool widthsPerPoint = input->widths.get().size() == input->points.get().size();
    // The job only refers to settings, radius and the tables, so it must not outlive this call.
    // Its clumps are filled in below, before any plan is made.
    CurlJob job{*input,
                settings,
                radius,
                radius.perPoint(),
                profileRamp,
                profileTable,
                settings.shape == CurlShape::coil && widthsPerPoint ? input->widths.get().data()
                                                                    : nullptr,
                nullptr,
                scalp};
    std::shared_ptr<const CurlClumps> clumps;
    // With clumps, the strands of the clumps a changed strand shapes are redone too.
    std::vector<uint32_t> redone;
    if (settings.clumpCoherence) {
        // A full run over strands that keep their clumps (a drag upstream) skips the grouping.
        std::optional<CurlClumps> found;
        // The incremental path also fills redone. For a full run, an empty regroup means the kept
        // groups no longer fit the strands, and the grouping starts over.
        if (rewrite)
            found =
                refreshCurlClumps(job, channel, *kept.clumps, rewrite->strands->strands, redone);
        else if (kept.clumps)
            found = regroupCurlClumps(job, channel, *kept.clumps);
        if (!found && !rewrite)
            found = findCurlClumps(job, channel);
        // Reached only with a record: a full run has grouped from scratch by now.
        if (!found)
            return false;
        clumps = std::make_shared<const CurlClumps>(std::move(*found));
        job.clumps = clumps.get();
    }
    // Ties the clumps to the output they shaped, which the next incremental run compares with its
    // previous output. Without clump coherence the memory is emptied.
    const auto remember = [&](const std::shared_ptr<const StrandSet>& out) {
        rememberClumps(clumps ? ClumpMemory{out, clumps, channel} : ClumpMemory{});
    };

    if (rewrite) {
        const std::vector<uint32_t>& changed = clumps ? redone : rewrite->strands->strands;
        const StrandSet& previous = *rewrite->previous;
        std::shared_ptr<StrandSet> out;
        // Equal totals mean the previous points may lie at the input's offsets, so the strands can
        // be written in place; curlChangedInPlace still checks each changed strand's count.
        if (previous.points.get().size() == input->points.get().size()) {
            // Offsets, roots and channels come from the input; only the points of the unchanged
            // strands come from the previous output.
            out = std::make_shared<StrandSet>(*input);
            // Each changed strand is written whole: a copy leaves them out.
            takeOrCopyPoints(*out, rewrite->previous, *record, &changed);
            // Declining after taking the previous points over leaves the previous output
            // without points: the graph then knows nothing of what changed, as it must not.
            if (!curlChangedInPlace(job, changed, previous, *out))
                return false;
        } else {
            // The previous output has more points than the input, so its own offsets rule. The
            // counts are settled before that output is copied or taken over: a strand going from
            // 14 to 16 points would shift the ones after it, so the run declines.
            std::vector<uint64_t> counts(changed.size());
            std::atomic<bool> countChanged{false};
            parallelFor(
                0, changed.size(),
                [&](std::size_t k) {
                    counts[k] = neededCount(job, changed[k], threadScratch());
                    if (counts[k] != previous.strandPointCount(changed[k]))
                        countChanged.store(true, std::memory_order_relaxed);
                },
                64);
            if (countChanged.load())
                return false;
            out = writableCopy(rewrite->previous, *record);
            writeSubsetBack(*out, rebuildCurledStrands(job, counts, &changed), changed);
        }
        // redone includes the listed strands, so equal sizes mean equal lists and the input's own
        // record can be passed on.
        if (clumps && changed.size() != rewrite->strands->strands.size())
            *outputChanges = StrandChanges(changed);
        else
            *outputChanges = *rewrite->changes;
        // Comes before the move below, which empties out.
        remember(out);
        output = strandsValue(std::move(out));
        return true;
    }

    const uint64_t count = input->strandCount();
    std::vector<uint64_t> newCounts(count);
    auto work = std::make_shared<StrandSet>(*input);
    // Done once before the tasks start, so that they do not all find caches to drop and points to
    // detach while writing.
    work->invalidateCaches();
    work->detachPoints();
    std::atomic<bool> rebuild{false};
    parallelFor(
        0, (count + curlBatchSize - 1) / curlBatchSize,
        [&](std::size_t block) {
            CurlScratch& scratch = threadScratch();
            uint64_t curled[curlBatchSize];
            std::size_t batch = 0;
            const uint64_t first = block * curlBatchSize;
            for (uint64_t i = first; i < std::min<uint64_t>(first + curlBatchSize, count); ++i) {
                newCounts[i] = input->strandPointCount(i);
                if (newCounts[i] < 2)
                    copyStrandPoints(*work, *input, i);
                else
                    curled[batch++] = i;
            }
            const CurlPlan* plans[curlBatchSize];
            curlPlansFor(job, curled, batch, scratch, plans);
            for (std::size_t b = 0; b < batch; ++b) {
                const uint64_t i = curled[b];
                // A strand that needs another point list does not fit work's layout, so it is only
                // counted here and written by rebuildCurledStrands.
                if (curlPointRefs(job, i, *plans[b], scratch.lines[b], scratch.refs)) {
                    newCounts[i] = scratch.refs.size();
                    rebuild.exchange(true);
                } else if (!rebuild.load(std::memory_order_relaxed)) {
                    // Skipped once a strand has asked for a rebuild, because work is then dropped;
                    // the counts are still gathered for every strand.
                    writeCurlPoints(job, i, *plans[b], scratch.lines[b], scratch.refs,
                                    work->mutableStrandPoints(i));
                }
            }
        },
        64 / curlBatchSize);
    uint64_t added = 0;
    for (uint64_t i = 0; i < count; ++i)
        added += newCounts[i] != input->strandPointCount(i) ? 1 : 0;
    // Only full runs set this. An incremental run succeeds only when the changed strands keep
    // their counts, so the number still holds after it.
    addedPointStrands_.store(added, std::memory_order_relaxed);
    std::shared_ptr<const StrandSet> out;
    if (rebuild.load()) {
        // Frees the copied points before the second set is laid out, so the two are not held
        // together.
        work.reset();
        out = std::make_shared<const StrandSet>(rebuildCurledStrands(job, newCounts));
    } else {
        out = std::move(work);
    }
    remember(out);
    output = strandsValue(std::move(out));
    return true;
}

// Returns a copy, so the lock is held only for the copying and the caller reads without it.
CurlOp::ClumpMemory CurlOp::clumpMemory() const {
    const std::lock_guard<std::mutex> lock(clumpMemoryMutex_);
    return clumpMemory_;
}

void CurlOp::rememberClumps(ClumpMemory memory) {
    const std::lock_guard<std::mutex> lock(clumpMemoryMutex_);
    clumpMemory_ = std::move(memory);
}

// Takes over another Curl's remembered clumps, so an incremental run can follow on its output;
// clumps this operator already has are kept. Another operator type or itself is ignored.
void CurlOp::adoptState(const Operator& previous) {
    const auto* other = dynamic_cast<const CurlOp*>(&previous);
    if (!other || other == this)
        return;
    // Copied under the other's lock before this one's is taken: the two are never held together,
    // so two operators adopting from each other cannot deadlock.
    ClumpMemory adopted = other->clumpMemory();
    const std::lock_guard<std::mutex> lock(clumpMemoryMutex_);
    if (!clumpMemory_.clumps)
        clumpMemory_ = std::move(adopted);
}

// Reports what the runs stored in the two atomics. When both notes apply they are joined by a
// semicolon, and the wording follows the count: 1 strand has, 3 strands have.
std::string CurlOp::statusNote(const EvalContext&) const {
    std::string note;
    if (coilWidthsUnset_.load(std::memory_order_relaxed))
        note = "coil reads the strands' widths, and these have none set (1 everywhere): put a "
               "Width node before it";
    const uint64_t added = addedPointStrands_.load(std::memory_order_relaxed);
    if (added > 0) {
        if (!note.empty())
            note += "; ";
        // Added points change the point count, which the GPU preview cannot follow here.
        note += std::to_string(added) + (added == 1 ? " strand has" : " strands have") +
                " too few points a turn for the tolerance, so Curl added points to " +
                (added == 1 ? "it" : "them") +
                " and the GPU preview leaves this node out: give the strands more points before "
                "Curl (more Resample segments)";
    }
    return note;
}

// run reads "radius", "profile" and "clumpChannel" back by these names, so renaming one here needs
// the same change there.
std::vector<ParamSpec> CurlOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    Ramp easedIn;
    easedIn.keys = {{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 1.0f}};
    return {
        withUnit(ParamSpec("radius", 0.5,
                           "Curl radius, scene units (mappable, per point); a coil's is "
                           "coilWidths")
                     .softRange(0.0, 2.0)
                     .showWhen("shape", {"helix", "wave", "zigzag"}),
                 "length"),
        withUnit(ParamSpec("frequency", 0.4, "Turns per unit of length").softRange(0.0, 2.0),
                 "perLength"),
        ParamSpec("frequencyProfile", Ramp(1.0f),
                  "Frequency along the length, root to tip, a share of frequency (the "
                  "tightest): curls loosening or tightening toward the tip"),
        withUnit(ParamSpec("randomness", 0.3, "Per-strand variation of radius and frequency, 0-1")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("spacingRandom", 0.0,
                           "Smooth random variation of the spacing along each strand (each "
                           "clump's with coherence clump), 0-1: the frequency varies by up to "
                           "this share every turn or two")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("profile", easedIn,
                  "Radius along the length, root to tip (eased in from 0 at the root over the "
                  "first quarter turn)"),
        withChoices(ParamSpec("shape", std::string("helix"),
                              "helix: around the strand; wave: a planar sine; zigzag: sharp "
                              "planar kinks (kinky hair); coil: a tight helix coilWidths strand "
                              "widths across (coily hair)"),
                    {"helix", "wave", "zigzag", "coil"}),
        ParamSpec("coilWidths", 3.0,
                  "Coil: its radius in strand widths at each point (the widths the strands "
                  "carry: put a Width node before it)")
            .softRange(0.0, 10.0)
            .showWhen("shape", {"coil"}),
        withUnit(ParamSpec("phase", 0.0, "Where along a turn every curl starts, in turns (0-1)")
                     .softRange(0.0, 1.0),
                 "turns"),
        withUnit(ParamSpec("phaseRandom", 1.0,
                           "How much of a turn each strand's (or clump's) start varies at "
                           "random, 0-1")
                     .range(0.0, 1.0),
                 "fraction"),
        withChoices(ParamSpec("coherence", std::string("strand"),
                              "strand: each strand curls on its own; clump: the strands of a "
                              "clump curl together around its middle, with one phase, frequency "
                              "and plane (ringlets; after a Clump)"),
                    {"strand", "clump"}),
        ParamSpec("clumpChannel", std::string("clumpId"),
                  "Coherence clump: the channel naming each strand's clump (Clump writes "
                  "clumpId)")
            .advanced()
            .showWhen("coherence", {"clump"})
            .readsChannel(false),
        ParamSpec("weight", 0.0,
                  "How much each part of a curl stretches under the hair hanging below it, 0 "
                  "or more: its turns spread apart where more turns hang below them along "
                  "weightDirection (loose at the root, tight at the tip; long ringlets more "
                  "than short curls, hair lying across it or pointing up barely), each turn "
                  "keeping its length, so the radius narrows (an overstretched curl goes "
                  "straight). 0: none; 1: 10 turns hanging straight below a point double its "
                  "spacing")
            .range(0.0, 10.0)
            .softRange(0.0, 2.0),
        ParamSpec("weightDirection", Vec3f{0.0f, -1.0f, 0.0f},
                  "The way the weight pulls (world space): curls stretch where the strands hang "
                  "along it")
            .worldDirection(),
        withUnit(ParamSpec("tolerance", 0.5,
                           "How far a straight segment may stray from the round curl, a share of "
                           "its radius: where the points coming in are too few a turn for it, "
                           "Curl adds points (0.5: 3 a turn, so no curl aliases into another; "
                           "0.3: 4; 0.1: 7; 0.03: 13; a zigzag gets its kinks). 0: only the "
                           "points coming in. Points added take the GPU preview off this node: "
                           "more Resample segments keep it")
                     .range(0.0, 1.0)
                     .softRange(0.0, 0.5)
                     .advanced()
                     .notAnimatable(),
                 "fraction"),
        ParamSpec("maxSegments", 256LL,
                  "The most segments a strand may have with the points Curl adds")
            .range(1.0, 4096.0)
            .softRange(16.0, 1024.0)
            .advanced()
            .notAnimatable(),
        ParamSpec("seed", 0LL, "Random seed").advanced().notAnimatable(),
    };
}

// run takes the scalp from the context for the root normals and the radius field.
std::vector<std::string> CurlOp::graphInputsRead() const { return {"scalp"}; }

std::string CurlOp::role() const { return "look"; }

// The name matches typeName, and each call of the factory gives an operator with an empty clump
// memory.
void registerCurlOperator(OperatorRegistry& registry) {
    registry.add(
        "Curl",
        OperatorInfo{"look", "Helical curls around each strand.", "coil wave helix kinky afro", {}},
        [] { return std::make_unique<CurlOp>(); });
}

} // namespace velloran
