/*
 * Grows straight strands from roots spread over a scalp. evaluate checks the input, estimates the
 * root count, derives the preview shares, places roots on the cage or scalp, marks which to keep,
 * picks or blends their spots and finally grows the points. Relaxed placements and blends are
 * cached under cacheMutex_, newest first, and are shared as const, so a result in use outlives its
 * cache entry. Two atomics carry the preview state to readers outside evaluate. Roots are thinned
 * by a hash of their id, so a root keeps its preview value between evaluations.
 */
#include "operators/scatter/ScatterOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdividedSurface.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/scalpPieces.h"
#include "operators/requireStrands.h"
#include "operators/scatter/GuideRestriction.h"
#include "operators/scatter/PreviewShares.h"
#include "operators/scatter/RestPoseMesh.h"
#include "operators/scatter/blendSpots.h"
#include "operators/scatter/cutMessage.h"
#include "operators/scatter/fixedDecimals.h"
#include "operators/scatter/placeGridRoots.h"
#include "operators/scatter/placeRandomRoots.h"
#include "operators/scatter/placementKey.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velloran {

namespace {

constexpr double mostStrands = 5e7;
constexpr double heavyStrands = 2e6;
// Applies to placements and blends separately, so going back and forth between two settings finds
// both.
constexpr std::size_t cacheEntries = 2;

// The result lies within 1 to 256, so growStrands can divide by it and segments + 1 cannot
// overflow.
int32_t strandSegments(const EvalContext& context) {
    return context.segments < 1 ? 8 : std::min(context.segments, 256);
}

std::string heavyWarning(double expected, bool grid) {
    return cutMessage(fixedDecimals(expected / 1e6, 1) +
                      "M strands: heavy (a human head has about 0.1-0.15M); renders, exports "
                      "and a full preview hold every one. Lower the " +
                      (grid ? "grid's rows and columns" : "density") +
                      ", or thin it with a density map");
}

// Guide roots given on the joined scalp, carried onto the piece's own triangles.
std::shared_ptr<const GuideSet> guidesOnPiece(std::shared_ptr<const GuideSet> guides,
                                              const ScalpMesh& scalp) {
    // Without a piece the input is passed on uncopied. Otherwise the set is copied first, because
    // the input is shared and const and only the copy's roots may change.
    if (!guides || !scalp.isPiece())
        return guides;
    auto onPiece = std::make_shared<GuideSet>(*guides);
    for (Guide& guide : onPiece->guides)
        guide.root = toPieceLocation(scalp, guide.root);
    return onPiece;
}

// What places the roots, for placing them again.
struct RootLayout {
    bool grid = false;
    int64_t rows = 0;
    int64_t columns = 0;
    float gridRandom = 0.0f;
    int64_t seed = 0;
    // The upper bound of the density field, with negative bounds taken as 0, not the density at a
    // place.
    double densityBound = 0.0;
};

// The roots an evaluation of every root places: the layout run at share 1 without the
// relaxation, which moves roots but keeps every one.
uint64_t everyRootCount(const RootLayout& layout, const ScalpMesh& placement,
                        const ScalarField& density, const GuideRestriction* restricted,
                        RestPoseMesh& restMesh) {
    // The layout values, density and restriction must be those evaluate placed with, or the total
    // would describe another set of roots.
    if (layout.grid)
        return placeGridRoots(layout.rows, layout.columns, layout.gridRandom, layout.seed,
                              placement, 1.0, density, layout.densityBound, restricted)
            ->ids.size();
    return placeRandomRoots(placement, layout.densityBound, layout.seed, density, 1.0, restricted,
                            false, restMesh)
        ->ids.size();
}

// Per placed root: 0 not kept, else its "_preview" mark + 1.
std::vector<uint8_t> previewMarks(const std::vector<uint64_t>& ids, const PreviewShares& shares) {
    // The test below is strict, so a full share is raised to 2 to let a root through whose value
    // came out as exactly 1.
    const float drawn = shares.preview >= 1.0f ? 2.0f : shares.preview;
    std::vector<uint8_t> marks(ids.size());
    parallelFor(
        0, ids.size(),
        [&](std::size_t i) {
            // Depends on the id alone, so the shares are nested: a root at 0.2 belongs to every
            // share above 0.2, and raising the density adds roots without replacing any.
            const float v = unitFloat(hashMix(ids[i]));
            const bool inPreview = v < drawn;
            const bool inSample = static_cast<double>(v) < shares.sample;
            // Mark 2 is drawn and sampled, 1 only drawn, 3 only sampled. With preview 0.1 and
            // sample 0.5, values 0.05, 0.3 and 0.7 give marks 2, 3 and 0.
            marks[i] = inPreview && inSample ? 2 : inPreview ? 1 : inSample ? 3 : 0;
        },
        256);
    return marks;
}

// Keeps the order of keptIndices, so entry k lines up with strand k.
std::vector<StrandRoot> keptEntries(const std::vector<StrandRoot>& spots,
                                    const std::vector<uint64_t>& keptIndices) {
    std::vector<StrandRoot> out(keptIndices.size());
    for (std::size_t k = 0; k < keptIndices.size(); ++k)
        out[k] = spots[keptIndices[k]];
    return out;
}

// Straight strands of segments + 1 points on the scalp's normal at each location, which lies
// on the placement surface and is carried onto a refined scalp; stored roots are numbered in
// the joined scalp of a piece.
void growStrands(StrandSet& strands, const std::vector<StrandRoot>& locations,
                 const ScalpMesh& scalp, const SubdividedSurface& surface, int32_t segments,
                 float length) {
    // Both arrays are fetched before the threads start; each strand then writes only its own root
    // and its own range of points. The set must already be sized for locations.size() strands of
    // segments + 1 points.
    std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
    std::vector<Vec3f>& points = strands.detachPoints();
    const int32_t faceOffset = scalp.isPiece() ? scalp.pieceFirstTriangle() : 0;
    const std::size_t perStrand = static_cast<std::size_t>(segments) + 1;
    parallelFor(
        0, locations.size(),
        [&](std::size_t k) {
            // With a plan, the location refers to the cage and has to be carried over before the
            // refined scalp can be asked for a position.
            const StrandRoot onScalp =
                surface.plan ? surface.plan->refinedLocation(locations[k]) : locations[k];
            const Vec3f root = scalp.positionAt(onScalp);
            const Vec3f step = scalp.normalAt(onScalp) * length;
            // The offset goes only into the stored copy, since the position and normal above are
            // looked up with the piece's own triangle numbers. A negative face stays as it is.
            StrandRoot stored = onScalp;
            if (stored.face >= 0)
                stored.face += faceOffset;
            roots[k] = stored;
            Vec3f* out = points.data() + k * perStrand;
            // The first point is the root itself and the last lies a full length away: 8 segments
            // of length 1 give points 0.125 apart.
            for (std::size_t j = 0; j < perStrand; ++j)
                out[j] = root + step * (static_cast<float>(j) / static_cast<float>(segments));
        },
        256);
}

} // namespace

