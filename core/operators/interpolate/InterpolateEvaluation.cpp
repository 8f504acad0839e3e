/*
 * Reshapes the incoming strands after the guides, either in a full run over each strand or in an
 * update of just the strands a guide edit affects. Both paths carry one InterpolateRun through the
 * same steps: read the inputs, prepare guide rows, channels and settings, find or build the
 * binding, copy the strand set, shape it in parallel blocks and store the memo. The memo of one
 * run is what the next compares itself with. storeRun moves parts out of the run, so it has to
 * come after shaping and channel writing.
 */
#include "operators/interpolate/InterpolateOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/ParamSet.h"
#include "graph/StrandChanges.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceGraph.h"
#include "mesh/scalpPieces.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/GuideChannels.h"
#include "operators/interpolate/GuideRows.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "operators/interpolate/RegionMap.h"
#include "operators/interpolate/RegionSource.h"
#include "operators/interpolate/RegionSplit.h"
#include "operators/interpolate/ScalpClearance.h"
#include "operators/interpolate/ShapingScratch.h"
#include "operators/interpolate/TubeFill.h"
#include "operators/interpolate/assignTubes.h"
#include "operators/interpolate/buildBinding.h"
#include "operators/interpolate/changedStrands.h"
#include "operators/interpolate/guideRowLength.h"
#include "operators/interpolate/interpolateBindingKey.h"
#include "operators/interpolate/passThrough.h"
#include "operators/interpolate/regionMapHash.h"
#include "operators/interpolate/sameBinding.h"
#include "operators/interpolate/sampleRootColours.h"
#include "operators/interpolate/shapeInterpolatedStrand.h"
#include "operators/interpolate/strandRootPositions.h"
#include "operators/interpolate/writeRegionChannel.h"
#include "operators/interpolate/writeTubeChannels.h"
#include "operators/matchingStrands.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

// Smaller blocks while keeping clearance: its march varies widely in cost from strand to strand.
constexpr std::size_t shapingBlock = 256;
constexpr std::size_t clearanceBlock = 32;

// The result points into the set's own guides, so the set has to outlive it. Guides with fewer
// than two points are left out, as prepareGuideRows requires at least two.
std::vector<const Guide*> usableGuidesOf(const GuideSet& guides) {
    std::vector<const Guide*> usable;
    for (const Guide& guide : guides.guides)
        if (guide.points.size() > 1)
            usable.push_back(&guide);
    return usable;
}

// The scalp the strands are bound over: the whole mesh a piece was cut from, and only when it
// has triangles.
std::shared_ptr<const ScalpMesh> connectedScalp(const std::vector<PortValue>& inputs) {
    if (inputs.size() < 3)
        return {};
    std::shared_ptr<const ScalpMesh> scalp = wholeScalpOf(sharedInput<ScalpMesh>(inputs[2]));
    if (!scalp || scalp->triangles().empty())
        return {};
    return scalp;
}

// The paint under the roots: the cached one while the strands and the map are the same.
bool cachedRegionSourceFits(const InterpolateOp::Memo& memo,
                            const std::shared_ptr<const StrandSet>& strands,
                            const std::string& name, uint64_t mapHash) {
    // Compares identity, not content: a cached input that has been released locks to null and so
    // differs from the strands, which readInputs has required to be present.
    const RegionSource* cached = memo.regionSource.get();
    return cached != nullptr && memo.lastInput.lock() == strands && cached->name == name &&
           cached->mapHash == mapHash;
}

constexpr const char* noGuidesMessage =
    "no guides: place some with the guide tools; the strands keep their incoming shape";

