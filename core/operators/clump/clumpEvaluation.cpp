/*
 * Finds clump centres, assigns strands to them, shapes an axis per centre and pulls the strands
 * towards it. evaluateClump makes one ClumpRun per evaluation and takes the full path, or with a
 * change record the incremental one, which redoes just the strands the change reaches and returns
 * false when it can't rely on the rest. A run that pulls strands leaves a ClumpMemory in the
 * ClumpState, and later runs compare their centres, roots, parts and regions with it. Input and
 * centres are read first, because the later steps build on them.
 */
#include "operators/clump/clumpEvaluation.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/SubdividedSurface.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/clump/CenterShapes.h"
#include "operators/clump/ClumpCenterSet.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/ClumpMemory.h"
#include "operators/clump/ClumpSearch.h"
#include "operators/clump/PlanSettings.h"
#include "operators/clump/axisStrands.h"
#include "operators/clump/clumpRegions.h"
#include "operators/clump/copyNeighbourShapes.h"
#include "operators/clump/pickCenters.h"
#include "operators/clump/pullStrand.h"
#include "operators/clump/strandValues.h"
#include "operators/requireStrands.h"
#include "operators/stableStrandIds.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <optional>

namespace velloran {

namespace {

// With pick the centres are chosen among the input strands; inputPoints takes places from the
// second input and axes from the strands; inputCurves uses the second input's curves as the axes.
enum class CentersFrom { pick, inputPoints, inputCurves };

// A missing parameter means pick, but an unknown text throws instead of falling back to it.
CentersFrom centersFrom(const ParamSet& params) {
    const std::string text = params.getString("centersFrom", "pick");
    if (text == "pick")
        return CentersFrom::pick;
    if (text == "inputPoints")
        return CentersFrom::inputPoints;
    if (text == "inputCurves")
        return CentersFrom::inputCurves;
    throw GraphError("Clump: unknown centersFrom '" + text +
                     "' (pick, inputPoints or inputCurves)");
}

// Compares bit patterns, so a NaN equals itself, which == would deny; the root position of an
// empty strand holds one. Telling 0 from -0 costs no more than a needless recomputation. T must
// have no padding bytes. Empty vectors skip memcmp, since their data() may be null.
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The key of what decides the assignment besides the roots and anchors: the part lines with
// the centres' sides of them, and the regions.
uint64_t assignmentKey(const PartLines* parts, const std::vector<PartHit>& centerParts,
                       const float* regions, uint64_t regionHash,
                       const std::vector<float>& centerRegions) {
    // Stays 0 with neither parts nor regions, so two such runs match on this key and are told
    // apart by their anchors and roots.
    uint64_t k = 0;
    if (parts) {
        k = hashCombine(parts->contentKey, uint64_t{1});
        // A subdivided scalp places a centre's part position apart from its anchor.
        for (const PartHit& hit : centerParts)
            k = hashCombine(hashCombine(k, uint64_t{std::bit_cast<uint32_t>(hit.side)}),
                            uint64_t{std::bit_cast<uint32_t>(hit.line)});
    }
    if (regions) {
        k = hashCombine(hashCombine(k, regionHash), uint64_t{centerRegions.size()});
        for (const float region : centerRegions)
            k = hashCombine(k, region);
    }
    return k;
}

// One evaluation's values, built step by step; both paths share the steps up to the centres'
// regions.
class ClumpRun {
public:
    // Keeps references to the arguments, so a run must not outlive the call that made it. scalp_
    // is the shared handle beside the plain pointer from the context: the memory compares scalps
    // by that handle's identity.
    ClumpRun(const ParamSet& params, ClumpState& state, EvalContext& context,
             const std::vector<PortValue>& inputs)
        : params_(params), state_(state), context_(context), inputs_(inputs),
          surface_(context.scalp()), scalp_(sharedInput<ScalpMesh>(context.input("scalp"))) {}

    void full(PortValue& output);
    // On false, output, changes and the remembered evaluation are as they were before the call.
    bool incremental(const IncrementalInput& record, PortValue& output, StrandChanges& changes);
    bool sameKeyBlocks(const ClumpMemory& memory, const StrandRewrite& rewrite) const;

private:
    bool inputPoints() const { return from_ == CentersFrom::inputPoints; }
    void readCenters(const std::vector<uint64_t>* keyBlocks = nullptr);
    void readPull();
    bool buildCenters();
    void readParts();
    void readLaterParams();
    void computeRootPositions(std::vector<Vec3f>& roots) const;
    std::shared_ptr<const std::vector<Vec3f>> rootPositionsFor(const ClumpMemory& memory) const;
    Vec3f rootPosition(uint64_t i) const;
    PortValue passThrough() const;
    CenterShapes shapes() const;
    void pull(StrandSet& out, const std::vector<uint32_t>& assignment, const CenterShapes& shapes,
              const std::vector<uint32_t>* work) const;
    ClumpMemory memoryOf(const std::shared_ptr<const StrandSet>& output,
                         std::shared_ptr<const std::vector<uint32_t>> assignment,
                         std::shared_ptr<const std::vector<Vec3f>> roots,
                         const CenterShapes& shapes) const;
    SearchSetup searchSetup() const;