ScatterOp::~ScatterOp() = default;

std::string ScatterOp::typeName() const { return "Scatter"; }

std::vector<Port> ScatterOp::inputs() const {
    return {Port{"scalp", PortType::Mesh}, Port{"guides", PortType::Guides, true}};
}

// Hands out shared ownership, so the placement stays alive even if another thread pushes its entry
// out right after the lock is released.
std::shared_ptr<const ScatterOp::Placed> ScatterOp::cachedPlacement(uint64_t key) const {
    std::lock_guard lock(cacheMutex_);
    for (const PlacedEntry& entry : placedCache_)
        if (entry.key == key)
            return entry.placed;
    return nullptr;
}

void ScatterOp::storePlacement(uint64_t key, std::shared_ptr<const Placed> placed) {
    std::lock_guard lock(cacheMutex_);
    // The newest entry goes in front and the resize drops the oldest. A hit does not move an entry
    // forward, so the order is that of storing, not of use.
    placedCache_.insert(placedCache_.begin(), PlacedEntry{key, std::move(placed)});
    if (placedCache_.size() > cacheEntries)
        placedCache_.resize(cacheEntries);
}

// The key alone is not enough: the blend must also come from this very placement object. The entry
// owns its source, so the address cannot be taken by another placement while the entry exists.
std::shared_ptr<const std::vector<StrandRoot>> ScatterOp::cachedBlend(uint64_t key,
                                                                      const Placed* source) const {
    std::lock_guard lock(cacheMutex_);
    for (const BlendEntry& entry : blendCache_)
        if (entry.key == key && entry.source.get() == source)
            return entry.roots;
    return nullptr;
}