// One evaluation's inputs read and checked, and what every strand's shaping reads.
struct InterpolateRun {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const GuideSet> guideSet;
    std::string take;
    std::shared_ptr<const ScalpMesh> scalp;
    std::string regionName;
    std::shared_ptr<const RegionMap> regionMap;
    // Points into guideSet. A guide's position in this list is the index by which rows, channels,
    // guideLocations and the binding refer to it.
    std::vector<const Guide*> usable;
    GuideRows rows;
    GuideChannels channels;
    std::shared_ptr<const PartLines> parts;
    InterpolateBindSettings settings;
    std::vector<StrandRoot> guideLocations;
    std::shared_ptr<const RegionSource> regionSource;
    std::shared_ptr<const RegionSplit> regionSplit;
    uint64_t bindingKey = 0;
    std::shared_ptr<const Binding> binding;
    Ramp falloff{1.0f};
    ScalpClearance clearance;
    std::unique_ptr<TubeFill> tubes;
};

// Reads the inputs and the parameters every run needs (throwing on a missing strands input or
// an unknown take) and finds the usable guides.
void readInputs(const Operator& op, EvalContext& context, const std::vector<PortValue>& inputs,
                InterpolateRun& run) {
    run.strands = requireStrands(inputs, 0, "Interpolate");
    run.guideSet = inputs.size() > 1 ? sharedInput<GuideSet>(inputs[1]) : nullptr;
    // Without guides the take is not examined and usable stays empty, which makes evaluate pass
    // the strands through and evaluateIncremental return false.
    if (!run.guideSet || run.guideSet->guides.empty())
        return;
    run.take = op.params().getString("take", "shape");
    if (run.take != "shape" && run.take != "length")
        throw GraphError("Interpolate: take must be shape or length");
    run.scalp = connectedScalp(inputs);
    run.regionName = op.params().getString("regionMap", {});
    if (!run.regionName.empty())
        run.regionMap = std::make_shared<const RegionMap>(context, run.regionName, run.scalp);
    run.usable = usableGuidesOf(*run.guideSet);
}

// Guide rows, guide channels and the bind settings.
void prepareGuides(const Operator& op, EvalContext& context, InterpolateRun& run) {
    const std::size_t rowLength = guideRowLength(*run.strands);
    run.rows = prepareGuideRows(run.usable, rowLength, op.params().getBool("smoothGuides", true),
                                run.scalp.get());
    run.channels = guideChannels(run.guideSet->guides, run.usable, rowLength);
    if (op.params().getBool("respectParts", true))
        run.parts = sharedInput<PartLines>(context.input("parts"));
    run.settings = interpolateBindSettings(op.params(), run.usable.size(), run.parts.get(),
                                           run.scalp != nullptr);
    run.guideLocations.resize(run.usable.size());
    for (std::size_t g = 0; g < run.usable.size(); ++g)
        run.guideLocations[g] = run.usable[g]->root;
    run.falloff = op.params().getRamp("falloff", Ramp(1.0f));
    if (run.scalp && run.take == "shape" && op.params().getBool("keepClearance", true))
        run.clearance = buildClearance(run.scalp);
}

bool fillTubesActive(const Operator& op, const InterpolateRun& run) {
    return op.params().getBool("fillTubes", false) && run.take == "shape";
}