    const ParamSet& params_;
    ClumpState& state_;
    EvalContext& context_;
    const std::vector<PortValue>& inputs_;
    SubdividedSurface surface_;
    std::shared_ptr<const ScalpMesh> scalp_;

    // Set at the start of either path; nearly every other step reads it.
    std::shared_ptr<const StrandSet> input_;
    CentersFrom from_ = CentersFrom::pick;
    std::optional<ScalarField> weight_;
    // Stays empty when centres should come from the second input but none are connected; both
    // paths test for that before they go on.
    ClumpCenterSet centerSet_;

    std::optional<ScalarField> strength_;
    Ramp profile_;
    std::string clumpChannel_;
    PullSettings pull_;
    FlattenMode flatten_ = FlattenMode::surface;
    Vec3f flattenDirection_;

    ClumpCenters centers_;
    // True when the strands and the guides of all centres carry both "featherId" and "side"; one
    // centre without them turns it off.
    bool featherGrouping_ = false;
    RegionValues regions_;
    uint64_t regionHash_ = 0;
    CenterRegions centerRegions_;
    // The number of each centre for the clump channel; stays empty when no channel is written.
    std::vector<float> numbers_;
    std::shared_ptr<const PartLines> parts_;
    std::vector<PartHit> centerParts_;
    // Filled for inputPoints alone, with one entry per centre, kNoAxisStrand included.
    std::vector<uint32_t> axisStrands_;