void ScatterOp::storeBlend(BlendEntry entry) {
    std::lock_guard lock(cacheMutex_);
    blendCache_.insert(blendCache_.begin(), std::move(entry));
    if (blendCache_.size() > cacheEntries)
        blendCache_.resize(cacheEntries);
}

ScatterOp::WorkCounts ScatterOp::workCounts() const {
    return WorkCounts{relaxations_.load(), blends_.load()};
}

// The order of the steps matters: guides move onto the piece before the density field and the
// restriction read them, the count checks run before the costly placement, and the shares must be
// known before placing, since unrelaxed layouts place only that share. Throws GraphError for
// missing UVs, missing guides, values that are not finite and too many strands or points.
PortValue ScatterOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    auto strands = std::make_shared<StrandSet>();
    const std::shared_ptr<const ScalpMesh> scalp =
        inputs.empty() ? nullptr : sharedInput<ScalpMesh>(inputs[0]);
    // A missing or empty scalp gives an empty strand set, not an error.
    if (!scalp || scalp->triangles().empty())
        return strandsValue(std::move(strands));
    const SubdividedSurface surface(scalp.get());
    // On a subdivided scalp the roots are placed on the cage; growStrands carries them onto the
    // refined surface at the end.
    const ScalpMesh& placement = surface.cage ? *surface.cage : *scalp;
    const std::shared_ptr<const GuideSet> guides =
        guidesOnPiece(inputs.size() > 1 ? sharedInput<GuideSet>(inputs[1]) : nullptr, *scalp);

    const ScalarField density(params(), "density", scalp.get(), guides.get());
    // A NaN bound is kept, so that it fails as not finite instead of placing nothing.
    const float bound = density.maxValue();
    const double densityBound = bound > 0.0f || std::isnan(bound) ? bound : 0.0;
    const int64_t seed = params().getInt("seed", 0);
    const auto length = static_cast<float>(params().getNumber("length", 1.0));
    const int32_t segments = strandSegments(context);
    const bool grid = params().getString("layout", "random") == "uvGrid";
    const auto randomness =
        static_cast<float>(std::clamp(params().getNumber("randomness", 1.0), 0.0, 2.0));
    const int64_t rows = params().getInt("gridRows", 100);
    const int64_t columns = params().getInt("gridColumns", 100);
    const auto gridRandom = static_cast<float>(params().getNumber("gridRandom", 0.0));

    if (grid && placement.cornerUvs().empty())
        throw GraphError("Scatter: the uvGrid layout needs the scalp's UVs");
    const double area = placement.restArea();
    // For the random layout this is an upper estimate, taken as if the highest density held
    // everywhere: an area of 500 and a bound of 200 expect 100000 roots. The grid's product is
    // formed in double, so large rows and columns cannot overflow.
    const double expected =
        grid ? static_cast<double>(rows) * static_cast<double>(columns) : area * densityBound;

    const auto guideRadius = static_cast<float>(params().getNumber("guideRadius", 0.0));
    std::optional<GuideRestriction> restriction;
    // With a radius of 0, connected guides do not restrict the roots, though the density field can
    // still read them.
    if (guideRadius > 0.0f) {
        if (!guides || guides->guides.empty())
            throw GraphError(
                "Scatter: guideRadius needs guides on the guides input (a Guides node)");
        restriction = buildGuideRestriction(
            *guides, surface, *scalp, guideRadius,
            std::max(static_cast<float>(params().getNumber("tubeMargin", 0.0)), 0.0f));
    }
    // Null means no restriction, which is also the outcome when none of the guides yields a root
    // or a footprint. The pointer refers into the local optional, so it is valid only during this
    // evaluation.
    const GuideRestriction* restricted =
        restriction && restriction->restricts() ? &*restriction : nullptr;
    const uint64_t guideHash = restriction ? restriction->guideHash : 0;

    // Has to come before the limits below, because a NaN count compares false with both and would
    // slip through.
    if (!std::isfinite(densityBound) || !std::isfinite(area))
        throw GraphError("Scatter: the density (or the scalp's area) is not a finite number");
    if (expected > mostStrands)
        throw GraphError(grid ? "Scatter: the grid would create more than 50M strands"
                              : "Scatter: density would create more than 50M strands");
    if (expected > heavyStrands)
        context.warn(heavyWarning(expected, grid));

    bool thinned = false;
    PreviewShares shares;
    // previewShares reports the thinning before it throws, so the flag that holdsState reads is
    // stored on the failing path as well.
    try {
        shares = previewShares(expected, segments, context.density, context.pointBudget,
                               params().getBool("previewAll", false), &thinned);
    } catch (...) {
        previewThinned_.store(thinned ? 1 : 0);
        throw;
    }
    previewThinned_.store(thinned ? 1 : 0);
    // Cleared first, so a preview that is not thinned, or a placement that throws, leaves 0 and
    // not an earlier count.
    previewCount_.store(0);

    RestPoseMesh restMesh(placement);
    // Relaxation yields the even spots. The grid has no use for them, and randomness 1 takes the
    // random spots alone.
    const bool useBlue = !grid && randomness != 1.0f;
    // Only relaxed placements get a key and thus a cache entry. placementKey may also return none,
    // and then the relaxation runs on each evaluation.
    const std::optional<uint64_t> key =
        useBlue ? placementKey(params(), placement, surface, guides.get(), seed, densityBound,
                               guideHash)
                : std::nullopt;
    // Read once as a plain value, used only where `key` is set: GCC cannot tell the empty
    // optional's payload is never read and warns of an uninitialised use.
    const uint64_t keyValue = key.value_or(0);
    std::shared_ptr<const Placed> placed = key ? cachedPlacement(keyValue) : nullptr;
    if (!placed) {
        // Unrelaxed layouts place just the evaluated share. A relaxed one is placed at share 1, so
        // the cached result serves any preview density and the marks below do the thinning.
        if (grid)
            placed = placeGridRoots(rows, columns, gridRandom, seed, placement, shares.evaluated,
                                    density, densityBound, restricted);
        else
            placed =
                placeRandomRoots(placement, densityBound, seed, density,
                                 useBlue ? 1.0 : shares.evaluated, restricted, useBlue, restMesh);
        // Counts the relaxations actually run; cache hits and empty placements do not add to it.
        if (useBlue && !placed->ids.empty())
            ++relaxations_;
        if (key)
            storePlacement(keyValue, placed);
    }

    const std::vector<uint8_t> marks = previewMarks(placed->ids, shares);
    if (shares.preview < 1.0f) {
        // Marks 1 and 2 are the drawn ones; mark 3 is held for the sample only and does not count
        // as shown.
        const auto shown = static_cast<uint64_t>(std::count_if(
            marks.begin(), marks.end(), [](uint8_t mark) { return mark == 1 || mark == 2; }));
        // Made anew because `key` is set only for relaxed placements, while this total is mostly
        // wanted for the others.
        std::optional<uint64_t> countKey =
            placementKey(params(), placement, surface, guides.get(), seed, densityBound, guideHash);
        // A grid's total also changes with these three, so they are mixed in. Without a key it
        // stays empty, and fullRootCount then counts each time.
        if (countKey && grid)
            countKey = hashCombine(hashCombine(hashCombine(*countKey, static_cast<uint64_t>(rows)),
                                               static_cast<uint64_t>(columns)),
                                   gridRandom);
        // A relaxed placement, or one at share 1 (previewAll), holds every root already.
        const uint64_t full =
            useBlue || shares.evaluated >= 1.0 ? placed->ids.size() : fullRootCount(countKey, [&] {
                const RootLayout layout{grid, rows, columns, gridRandom, seed, densityBound};
                return everyRootCount(layout, placement, density, restricted, restMesh);
            });
        // Both numbers go into one atomic store, so a reader cannot pair the total of one
        // evaluation with the shown count of another. 50 of 200 roots are stored as 200 << 32 |
        // 50.
        previewCount_.store(full << 32 | shown);
    }
    std::vector<uint64_t> keptIndices;
    keptIndices.reserve(marks.size());
    // Stays true while every kept root is both drawn and sampled; the preview channel can then be
    // left out.
    bool everyMarkOne = true;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) {
            keptIndices.push_back(i);
            everyMarkOne = everyMarkOne && marks[i] == 2;
        }
    const bool everyRootKept = keptIndices.size() == placed->ids.size();

    std::shared_ptr<const std::vector<StrandRoot>> locations;
    if (grid || randomness == 1.0f || randomness == 0.0f) {
        // The even spots are read here only at randomness 0 in the random layout, which is a
        // relaxed placement.
        const std::vector<StrandRoot>& spots =
            grid || randomness == 1.0f ? placed->randomSpots : placed->evenSpots;
        // When every root is kept, the pointer shares ownership of the whole placement and points
        // at its spots, so nothing is copied. Otherwise a thinned copy is made.
        locations =
            everyRootKept
                ? std::shared_ptr<const std::vector<StrandRoot>>(placed, &spots)
                : std::make_shared<const std::vector<StrandRoot>>(keptEntries(spots, keptIndices));
    } else {
        // The preview share is part of the key because a blend holds only the kept roots. Without
        // a placement key the 0 is neither looked up nor stored.
        const uint64_t blendKey =
            key ? hashCombine(hashCombine(keyValue, randomness), shares.preview) : 0;
        if (key)
            locations = cachedBlend(blendKey, placed.get());
        // The key leaves out the sample share; the kept roots are nested by share, so an entry
        // of another length holds another set of roots.
        if (locations && locations->size() != keptIndices.size())
            locations = nullptr;
        // Both lists are thinned by the same indices, so entry k is one root's even spot in the
        // first and its random spot in the second. The blend runs on the rest mesh, so a posed
        // surface does not alter it.
        if (!locations) {
            locations = std::make_shared<const std::vector<StrandRoot>>(blendSpots(
                keptEntries(placed->evenSpots, keptIndices),
                keptEntries(placed->randomSpots, keptIndices), restMesh.mesh(), randomness));
            ++blends_;
            // The entry keeps the placement next to its blend, which is what cachedBlend compares
            // against.
            if (key)
                storeBlend(BlendEntry{blendKey, placed, locations});
        }
    }

    // The points are left unset here, since growStrands writes all of them; locations holds
    // exactly one entry per kept index.
    strands->resetUniform(keptIndices.size(), static_cast<uint64_t>(segments) + 1,
                          StrandSet::keepPointsUninitialised);
    strands->invalidateCaches();
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    for (std::size_t k = 0; k < keptIndices.size(); ++k)
        ids[k] = placed->ids[keptIndices[k]];
    // The stored value is the mark less 1: 1 for drawn and sampled, 0 for drawn only, 2 for
    // sampled only. segmentLimits counts values from 0.5 up, so its automatic segment count
    // follows the sample and not the preview density.
    if (!everyMarkOne) {
        std::vector<float>& preview = strands->addStrandChannel("_preview", 1.0f);
        for (std::size_t k = 0; k < keptIndices.size(); ++k)
            preview[k] = static_cast<float>(marks[keptIndices[k]] - 1);
    }
    growStrands(*strands, *locations, *scalp, surface, segments, length);
    return strandsValue(std::move(strands));
}