// The binding kept for these guide roots, or one built now (seeded by a kept binding of the same
// roots and settings) and kept. `rootPoints` is computed here when null.
void bindRoots(InterpolateOp& op, InterpolateRun& run, const RootPoints* rootPoints,
               const Binding* cachedBinding) {
    // A guide edit that leaves the roots in place gives the same rootKey, so a kept binding can be
    // reused as it is. When a root moves, bindingKey still matches, and a kept binding with that
    // key can come back in previous as the seed.
    const uint64_t rootKey = guideRootKey(run.bindingKey, run.rows.roots);
    std::shared_ptr<const Binding> previous;
    run.binding = op.findBinding(rootKey, run.bindingKey, previous);
    if (run.binding)
        return;
    BindingInputs bind;
    // The update passes no root points: it shares the arrays of the cached binding when the strand
    // count fits, which saves working out the root positions again. Root points handed in by a
    // full run are copied, because they belong to the caller.
    if (rootPoints != nullptr) {
        bind.rootPositions = std::make_shared<const std::vector<Vec3f>>(rootPoints->positions);
        bind.rootStates = std::make_shared<const std::vector<uint8_t>>(rootPoints->states);
    } else if (cachedBinding != nullptr && cachedBinding->rootCount == run.strands->strandCount()) {
        bind.rootPositions = cachedBinding->rootPositions;
        bind.rootStates = cachedBinding->rootStates;
    } else {
        RootPoints points = strandRootPositions(*run.strands, run.scalp.get());
        bind.rootPositions =
            std::make_shared<const std::vector<Vec3f>>(std::move(points.positions));
        bind.rootStates = std::make_shared<const std::vector<uint8_t>>(std::move(points.states));
    }
    bind.guideRoots = run.rows.roots;
    bind.settings = run.settings;
    bind.key = run.bindingKey;
    bind.previous = std::move(previous);
    if (run.scalp) {
        bind.surfaceGraph = sharedSurfaceGraph(*run.scalp);
        bind.rootLocations = std::make_shared<const std::vector<StrandRoot>>(
            run.strands->roots.get().begin(), run.strands->roots.get().end());
        bind.guideLocations = run.guideLocations;
    }
    bind.regionSource = run.regionSource;
    bind.regionSplit = run.regionSplit;
    run.binding = buildBinding(bind);
    op.keepBinding(rootKey, run.binding);
}

// What the shaping of every strand reads; the output's channels are created (or reused) here.
StrandShaping shapingFor(const Operator& op, const InterpolateRun& run, StrandSet& output,
                         Vec3f* points) {
    // Holds plain pointers into the run and the output, so both have to outlive the shaping, and
    // storeRun, which moves the channel names out of the run, may be called only after the strands
    // are shaped.
    StrandShaping shaping;
    shaping.input = run.strands.get();
    shaping.output = points;
    shaping.binding = run.binding.get();
    shaping.scalp = run.scalp.get();
    shaping.rows = &run.rows;
    shaping.channels = &run.channels;
    for (const std::string& name : run.channels.strandNames)
        shaping.strandChannels.push_back(&output.addStrandChannel(name, 0.0f));
    for (const std::string& name : run.channels.pointNames)
        shaping.pointChannels.push_back(&output.addPointChannel(name, 0.0f));
    // Taken from the parameter itself, so unlike settings.surfaceLimit it keeps its value when
    // surface following is off.
    shaping.limitDistance = static_cast<float>(op.params().getNumber("limitDistance", 0.0));
    const std::string influence = op.params().getString("influenceChannel", {});
    // evaluateIncremental repeats this test to know whether the channel was written, so the two
    // conditions have to stay alike.
    if (shaping.limitDistance > 0.0f && !influence.empty())
        shaping.influence = &output.addStrandChannel(influence, 0.0f);
    shaping.falloff = &run.falloff;
    shaping.takeLength = run.take == "length";
    shaping.preserveLength = op.params().getBool("preserveLength", true);
    shaping.tubes = run.tubes.get();
    // A null clearance also makes shapeStrands use the larger blocks.
    if (run.clearance.active())
        shaping.clearance = &run.clearance;
    return shaping;
}

// A listed strand starts from the channel defaults, as in a full run, so that one left unbound
// carries none of its previous values.
void resetChannels(const StrandShaping& shaping, std::size_t i) {
    for (std::vector<float>* values : shaping.strandChannels)
        (*values)[i] = 0.0f;
    // The offsets are the input's, as the output keeps the same strand layout. With offsets 0, 5,
    // 12, strand 1 clears the samples 5 to 11.
    const uint64_t* offsets = shaping.input->offsets.get().data();
    for (std::vector<float>* values : shaping.pointChannels)
        std::fill(values->begin() + offsets[i], values->begin() + offsets[i + 1], 0.0f);
    if (shaping.influence != nullptr)
        (*shaping.influence)[i] = 0.0f;
}

