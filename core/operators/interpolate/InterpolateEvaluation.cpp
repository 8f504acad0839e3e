#include "operators/interpolate/InterpolateOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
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
#include "operators/interpolate/ShapingScratch.h"
#include "operators/interpolate/buildBinding.h"
#include "operators/interpolate/guideRowLength.h"
#include "operators/interpolate/interpolateBindingKey.h"
#include "operators/interpolate/passThrough.h"
#include "operators/interpolate/regionMapHash.h"
#include "operators/interpolate/sampleRootColours.h"
#include "operators/interpolate/shapeInterpolatedStrand.h"
#include "operators/interpolate/strandRootPositions.h"
#include "operators/interpolate/writeRegionChannel.h"
#include "operators/requireStrands.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <utility>

namespace velloran {

namespace {

constexpr std::size_t shapingBlock = 256;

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
std::shared_ptr<const RegionSource> regionSourceFor(const InterpolateOp::Memo& memo,
                                                    const std::shared_ptr<const StrandSet>& strands,
                                                    std::shared_ptr<const RegionMap> map,
                                                    const std::string& name, uint64_t mapHash) {
    const RegionSource* cached = memo.regionSource.get();
    if (cached != nullptr && memo.lastInput.lock() == strands && cached->name == name &&
        cached->mapHash == mapHash)
        return memo.regionSource;
    return sampleRootColours(std::move(map), *strands, name, mapHash);
}

} // namespace

PortValue InterpolateOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    std::shared_ptr<const StrandSet> strands = requireStrands(inputs, 0, "Interpolate");
    std::shared_ptr<const GuideSet> guideSet =
        inputs.size() > 1 ? sharedInput<GuideSet>(inputs[1]) : nullptr;
    if (!guideSet || guideSet->guides.empty()) {
        context.warn("no guides: place some with the guide tools; the strands keep their incoming "
                     "shape");
        clearBindingCache();
        return passThrough(params(), strands);
    }

    const std::string take = params().getString("take", "shape");
    if (take != "shape" && take != "length")
        throw GraphError("Interpolate: take must be shape or length");
    const std::shared_ptr<const ScalpMesh> scalp = connectedScalp(inputs);
    const std::string regionName = params().getString("regionMap", {});
    std::shared_ptr<const RegionMap> regionMap;
    if (!regionName.empty())
        regionMap = std::make_shared<const RegionMap>(context, regionName, scalp);

    const std::size_t rowLength = guideRowLength(*strands);
    std::vector<const Guide*> usable = usableGuidesOf(*guideSet);
    if (usable.empty()) {
        clearBindingCache();
        return passThrough(params(), strands);
    }

    const GuideRows rows =
        prepareGuideRows(usable, rowLength, params().getBool("smoothGuides", true), scalp.get());
    GuideChannels channels = guideChannels(guideSet->guides, usable, rowLength);

    const PartLines* parts = nullptr;
    std::shared_ptr<const PartLines> partLines;
    if (params().getBool("respectParts", true)) {
        partLines = sharedInput<PartLines>(context.input("parts"));
        parts = partLines.get();
    }
    const InterpolateBindSettings settings =
        interpolateBindSettings(params(), usable.size(), parts, scalp != nullptr);
    std::vector<StrandRoot> guideLocations(usable.size());
    for (std::size_t g = 0; g < usable.size(); ++g)
        guideLocations[g] = usable[g]->root;

    const Memo cached = memoCopy();
    std::shared_ptr<const RegionSource> regionSource;
    std::shared_ptr<const RegionSplit> regionSplit;
    if (regionMap) {
        regionSource = regionSourceFor(cached, strands, regionMap, regionName,
                                       regionMapHash(context, regionName));
        regionSplit = buildRegionSplit(*regionSource, guideLocations, cached.regionSplit.get());
    }

    RootPoints rootPoints = strandRootPositions(*strands, scalp.get());
    const uint64_t bindingKey =
        interpolateBindingKey(rootPoints.positions, rootPoints.states, settings, usable.size(),
                              scalp.get(), regionSource.get());
    const uint64_t rootKey = guideRootKey(bindingKey, rows.roots);

    std::shared_ptr<const Binding> previous;
    std::shared_ptr<const Binding> binding = findBinding(rootKey, bindingKey, previous);
    if (!binding) {
        BindingInputs bind;
        bind.rootPositions =
            std::make_shared<const std::vector<Vec3f>>(std::move(rootPoints.positions));
        bind.rootStates =
            std::make_shared<const std::vector<uint8_t>>(std::move(rootPoints.states));
        bind.guideRoots = rows.roots;
        bind.settings = settings;
        bind.key = bindingKey;
        bind.previous = std::move(previous);
        if (scalp) {
            bind.surfaceGraph = sharedSurfaceGraph(*scalp);
            bind.rootLocations = std::make_shared<const std::vector<StrandRoot>>(
                strands->roots.get().begin(), strands->roots.get().end());
            bind.guideLocations = guideLocations;
        }
        bind.regionSource = regionSource;
        bind.regionSplit = regionSplit;
        binding = buildBinding(bind);
        keepBinding(rootKey, binding);
    }

    auto output = std::make_shared<StrandSet>(*strands);
    output->invalidateCaches();
    StrandShaping shaping;
    shaping.input = strands.get();
    shaping.output = output->detachPoints().data();
    shaping.binding = binding.get();
    shaping.scalp = scalp.get();
    shaping.rows = &rows;
    shaping.channels = &channels;
    for (const std::string& name : channels.strandNames)
        shaping.strandChannels.push_back(&output->addStrandChannel(name, 0.0f));
    for (const std::string& name : channels.pointNames)
        shaping.pointChannels.push_back(&output->addPointChannel(name, 0.0f));
    shaping.limitDistance = static_cast<float>(params().getNumber("limitDistance", 0.0));
    const std::string influence = params().getString("influenceChannel", {});
    if (shaping.limitDistance > 0.0f && !influence.empty())
        shaping.influence = &output->addStrandChannel(influence, 0.0f);
    const Ramp falloff = params().getRamp("falloff", Ramp(1.0f));
    shaping.falloff = &falloff;
    shaping.takeLength = take == "length";
    shaping.preserveLength = params().getBool("preserveLength", true);

    const std::size_t count = strands->strandCount();
    const std::size_t blocks = (count + shapingBlock - 1) / shapingBlock;
    parallelFor(
        0, blocks,
        [&](std::size_t b) {
            ShapingScratch& scratch = prepareShapingScratch(rows.stride);
            const std::size_t end = std::min(count, (b + 1) * shapingBlock);
            for (std::size_t i = b * shapingBlock; i < end; ++i)
                shapeInterpolatedStrand(shaping, i, scratch);
        },
        1);

    const std::string regionChannel = params().getString("regionChannel", {});
    if (regionSplit && !regionChannel.empty() && regionSplit->rootRegion)
        writeRegionChannel(*output, regionChannel, *regionSplit->rootRegion);

    Memo memo;
    memo.lastOutput = output;
    memo.lastInput = strands;
    memo.guides = guideSet;
    memo.usableGuides = std::move(usable);
    memo.binding = binding;
    memo.strandChannels = std::move(channels.strandNames);
    memo.pointChannels = std::move(channels.pointNames);
    memo.scalpKey = scalp ? scalp->contentKey() : 0;
    memo.bindingKey = bindingKey;
    memo.regionSource = std::move(regionSource);
    memo.regionSplit = std::move(regionSplit);
    storeBindingCache(std::move(memo));
    return strandsValue(std::move(output));
}

} // namespace velloran