// Unpacks the single value evaluate stored: the shown roots in the low 32 bits, the full count in
// the high ones. Both are 0 when the preview was not thinned.
ScatterOp::PreviewCount ScatterOp::previewCount() const {
    const uint64_t packed = previewCount_.load();
    return {packed & 0xFFFFFFFFu, packed >> 32};
}

// Keeps one total, for the latest key. The lock is released while count runs, since that places
// every root and would hold up the other cache users; two threads may therefore count at once, and
// the later store stays.
uint64_t ScatterOp::fullRootCount(std::optional<uint64_t> key,
                                  const std::function<uint64_t()>& count) {
    if (key) {
        std::lock_guard lock(cacheMutex_);
        if (fullCount_ && fullCount_->first == *key)
            return fullCount_->second;
    }
    const uint64_t counted = count();
    if (key) {
        std::lock_guard lock(cacheMutex_);
        fullCount_ = std::make_pair(*key, counted);
    }
    return counted;
}

// Takes over the caches and preview state of an operator of the same type, and does nothing for
// another type or for itself. The placements are shared, not copied, so relaxed roots need not be
// computed again. The work counters are not carried over.
void ScatterOp::adoptState(const Operator& previous) {
    const auto* other = dynamic_cast<const ScatterOp*>(&previous);
    if (!other || other == this)
        return;
    previewThinned_.store(other->previewThinned_.load());
    previewCount_.store(other->previewCount_.load());
    std::vector<PlacedEntry> placements;
    std::vector<BlendEntry> blends;
    std::optional<std::pair<uint64_t, uint64_t>> fullCount;
    {
        // The two mutexes are never held together: the entries are copied out under the other's
        // lock and moved in under this one's, so two operators adopting from each other cannot
        // deadlock.
        std::lock_guard lock(other->cacheMutex_);
        placements = other->placedCache_;
        blends = other->blendCache_;
        fullCount = other->fullCount_;
    }
    std::lock_guard lock(cacheMutex_);
    placedCache_ = std::move(placements);
    blendCache_ = std::move(blends);
    fullCount_ = fullCount;
}