// Shapes the strands [0, count) or, with a list, the listed ones, in blocks each preparing the
// calling thread's scratch once.
void shapeStrands(const StrandShaping& shaping, std::size_t stride, std::size_t count,
                  const std::vector<uint32_t>* listed) {
    // Listed indices have to be distinct, since blocks may run at the same time and each writes
    // its strands without a lock.
    const std::size_t total = listed != nullptr ? listed->size() : count;
    const std::size_t block = shaping.clearance != nullptr ? clearanceBlock : shapingBlock;
    // Rounds up: 1000 strands make 4 blocks of 256, the last covering 768 to 999, or with
    // clearance 32 blocks of 32, the last covering 992 to 999. An empty list gives no blocks.
    const std::size_t blocks = (total + block - 1) / block;
    parallelFor(
        0, blocks,
        [&](std::size_t b) {
            ShapingScratch& scratch = prepareShapingScratch(stride);
            const std::size_t end = std::min(total, (b + 1) * block);
            for (std::size_t k = b * block; k < end; ++k) {
                const std::size_t i = listed != nullptr ? (*listed)[k] : k;
                if (listed != nullptr)
                    resetChannels(shaping, i);
                shapeInterpolatedStrand(shaping, i, scratch);
            }
        },
        1);
}

void storeRun(InterpolateOp& op, InterpolateRun& run,
              const std::shared_ptr<const StrandSet>& output) {
    InterpolateOp::Memo memo;
    memo.lastOutput = output;
    memo.lastInput = run.strands;
    // The memo's usableGuides are plain pointers into this set, and the next update dereferences
    // them to compare guides, so the two are stored together.
    memo.guides = run.guideSet;
    memo.usableGuides = std::move(run.usable);
    memo.binding = run.binding;
    memo.strandChannels = std::move(run.channels.strandNames);
    memo.pointChannels = std::move(run.channels.pointNames);
    memo.scalpKey = run.scalp ? run.scalp->contentKey() : 0;
    memo.bindingKey = run.bindingKey;
    memo.regionSource = std::move(run.regionSource);
    memo.regionSplit = std::move(run.regionSplit);
    op.storeBindingCache(std::move(memo));
}

} // namespace

// Goes through each step for the whole strand set, but takes the region paint and the binding from
// earlier runs when they still match. When no guide is usable it ends early, clears the cache and
// passes the strands through.
PortValue InterpolateOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    InterpolateRun run;
    readInputs(*this, context, inputs, run);
    if (!run.guideSet || run.guideSet->guides.empty()) {
        context.warn(noGuidesMessage);
        clearBindingCache();
        return passThrough(params(), run.strands);
    }
    if (run.usable.empty()) {
        clearBindingCache();
        return passThrough(params(), run.strands);
    }
    prepareGuides(*this, context, run);
    if (fillTubesActive(*this, run))
        run.tubes = buildTubeFill(run.usable, *run.guideSet, run.rows.rowLength,
                                  params().getBool("smoothGuides", true), run.scalp.get());

    const Memo cached = memoCopy();
    if (run.regionMap) {
        const uint64_t mapHash = regionMapHash(context, run.regionName);
        run.regionSource =
            cachedRegionSourceFits(cached, run.strands, run.regionName, mapHash)
                ? cached.regionSource
                : sampleRootColours(run.regionMap, *run.strands, run.regionName, mapHash);
        run.regionSplit =
            buildRegionSplit(*run.regionSource, run.guideLocations, cached.regionSplit.get());
    }
    // Needed in each full run, because the binding key is computed from the positions, even when
    // bindRoots then finds a kept binding.
    const RootPoints rootPoints = strandRootPositions(*run.strands, run.scalp.get());
    run.bindingKey =
        interpolateBindingKey(rootPoints.positions, rootPoints.states, run.settings,
                              run.usable.size(), run.scalp.get(), run.regionSource.get());
    bindRoots(*this, run, &rootPoints, nullptr);
    // Has to precede shaping, which reads the tubes through the pointer shapingFor takes.
    if (run.tubes)
        assignTubes(*run.strands, *run.tubes,
                    static_cast<float>(params().getNumber("tubeBlend", 0.25)));

    // Starts as a copy of the input, so what is not written below keeps its incoming value. The
    // caches are dropped because the points are about to change.
    auto output = std::make_shared<StrandSet>(*run.strands);
    output->invalidateCaches();
    const StrandShaping shaping = shapingFor(*this, run, *output, output->detachPoints().data());
    shapeStrands(shaping, run.rows.stride, run.strands->strandCount(), nullptr);

    // Written after shaping, so on a shared name the region replaces the guide value.
    const std::string regionChannel = params().getString("regionChannel", {});
    if (run.regionSplit && !regionChannel.empty() && run.regionSplit->rootRegion)
        writeRegionChannel(*output, regionChannel, *run.regionSplit->rootRegion);
    if (run.tubes)
        writeTubeChannels(*run.tubes, *output);
    storeRun(*this, run, output);
    return strandsValue(std::move(output));
}