    std::optional<ScalarField> volumize_;
    Ramp volumizeProfile_;
};

// With `keyBlocks`, the plan is looked up by those instead of hashing the strands again.
void ClumpRun::readCenters(const std::vector<uint64_t>* keyBlocks) {
    input_ = requireStrands(inputs_, 0, "Clump");
    from_ = centersFrom(params_);
    clumpChannel_ = params_.getString("clumpChannel", "clumpId");
    const PortValue none;
    // With no second input the reference binds to the local default value, so inputs_ is not
    // indexed past its end.
    const PortValue& connected = inputs_.size() > 1 ? inputs_[1] : none;
    const auto guides = sharedInput<GuideSet>(connected);
    const auto strands = sharedInput<StrandSet>(connected);
    if (from_ != CentersFrom::pick) {
        if (guides)
            centerSet_.guides = guides;
        else if (strands)
            centerSet_.guides = guidesFromStrands(*strands, true);
        else
            context_.warn("no clumps: connect centers (guides or strands) or set centersFrom to "
                          "pick; the strands pass through");
        // Leaves weight_ unset: a weight matters just for picking centres, so connected ones
        // return before it is read.
        return;
    }
    if (guides || strands)
        context_.warn("centers are connected but centersFrom is pick (it picks its own): set "
                      "centersFrom to inputPoints or inputCurves to clump by them");
    weight_.emplace(params_, "centerWeight", context_.scalp(), nullptr);
    weight_->validate(*input_);
    // Lends the state's plan cache to the picking, so a plan made by an earlier evaluation can be
    // found by its key.
    centerSet_ =
        pickCenters(*input_, PickRequest{params_, context_.scalp(), *weight_, context_.scale,
                                         state_.plans, state_.plansMade, keyBlocks});
}

// Reads input_ and from_, so it has to follow readCenters.
void ClumpRun::readPull() {
    strength_.emplace(params_, "strength", context_.scalp(), nullptr);
    strength_->validate(*input_);
    profile_ = params_.getRamp("profile", Ramp(1.0f));
    pull_.seed = static_cast<uint64_t>(params_.getInt("seed", 0));
    pull_.lockRadius = static_cast<float>(params_.getNumber("lockRadius", 0.0));
    pull_.repelRadius = static_cast<float>(params_.getNumber("repelRadius", 0.5));
    pull_.flatness = static_cast<float>(params_.getNumber("flatness", 0.0));
    // The flatten mode and direction are looked up just when flatness is above 0; otherwise their
    // defaults stay and a bad mode text goes unread.
    if (pull_.flatness > 0.0f) {
        const std::string flatten = params_.getString("flatten", "surface");
        flatten_ = flattenMode(flatten);
        if (flatten == "direction")
            flattenDirection_ = params_.getVec3("flattenDirection", Vec3f{});
    }
    pull_.extend = params_.getString("pastTip", "gather") == "extend";
    // Tests an unmapped strength alone, because a map can hold both signs and its constant says
    // too little.
    if (inputPoints() && !strength_->mapped && strength_->constant < 0.0f)
        context_.warn("parts the strands around the strands nearest its centers (centersFrom "
                      "inputPoints); inputCurves parts them around the center curves themselves "
                      "(whiskers, horns)");
}

// Steps shared by both paths from the centre lists to the part records; false when there are
// no usable centres.
bool ClumpRun::buildCenters() {
    centers_ = clumpCenters(centerSet_, inputPoints(), surface_);
    if (centers_.size() == 0)
        return false;
    // With inputPoints the axes don't exist yet: they come from strands that are known only after
    // the assignment, so the callers copy neighbour shapes themselves once axesFromStrands has
    // run.
    if (!inputPoints())
        copyNeighbourShapes(centers_.axes, centers_.anchors,
                            static_cast<float>(params_.getNumber("copyAmount", 0.0)),
                            params_.getInt("copyNeighbors", 1), nullptr);
    featherGrouping_ = input_->strandChannel("featherId") && input_->strandChannel("side");
    // The && chain can only clear the flag, so it ends true if the strands and all the guides have
    // both attributes.
    for (const Guide* guide : centers_.guides)
        featherGrouping_ = featherGrouping_ && guide->attributes.count("featherId") != 0 &&
                           guide->attributes.count("side") != 0;
    regions_ = regionValues(*input_, params_.getString("regionChannel", "region"), centerSet_.tubes,
                            featherGrouping_);
    regionHash_ = regionHash(regions_.values(), input_->strandCount());
    if (!clumpChannel_.empty()) {
        // The numbers derive from the guides' ids and not from their positions in the list.
        std::vector<uint64_t> ids(centers_.size());
        for (std::size_t c = 0; c < centers_.size(); ++c)
            ids[c] = centers_.guides[c]->id;
        numbers_ = stableStrandIds(ids);
    }
    readParts();
    return true;
}

// Needs centers_ filled. On either early return parts_ stays null, which leaves part lines out of
// the search and out of the assignment key.
void ClumpRun::readParts() {
    if (!params_.getBool("respectParts", true))
        return;
    parts_ = sharedInput<PartLines>(context_.input("parts"));
    if (!parts_)
        return;
    centerParts_.resize(centers_.size());
    for (std::size_t c = 0; c < centers_.size(); ++c) {
        // With a surface plan the place is evaluated from the guide's root and root point; without
        // one the anchor is used as it is.
        const Vec3f place =
            surface_.plan ? surface_.positionAt(centers_.guides[c]->root, centers_.rootPoints[c])
                          : centers_.anchors[c];
        centerParts_[c] = parts_->nearest(place, "");
    }
}

// Must run before pull(), which dereferences volumize_. The incremental path calls it earlier than
// the full one, since it has to ask whether volumize is strand-local before it reuses anything.
void ClumpRun::readLaterParams() {
    pull_.strengthRandom = static_cast<float>(params_.getNumber("strengthRandom", 0.0));
    pull_.lockRadiusRandom = static_cast<float>(params_.getNumber("lockRadiusRandom", 0.0));
    volumize_.emplace(params_, "volumize", context_.scalp(), nullptr);
    volumize_->validate(*input_);
    volumizeProfile_ = params_.getRamp("volumizeProfile", Ramp(1.0f));
}

// A strand without points has no root to place, so it gets a NaN x. Compare such positions by
// bytes: with == an unchanged empty strand would look moved on every run.
Vec3f ClumpRun::rootPosition(uint64_t i) const {
    if (input_->strandPointCount(i) == 0)
        return {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    return surface_.positionAt(input_->roots.get()[i], input_->strandPoints(i)[0]);
}

void ClumpRun::computeRootPositions(std::vector<Vec3f>& roots) const {
    detail::resizeFresh(roots, input_->strandCount());
    parallelFor(
        0, roots.size(), [&](std::size_t i) { roots[i] = rootPosition(i); }, 4096);
}

// The remembered positions when the memory read them from these very strands on this very
// scalp, both immutable values; else read anew (about 8 % of a cached run of a million strands).
std::shared_ptr<const std::vector<Vec3f>>
ClumpRun::rootPositionsFor(const ClumpMemory& memory) const {
    // An expired weak pointer locks to null, just like one that was never set. Without a scalp
    // now, onScalp therefore tells a memory made without one from a memory whose scalp has since
    // been destroyed.
    const bool sameScalp = scalp_ ? memory.scalp.lock() == scalp_ : !memory.onScalp;
    // Compares by identity: equal contents in another StrandSet count as different here, and
    // full() may still match the positions by bytes afterwards.
    if (memory.rootPositions && sameScalp && memory.input.lock() == input_)
        return memory.rootPositions;
    auto roots = std::make_shared<std::vector<Vec3f>>();
    computeRootPositions(*roots);
    return roots;
}

// Without a clump channel the input itself is shared, not copied. With one, a copy marks each
// strand -1, so later operators find the channel even though nothing was clumped.
PortValue ClumpRun::passThrough() const {
    if (clumpChannel_.empty())
        return strandsValue(input_);
    auto out = std::make_shared<StrandSet>(*input_);
    out->addStrandChannel(clumpChannel_, -1.0f);
    return strandsValue(std::move(out));
}

// The setup points into this run's fields, so a search built from it must not outlive the run, and
// the centres, regions and parts have to be in place before the call.
SearchSetup ClumpRun::searchSetup() const {
    SearchSetup setup{*input_, centers_};
    setup.featherGrouping = featherGrouping_;
    setup.regionValues = regions_.values();
    setup.centerRegions = &centerRegions_.regions;
    setup.parts = parts_.get();
    setup.centerParts = &centerParts_;
    return setup;
}

// Reads the axes as they are now, so call it after the last step that changes them. Frames are
// asked for when there is a lock radius or when flattening needs them.
CenterShapes ClumpRun::shapes() const {
    ShapeRequest request;
    request.scalp = context_.scalp();
    request.flat = pull_.flatness > 0.0f;
    request.frames = pull_.lockRadius > 0.0f || request.flat;
    request.flatten = flatten_;
    request.flattenDirection = flattenDirection_;
    request.seed = pull_.seed;
    return centerShapes(centers_, request);
}

// Pulls every strand, or the listed ones, of `out`: a copy of the input with private points
// and, when one is written, a private clump channel.
void ClumpRun::pull(StrandSet& out, const std::vector<uint32_t>& assignment,
                    const CenterShapes& shapes, const std::vector<uint32_t>* work) const {
    const uint64_t count = out.uniformPointCount();
    const ProfileTable profile(profile_, count);
    const ProfileTable volumizeProfile(volumizeProfile_, count);
    // Null when no channel is written. Otherwise the channel must already exist in `out`, which is
    // why both callers add or copy it first.
    float* channel =
        clumpChannel_.empty() ? nullptr : out.mutableStrandChannel(clumpChannel_)->data();
    // A constant volumize of 0 does nothing, so the pull gets a null field for it; a mapped one is
    // passed on whatever its constant is.
    const bool volumizes = volumize_->mapped || volumize_->constant != 0.0f;
    // The first strand's pull per point, which most strands share: baked, it takes the profile's
    // lookup and the clamp (12 % of a plain pull's instructions) off every point.
    const bool strandWise = !strength_->perPoint() && input_->strandCount() > 0;
    // The baked weights hold just for strands whose strength equals this one, so it is passed
    // along with them.
    const float weightStrength = strandWise ? strength_->atStrand(*input_, 0) : 0.0f;
    std::vector<float> weights(strandWise ? count : 0);
    // A strength of 0.8 at a profile value of 0.5 bakes to 0.4; 1.5 at a profile of 1 is cut to 1,
    // and a negative product becomes 0.
    for (uint64_t k = 0; k < weights.size(); ++k)
        weights[k] = std::clamp(weightStrength * profile.at(k, count), 0.0f, 1.0f);
    out.invalidateCaches();
    const ClumpPull pull{
        *input_,         out.points.mutate(out.arrayMutex).data(),
        channel,         assignment.data(),
        centers_,        shapes,
        numbers_,        *strength_,
        profile,         volumizes ? &*volumize_ : nullptr,
        volumizeProfile, context_.scalp(),
        pull_,           weights,
        weightStrength,
    };
    // A null list means every strand, while an empty one would pull none.
    if (work)
        parallelFor(
            0, work->size(), [&](std::size_t k) { pullStrand(pull, (*work)[k]); }, 128);
    else
        parallelFor(
            0, input_->strandCount(), [&](std::size_t i) { pullStrand(pull, i); }, 256);
}

// Call it last, when the axes, regions and axis strands are final. Output, input and scalp are
// later reached through lock(), so the memory doesn't keep them alive; the assignment and root
// positions are shared and stay usable after those are gone.
ClumpMemory ClumpRun::memoryOf(const std::shared_ptr<const StrandSet>& output,
                               std::shared_ptr<const std::vector<uint32_t>> assignment,
                               std::shared_ptr<const std::vector<Vec3f>> roots,
                               const CenterShapes& shapes) const {
    ClumpMemory memory;
    memory.output = output;
    memory.input = input_;
    memory.anchors = centers_.anchors;
    memory.axes = centers_.axes;
    memory.normals = shapes.normals;
    memory.assignment = std::move(assignment);
    memory.rootPositions = std::move(roots);
    memory.scalp = scalp_;
    memory.onScalp = scalp_ != nullptr;
    // Built from the same fields as the key that both paths test, so an unchanged setup gives an
    // equal key next time.
    memory.key = assignmentKey(parts_.get(), centerParts_, regions_.values(), regionHash_,
                               centerRegions_.regions);
    memory.guideIndices = centers_.guideIndices;
    // Recorded for a complete plan without tubes or feathers; in other cases the list stays empty.
    if (from_ == CentersFrom::pick && centerSet_.completePlan && !centerSet_.tubes &&
        !centerSet_.feathers)
        memory.completeCenters = centers_.strands;
    if (inputPoints())
        memory.axisStrands = axisStrands_;
    memory.centerIds.resize(centers_.size());
    for (std::size_t c = 0; c < centers_.size(); ++c)
        memory.centerIds[c] = centers_.guides[c]->id;
    memory.centerStrands = centers_.strands;
    memory.regionHash = regionHash_;
    memory.centerRegions = centerRegions_.regions;
    memory.regionsFromStrands = centerRegions_.fromStrands;
    memory.keyBlocks = centerSet_.keyBlocks;
    return memory;
}

void ClumpRun::full(PortValue& output) {
    input_ = requireStrands(inputs_, 0, "Clump");
    // Blocks remembered for this very input spare hashing its strands again; an empty list means
    // none are known, and null makes the plan lookup hash them.
    const std::vector<uint64_t> knownBlocks = state_.keyBlocksOf(input_);
    readCenters(knownBlocks.empty() ? nullptr : &knownBlocks);
    if (from_ == CentersFrom::pick && !readPlanSettings(params_).yieldsClumps())
        context_.warn("no clumps: set a count or size above 0 (or centersFrom inputPoints with "
                      "centers connected); the strands pass through");
    if (centerSet_.empty() || input_->strandCount() == 0) {
        output = passThrough();
        return;
    }
    readPull();
    if (!buildCenters()) {
        output = passThrough();
        return;
    }
    // A copy, so remember() at the end can replace the state's memory while this run still reads
    // the old one.
    const ClumpMemory memory = state_.memory();
    const std::shared_ptr<const std::vector<Vec3f>> roots = rootPositionsFor(memory);
    // Needs the root positions, and has to come before the key below, which folds in the centres'
    // regions.
    if (regions_.values())
        centerRegions_ = centerRegions(centers_, regions_.values(), *input_, *roots,
                                       params_.getString("regionChannel", "region"));
    const uint64_t key = assignmentKey(parts_.get(), centerParts_, regions_.values(), regionHash_,
                                       centerRegions_.regions);

    std::shared_ptr<const std::vector<uint32_t>> assignment;
    std::shared_ptr<const std::vector<Vec3f>> rootPositions = roots;
    // The assignment key covers parts and regions but no feather ids or sides, so a remembered
    // assignment can't be matched under feather grouping and is searched anew.
    if (!featherGrouping_) {
        if (memory.assignment && memory.rootPositions && memory.key == key &&
            sameBytes(memory.anchors, centers_.anchors) &&
            (memory.rootPositions == roots || sameBytes(*memory.rootPositions, *roots))) {
            assignment = memory.assignment;
            // Carries on the remembered array instead of an equal new one, so equal positions are
            // not held twice.
            rootPositions = memory.rootPositions;
        }
    }
    if (!assignment) {
        const ClumpSearch search(searchSetup());
        auto fresh = std::make_shared<std::vector<uint32_t>>(input_->strandCount());
        parallelFor(
            0, fresh->size(), [&](std::size_t i) { (*fresh)[i] = search.assign(i, (*roots)[i]); },
            1024);
        assignment = std::move(fresh);
    }
    // The axis strand of a centre is picked among the strands assigned to it, so this has to wait
    // for the assignment. Neighbour shapes are copied after that, from the finished axes.
    if (inputPoints()) {
        axisStrands_ =
            axisStrands(*input_, *rootPositions, *assignment, centers_, featherGrouping_);
        axesFromStrands(*input_, axisStrands_, centers_);
        copyNeighbourShapes(centers_.axes, centers_.anchors,
                            static_cast<float>(params_.getNumber("copyAmount", 0.0)),
                            params_.getInt("copyNeighbors", 1), &axisStrands_);
    }
    readLaterParams();

    const CenterShapes centerShapes = shapes();
    auto out = std::make_shared<StrandSet>(*input_);
    out->invalidateCaches();
    // Every point is written by the pull. A detached array is value-initialised on this thread,
    // page faults and all; fresh storage is faulted in on the pool.
    out->points.allocate(input_->pointCount());
    if (!clumpChannel_.empty())
        out->addStrandChannel(clumpChannel_, -1.0f);
    pull(*out, *assignment, centerShapes, nullptr);
    // Memory and output share one object. The next incremental run recognises its previous output
    // by that identity, so handing out a copy here would send it back to the full path.
    std::shared_ptr<const StrandSet> result = std::move(out);
    state_.remember(memoryOf(result, assignment, rootPositions, centerShapes));
    output = strandsValue(std::move(result));
}

// Whether the remembered key blocks still hold for the input: the memory is of the previous
// output, and every listed strand kept its id, point count, root, first point and preview
// (unlisted strands are unchanged, and the pull never moves a root).
bool ClumpRun::sameKeyBlocks(const ClumpMemory& memory, const StrandRewrite& rewrite) const {
    // Just the listed strands are compared, so the result rests on the memory and the record
    // meaning the same previous output, which the test below makes sure of.
    const StrandSet& previous = *rewrite.previous;
    if (memory.keyBlocks.empty() || memory.output.lock() != rewrite.previous)
        return false;
    const float* preview = previewValues(*input_);
    const float* previousPreview = previewValues(previous);
    const std::vector<uint32_t>& listed = rewrite.strands->strands;
    // The flag goes from true to false and never back, so tasks may write it in any order and
    // relaxed stores are enough.
    std::atomic<bool> same{true};
    // On the pool: a 1M-strand dab lists over 100k strands.
    parallelFor(
        0, listed.size(),
        [&](std::size_t k) {
            const uint32_t i = listed[k];
            // The order of the tests matters: equal counts are established first, so n > 0 proves
            // that both strands have a first point to compare.
            const uint64_t n = input_->strandPointCount(i);
            if (input_->ids.get()[i] != previous.ids.get()[i] ||
                n != previous.strandPointCount(i) ||
                std::memcmp(&input_->roots.get()[i], &previous.roots.get()[i],
                            sizeof(StrandRoot)) != 0 ||
                (n > 0 && std::memcmp(input_->strandPoints(i), previous.strandPoints(i),
                                      sizeof(Vec3f)) != 0) ||
                inPreview(preview, i) != inPreview(previousPreview, i))
                same.store(false, std::memory_order_relaxed);
        },
        1024);
    return same.load();
}

bool ClumpRun::incremental(const IncrementalInput& record, PortValue& output,
                           StrandChanges& changes) {
    input_ = requireStrands(inputs_, 0, "Clump");
    const std::optional<StrandRewrite> rewrite = strandRewrite(record, *input_);
    const ClumpMemory memory = state_.memory();
    // Passes the remembered blocks just when no listed strand changed anything they hash; null has
    // the strands hashed again.
    readCenters(rewrite && sameKeyBlocks(memory, *rewrite) ? &memory.keyBlocks : nullptr);
    const bool barbs = input_->strandChannel("featherId") && input_->strandChannel("side");
    // Each of these cases can let one edited strand change the centres or the grouping of others,
    // which the list of changed strands would not show.
    if (!rewrite || barbs || centerSet_.tubes ||
        (from_ == CentersFrom::pick && (!centerSet_.cachedPlan || !centerSet_.completePlan)))
        return false;
    if (input_->strandCount() == 0 || centerSet_.empty())
        return false;
    readPull();
    if (!buildCenters())
        return false;
    readLaterParams();
    const uint64_t count = input_->strandCount();
    // The remembered assignment can be used just if it belongs to the previous output, covers as
    // many strands and refers to the same anchors. Strength and volumize must be strand-local too,
    // or an edit to one strand could change the pull on a strand that isn't listed.
    if (memory.output.lock() != rewrite->previous || !memory.assignment ||
        memory.assignment->size() != count || !sameBytes(memory.anchors, centers_.anchors) ||
        featherGrouping_ || !strength_->isStrandLocal() || !volumize_->isStrandLocal() ||
        memory.regionHash != regionHash_ ||
        (regions_.values() && memory.centerRegions.size() != centers_.size()))
        return false;
    // Takes over the remembered regions instead of deriving them again: the region hash was just
    // found equal, and regions read from strands are given up below if a root moved.
    centerRegions_.regions = memory.centerRegions;
    centerRegions_.fromStrands = memory.regionsFromStrands;
    if (memory.key != assignmentKey(parts_.get(), centerParts_, regions_.values(), regionHash_,
                                    centerRegions_.regions))
        return false;
    // The remembered choice of axis strands is kept, but the axes are rebuilt from their present
    // points, so an edited axis strand shows up below as a moved axis. An index out of range or a
    // strand with fewer than two points can't shape an axis and ends the attempt.
    if (inputPoints()) {
        if (memory.axisStrands.size() != centers_.size())
            return false;
        for (const uint32_t strand : memory.axisStrands)
            if (strand != kNoAxisStrand &&
                (strand >= count || input_->strandPointCount(strand) < 2))
                return false;
        axisStrands_ = memory.axisStrands;
        axesFromStrands(*input_, axisStrands_, centers_);
        copyNeighbourShapes(centers_.axes, centers_.anchors,
                            static_cast<float>(params_.getNumber("copyAmount", 0.0)),
                            params_.getInt("copyNeighbors", 1), &axisStrands_);
    }
    // The loop over the axes below indexes both lists by centre, so their sizes must agree.
    if (memory.axes.size() != centers_.size())
        return false;

    // Which strands to redo: the listed ones, and all of a clump whose axis moved.
    const std::vector<uint32_t>& listed = rewrite->strands->strands;
    const float* preview = previewValues(*input_);
    const float* previousPreview = previewValues(*rewrite->previous);
    // Bytes and not vector<bool>, whose packed bits would make tasks marking neighbouring strands
    // race.
    std::vector<uint8_t> marked(count, 0);
    for (const uint32_t i : listed) {
        // A strand entering or leaving the preview may change an axis or a region.
        if (inPreview(preview, i) != inPreview(previousPreview, i))
            return false;
        marked[i] = 1;
    }
    std::vector<uint8_t> movedCenter(centers_.size(), 0);
    bool anyMoved = false;
    for (std::size_t c = 0; c < centers_.size(); ++c)
        if (std::memcmp(memory.axes[c].data(), centers_.axes[c].data(), sizeof(ClumpAxis)) != 0) {
            movedCenter[c] = 1;
            anyMoved = true;
        }
    // If the axis of centre 3 moved, all strands remembered at centre 3 are marked, listed or not.
    // kNoClump is tested first because it is no index into movedCenter.
    const std::vector<uint32_t>& remembered = *memory.assignment;
    if (anyMoved)
        parallelFor(
            0, count,
            [&](std::size_t i) {
                if (remembered[i] != kNoClump && movedCenter[remembered[i]])
                    marked[i] = 1;
            },
            4096);
    // Collected from the marks, so the list is ascending and holds a strand once even if it was
    // both listed and in a moved clump.
    std::vector<uint32_t> work;
    for (uint32_t i = 0; i < count; ++i)
        if (marked[i])
            work.push_back(i);
    // Nothing to redo: the previous output is handed on with an empty change list, and the memory
    // is left alone because it already describes that output.
    if (work.empty()) {
        output = strandsValue(rewrite->previous);
        changes = StrandChanges(std::vector<uint32_t>{});
        return true;
    }

    std::shared_ptr<const std::vector<Vec3f>> roots = memory.rootPositions;
    // Null when there are no remembered positions or their number differs; they then can't show
    // which roots moved.
    const std::vector<Vec3f>* rememberedRoots =
        roots && roots->size() == count ? roots.get() : nullptr;
    // Strokes keep the roots: the pool finds which listed strands moved theirs, if any.
    std::atomic<bool> rootsMoved{false};
    if (rememberedRoots != nullptr)
        parallelFor(
            0, listed.size(),
            [&](std::size_t k) {
                const uint32_t i = listed[k];
                const Vec3f root = rootPosition(i);
                if (std::memcmp(&root, &(*roots)[i], sizeof(Vec3f)) != 0)
                    rootsMoved.store(true, std::memory_order_relaxed);
            },
            256);
    // The serial pass runs just when the parallel test found a move, so the usual edit copies no
    // positions.
    if (rememberedRoots != nullptr && rootsMoved.load()) {
        std::shared_ptr<std::vector<Vec3f>> updated;
        for (const uint32_t i : listed) {
            const Vec3f root = rootPosition(i);
            if (std::memcmp(&root, &(*roots)[i], sizeof(Vec3f)) == 0)
                continue;
            // A moved root can change which strand lies nearest a centre, or the region a centre
            // takes from strands, and that reaches beyond the listed strands.
            if (inputPoints() || centerRegions_.fromStrands)
                return false;
            // Copied at the first moved root: the remembered array is shared and must stay as it
            // was, also for the comparison in asRemembered.
            if (!updated)
                updated = std::make_shared<std::vector<Vec3f>>(*roots);
            (*updated)[i] = root;
        }
        if (updated)
            roots = std::move(updated);
    } else if (rememberedRoots == nullptr) {
        // Without earlier positions there is no telling whether the remembered axis strands are
        // still the nearest ones.
        if (inputPoints())
            return false;
        auto all = std::make_shared<std::vector<Vec3f>>();
        computeRootPositions(*all);
        roots = std::move(all);
    }

    // The search reads the root, whether the strand has points, and what the checks above
    // found unchanged (centres, parts, regions): a strand with both as remembered joins its
    // remembered centre without searching again.
    const StrandSet& previous = *rewrite->previous;
    // Always false without remembered positions, so every strand in the work list is then searched
    // again.
    const auto asRemembered = [&](uint32_t i) {
        return rememberedRoots != nullptr &&
               std::memcmp(&(*roots)[i], &(*rememberedRoots)[i], sizeof(Vec3f)) == 0 &&
               (input_->strandPointCount(i) == 0) == (previous.strandPointCount(i) == 0);
    };
    // Starts as a copy, so strands outside the work list keep their centre; tasks then write just
    // the entries of their own strands.
    auto assignment = std::make_shared<std::vector<uint32_t>>(remembered);
    {
        const ClumpSearch search(searchSetup());
        parallelFor(
            0, work.size(),
            [&](std::size_t k) {
                const uint32_t i = work[k];
                if (!asRemembered(i))
                    (*assignment)[i] = search.assign(i, (*roots)[i]);
            },
            128);
    }
    // A strand that changes centre may have shaped the axis of the old one or be the nearest for
    // the new one, so the remembered axis strands no longer hold.
    if (inputPoints())
        for (const uint32_t i : work)
            if ((*assignment)[i] != remembered[i])
                return false;
    // Strands outside the work list take their channel value from the previous output, so it must
    // have that channel at full length.
    if (!clumpChannel_.empty()) {
        const std::vector<float>* previousChannel = rewrite->previous->strandChannel(clumpChannel_);
        if (!previousChannel || previousChannel->size() != count)
            return false;
    }

    const CenterShapes centerShapes = shapes();
    auto out = std::make_shared<StrandSet>(*input_);
    // The pull writes every point of each strand it works on: a copy leaves them out.
    takeOrCopyPoints(*out, rewrite->previous, record, &work);
    // Has to come before the pull, which works on the listed strands alone; copied afterwards, the
    // old values would overwrite the new ones.
    if (!clumpChannel_.empty())
        out->copyStrandChannelFrom(clumpChannel_, *rewrite->previous);
    pull(*out, *assignment, centerShapes, &work);
    std::shared_ptr<const StrandSet> result = std::move(out);
    // The assignment and positions are moved away here, and the work list just below, so this must
    // stay after the pull that reads them.
    state_.remember(memoryOf(result, std::move(assignment), std::move(roots), centerShapes));
    // Reports every strand that was redone, including those in clumps whose axis moved, not just
    // the ones the input listed.
    changes = StrandChanges(std::move(work));
    output = strandsValue(std::move(result));
    return true;
}

} // namespace

// Without a record the full path runs and the result is true; with one, outputChanges must not be
// null, and false means that the incremental path produced no output.
bool evaluateClump(const ParamSet& params, ClumpState& state, EvalContext& context,
                   const std::vector<PortValue>& inputs, const IncrementalInput* record,
                   PortValue& output, StrandChanges* outputChanges) {
    ClumpRun run(params, state, context, inputs);
    if (!record) {
        run.full(output);
        return true;
    }
    return run.incremental(*record, output, *outputChanges);
}

} // namespace velloran