// The names and defaults repeat those evaluate passes to params(), such as length 1.0 and gridRows
// 100, so a change has to be made in both places.
std::vector<ParamSpec> ScatterOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withUnit(ParamSpec("density", 80.0,
                           "Strands per unit area (mappable: texture, color set, expression, "
                           "guide layer)")
                     .min(0.0)
                     .softRange(0.0, 2000.0),
                 "density"),
        ParamSpec("seed", 0LL, "Random seed").advanced(),
        withUnit(ParamSpec("length", 1.0,
                           "Length of the straight strands grown along the scalp's normal. An "
                           "Interpolate after it gives the strands the guides' shapes and "
                           "lengths, so with guides this shows only where no guide reaches; to "
                           "make hair longer or shorter, brush the guides or trim with the "
                           "Length node")
                     .softRange(0.0, 10.0),
                 "length"),
        withUnit(ParamSpec("randomness", 1.0,
                           "How random the roots are: 0 evenly spread (blue noise), 1 at random "
                           "(white noise); in between each root moves smoothly from its even "
                           "spot to its random one, past 1 on beyond it (more clumps and gaps), "
                           "up to 2. The same strands at every value")
                     .range(0.0, 2.0)
                     .softRange(0.0, 1.0)
                     .showWhen("layout", {"random"}),
                 "fraction"),
        withChoices(ParamSpec("layout", std::string("random"),
                              "random: roots at random (randomness 0 spreads them evenly); "
                              "uvGrid: one per cell of a grid over the scalp's UVs (rows x "
                              "columns; density maps thin it)"),
                    {"random", "uvGrid"}),
        ParamSpec("gridRows", 100LL, "uvGrid: rows of the grid, along V")
            .range(1.0, 20000.0)
            .softRange(1.0, 1000.0)
            .showWhen("layout", {"uvGrid"}),
        ParamSpec("gridColumns", 100LL, "uvGrid: columns of the grid, along U")
            .range(1.0, 20000.0)
            .softRange(1.0, 1000.0)
            .showWhen("layout", {"uvGrid"}),
        withUnit(ParamSpec("gridRandom", 0.0,
                           "uvGrid: each root moved at random up to this share of its cell")
                     .range(0.0, 1.0)
                     .showWhen("layout", {"uvGrid"}),
                 "fraction"),
        ParamSpec("previewAll", false,
                  "Every root in the viewport too, whatever the groom's preview density: for a "
                  "few big pieces (feather shafts, scales, instances) that a thinned preview "
                  "would leave bald")
            .notAnimatable(),
        withUnit(ParamSpec("guideRadius", 0.0,
                           "Only within this distance of a guide's root (the guides input): fur "
                           "along drawn guides, a patch, a stripe. 0, or nothing connected to "
                           "guides: the whole scalp")
                     .min(0.0)
                     .softRange(0.0, 5.0)
                     .notAnimatable()
                     .advanced(),
                 "length"),
        withUnit(ParamSpec("tubeMargin", 0.0,
                           "With guideRadius: guides whose tube has a shape keep the roots on "
                           "their tube's root footprint (its outline laid on the scalp) instead "
                           "of a disc, and within this share of the tube's half-width round it "
                           "(as Interpolate's tubeBlend measures)")
                     .min(0.0)
                     .softRange(0.0, 1.0)
                     .notAnimatable()
                     .advanced(),
                 "fraction"),
    };
}

uint64_t ScatterOp::contextHash(const EvalContext& context) const {
    // Hashes the limited count, so contexts asking for 300 and 256 segments hash alike, as do 0
    // and 8: they grow the same strands.
    const auto s = static_cast<uint64_t>(strandSegments(context));
    return hashMix((s + 0x6bce689dba7eb19full) ^ 0xce67f3c7c923ad29ull);
}

// True while the last shares worked out were cut by the point budget, including when that
// evaluation then failed.
bool ScatterOp::holdsState() const { return previewThinned_.load() != 0; }

std::string ScatterOp::role() const { return "grow"; }

void registerScatterOperator(OperatorRegistry& registry) {
    // Registered under the same name typeName returns; the factory makes a new operator, with
    // empty caches, on each call.
    registry.add("Scatter",
                 OperatorInfo{"grow",
                              "Roots over the scalp: how many hairs, and where.",
                              "density count roots number hairs",
                              {}},
                 [] { return std::make_unique<ScatterOp>(); });
}

} // namespace velloran