namespace {

bool namesAGuideValue(const GuideChannels& channels, const std::string& name) {
    const auto& names = channels.strandNames;
    return std::find(names.begin(), names.end(), name) != names.end() ||
           std::find(channels.pointNames.begin(), channels.pointNames.end(), name) !=
               channels.pointNames.end();
}

// Order counts too: the binding and guideChanged refer to guides by index, so equal ids at other
// positions must not pass.
bool sameGuideIds(const std::vector<const Guide*>& a, const std::vector<const Guide*>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t g = 0; g < a.size(); ++g)
        if (a[g]->id != b[g]->id)
            return false;
    return true;
}

} // namespace

// Reshapes part of the previous output when the strands, scalp, guide ids, channel names and
// region split match the last run's. The affected strands follow from the changed guides and the
// two bindings; the previous channel values are carried over and just those strands are shaped
// again. On false, output and outputChanges are untouched, though a binding built on the way stays
// kept. It relies on the node's parameters being those of the cached run.
bool InterpolateOp::evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                                        IncrementalInput& record, PortValue& output,
                                        StrandChanges& outputChanges) {
    InterpolateRun run;
    readInputs(*this, context, inputs, run);
    // Tubes are never updated in place.
    if (run.usable.empty() || fillTubesActive(*this, run))
        return false;
    const Memo cached = memoCopy();
    const std::shared_ptr<const StrandSet> previous =
        matchingStrands(record.previous, *run.strands);
    // The record's previous output has to be the very set the memo describes; otherwise the
    // affected strands would be worked out against one run and patched into the result of another.
    if (!previous || cached.lastOutput.lock() != previous ||
        cached.lastInput.lock() != run.strands || !cached.binding ||
        cached.scalpKey != (run.scalp ? run.scalp->contentKey() : 0) ||
        !sameGuideIds(run.usable, cached.usableGuides))
        return false;

    prepareGuides(*this, context, run);
    // A name gained or lost, say through the first value of that name on a guide, changes the
    // channels of the whole set, not just those of the affected strands.
    if (run.channels.strandNames != cached.strandChannels ||
        run.channels.pointNames != cached.pointChannels)
        return false;
    if (run.regionMap) {
        if (!cachedRegionSourceFits(cached, run.strands, run.regionName,
                                    regionMapHash(context, run.regionName)))
            return false;
        run.regionSource = cached.regionSource;
        run.regionSplit =
            buildRegionSplit(*run.regionSource, run.guideLocations, cached.regionSplit.get());
        // The region channel is carried over unchanged further down, which is right as long as the
        // split is the same.
        if (!cached.regionSplit || !sameRegionSplit(*run.regionSplit, *cached.regionSplit))
            return false;
    }
    // Reusing the key spares computing the root positions. Strands, scalp, guide count and region
    // source were matched above.
    run.bindingKey = cached.bindingKey;
    bindRoots(*this, run, nullptr, cached.binding.get());

    // Bytes rather than a vector of bool, whose packed bits could not be written independently by
    // several threads.
    std::vector<uint8_t> guideChanged(run.usable.size());
    parallelFor(
        0, guideChanged.size(),
        [&](std::size_t g) {
            guideChanged[g] = sameGuide(*run.usable[g], *cached.usableGuides[g]) ? 0 : 1;
        },
        256);
    // Both bindings are compared, as a moved root can change which guides a strand is bound to,
    // including strands that were not bound to the edited guide before.
    std::vector<uint32_t> affected = changedStrands(*run.binding, *cached.binding, guideChanged);
    // The previous output is handed on as it is, but the memo still takes the new guides and
    // binding, so the next update is compared with these.
    if (affected.empty()) {
        storeRun(*this, run, previous);
        output = strandsValue(previous);
        outputChanges = StrandChanges(std::vector<uint32_t>{});
        return true;
    }

    const std::string regionChannel =
        run.regionMap ? params().getString("regionChannel", {}) : std::string();
    const std::string influence = params().getNumber("limitDistance", 0.0) > 0.0
                                      ? params().getString("influenceChannel", {})
                                      : std::string();
    // On a shared name the full run writes the region over the guide value after shaping, whereas
    // here the region is copied first and reshaping would overwrite it for the listed strands, so
    // the results would differ.
    if ((!regionChannel.empty() && namesAGuideValue(run.channels, regionChannel)) ||
        (!influence.empty() && namesAGuideValue(run.channels, influence)))
        return false;
    const auto fits = [&](const std::vector<float>* values, uint64_t size) {
        return values != nullptr && values->size() == size;
    };
    const uint64_t strandCount = run.strands->strandCount();
    bool carried = true;
    for (const std::string& name : run.channels.strandNames)
        carried = carried && fits(previous->strandChannel(name), strandCount);
    for (const std::string& name : run.channels.pointNames)
        carried = carried && fits(previous->pointChannel(name), run.strands->pointCount());
    for (const std::string& name : {regionChannel, influence})
        carried = carried && (name.empty() || fits(previous->strandChannel(name), strandCount));
    // The last refusal: below this the points may be taken out of the previous output, so a new
    // check has to go above it.
    if (!carried)
        return false;

    auto next = std::make_shared<StrandSet>(*run.strands);
    next->invalidateCaches();
    // Shaping writes every point of each listed strand: a copy leaves them out.
    Vec3f* points = takeOrCopyPoints(*next, previous, record, &affected).data();
    const StrandShaping shaping = shapingFor(*this, run, *next, points);
    // The previous arrays are copied whole; shapeStrands then clears and refills the entries of
    // the listed strands.
    for (std::size_t k = 0; k < run.channels.strandNames.size(); ++k)
        *shaping.strandChannels[k] = *previous->strandChannel(run.channels.strandNames[k]);
    for (std::size_t k = 0; k < run.channels.pointNames.size(); ++k)
        *shaping.pointChannels[k] = *previous->pointChannel(run.channels.pointNames[k]);
    if (shaping.influence != nullptr)
        *shaping.influence = *previous->strandChannel(influence);
    if (!regionChannel.empty())
        next->addStrandChannel(regionChannel, -1.0f) = *previous->strandChannel(regionChannel);
    shapeStrands(shaping, run.rows.stride, 0, &affected);

    storeRun(*this, run, next);
    output = strandsValue(next);
    outputChanges = StrandChanges(std::move(affected));
    return true;
}

} // namespace velloran
