/*
 * Grows barbs along every shaft of a strand set and returns them as a new set. All shafts are
 * first planned and measured in parallel, then thinned if they exceed the point budget. A serial
 * pass over the final plans gives each shaft its first strand, clump group and rachis sample. With
 * those starts fixed and the output laid out, the shafts are built in parallel, each writing its
 * own ranges without locks. The kept flags and counts must therefore not change once the serial
 * pass has begun.
 */
#include "operators/propagate/growFeathers.h"

#include "graph/GraphError.h"
#include "operators/propagate/PropagateSettings.h"
#include "operators/propagate/ShaftFrame.h"
#include "operators/propagate/ShaftPlan.h"
#include "operators/propagate/barbShape.h"
#include "operators/propagate/featherLayer.h"
#include "operators/propagate/rachis.h"
#include "operators/stableStrandIds.h"
#include "strands/FeatherLayer.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <charconv>

namespace velloran {

namespace {

// Beyond this a preview would exhaust memory; checked before any output array exists.
constexpr uint64_t pointCeiling = 400000000;
constexpr uint64_t groupSalt = 0xfea7c;

// Strand channels that the output defines itself; shaft channels of the same names are not carried
// over. A new feather channel needs its name here, a slot in FeatherChannelSlots and a write in
// the build.
constexpr const char* featherChannelNames[] = {
    "featherId", "shaftU",   "side",   "barbIndex",   "isShaft",     "clumpId",    "vaneU",
    "vaneTipU",  "vaneTipV", "isDown", "vaneNormalX", "vaneNormalY", "vaneNormalZ"};

bool isFeatherChannel(const std::string& name) {
    return std::find(std::begin(featherChannelNames), std::end(featherChannelNames), name) !=
           std::end(featherChannelNames);
}

// The millions as "%.0f" prints them in the C locale, whatever the process locale.
std::string pointCeilingMessage(uint64_t points) {
    // Ample room: the largest 64-bit count has 14 digits in millions. 412,600,000 points print as
    // 413. to_chars adds no terminator, so the string is made from the range up to end.ptr.
    char millions[32];
    const auto end =
        std::to_chars(millions, millions + sizeof millions, static_cast<double>(points) / 1000000.0,
                      std::chars_format::fixed, 0);
    return "Propagate: " + std::string(millions, end.ptr) +
           "M points is more than memory holds: fewer barbs (count), fewer segments or fewer "
           "shafts";
}

// Kept shafts count with all their points, those that grow nothing included, because copyShaft
// copies each of them.
uint64_t pointTotal(const StrandSet& shafts, const std::vector<ShaftPlan>& plans, bool keepShaft) {
    uint64_t total = keepShaft ? shafts.pointCount() : 0;
    for (const ShaftPlan& plan : plans)
        total += plan.keptPoints;
    return total;
}

// A channel shorter than its set (a damaged input) reads as its default past its end.
float valueOr(const std::vector<float>& values, uint64_t i, float fallback) {
    return i < values.size() ? values[i] : fallback;
}

// A channel the output carries over from the shafts.
struct CarriedChannel {
    const std::vector<float>* source = nullptr;
    float fallback = 0.0f;
    // Start of the output channel's array, indexed by output strand or point while `source` is
    // indexed by shaft or shaft point. Resizing the output channel would leave it dangling.
    float* target = nullptr;
};

// The feather channels of the output; isDown is null without a down zone.
struct FeatherChannelSlots {
    float* featherId = nullptr;
    float* shaftU = nullptr;
    float* side = nullptr;
    float* barbIndex = nullptr;
    float* isShaft = nullptr;
    float* clumpId = nullptr;
    float* vaneU = nullptr;
    float* vaneTipU = nullptr;
    float* vaneTipV = nullptr;
    float* isDown = nullptr;
    float* normal[3] = {nullptr, nullptr, nullptr};
};

// The output set with the shafts' channels and the feather channels, laid out for the plans
// (shaft k's strands from firstStrand[k] on, `strands` in all); every array but the channels is
// left for the build to write.
StrandSet layOutFeathers(const StrandSet& shafts, const PropagateSettings& settings,
                         const std::vector<ShaftPlan>& plans,
                         const std::vector<uint64_t>& firstStrand, uint64_t strands) {
    StrandSet out;
    for (const auto& [name, channel] : shafts.strandChannels)
        if (!isFeatherChannel(name))
            out.addStrandChannel(name, channel.defaultValue);
    for (const auto& [name, channel] : shafts.pointChannels)
        out.addPointChannel(name, channel.defaultValue);
    for (const char* name : featherChannelNames) {
        const std::string channel = name;
        if (channel == "isDown" && !settings.downZone)
            continue;
        // copyShaft writes no barbIndex or clumpId, so a kept shaft stays at -1 there and cannot
        // be taken for barb 0 or clump 0.
        const bool numbered =
            channel == "featherId" || channel == "barbIndex" || channel == "clumpId";
        out.addStrandChannel(channel, numbered ? -1.0f : 0.0f);
    }
    std::vector<uint64_t> pointCounts;
    detail::resizeFresh(pointCounts, strands);
    // Strand order is set here: the shaft if kept, then its kept barbs in plan order. growShaft
    // advances its output strand in the same order, so a change to one must be made in the other,
    // or barbs land in ranges sized for others.
    parallelFor(0, plans.size(), [&](std::size_t k) {
        uint64_t next = firstStrand[k];
        if (settings.keepShaft)
            pointCounts[next++] = shafts.strandPointCount(k);
        for (const BarbPlan& barb : plans[k].barbs)
            if (barb.kept)
                pointCounts[next++] = barb.points;
    });
    // Points and widths start out uninitialised, so the build has to fill the full range of each
    // strand.
    out.resetTopology(pointCounts,
                      StrandSet::keepPointsUninitialised | StrandSet::keepWidthsUninitialised);
    return out;
}

// The point buffers of one worker, grown as needed and never shrunk.
struct GrowScratch {
    ShaftFrame frame;
    std::vector<Vec3f> barbs;
    std::vector<Vec3f> snapshot;
};

// Everything the build tasks read and the output slots they write; each task writes only its
// own shaft's strands, points and samples.
struct GrowPass {
    // The references are to the caller's arguments and locals, so the pass must not outlive the
    // growFeathers call that made it.
    const StrandSet& shafts;
    const PropagateSettings& settings;
    const ScalpMesh* scalp;
    const std::vector<ShaftPlan>& plans;
    const std::vector<float>& featherIds;
    const std::vector<float>& clumpIds;
    // Per shaft: its first group in clumpIds, first output strand and first rachis sample.
    const std::vector<uint64_t>& firstGroup;
    const std::vector<uint64_t>& firstStrand;
    const std::vector<uint64_t>& firstSample;

    uint64_t* ids = nullptr;
    StrandRoot* roots = nullptr;
    const uint64_t* offsets = nullptr;
    Vec3f* points = nullptr;
    float* widths = nullptr;
    // The shafts' widths when they carry one per point, else null.
    const std::vector<float>* shaftWidths = nullptr;
    std::vector<CarriedChannel> strandChannels = {};
    std::vector<CarriedChannel> pointChannels = {};
    FeatherChannelSlots feather = {};
    // Set when the settings ask for a rachis, otherwise null.
    RachisSample* samples = nullptr;

    void growShaft(std::size_t k) const;

private:
    void copyShaft(std::size_t k, uint64_t o) const;
    // Builds one side entry's barbs and writes the kept ones from output strand o on; returns
    // the next output strand.
    uint64_t growSideEntry(std::size_t k, std::size_t entry, GrowScratch& scratch,
                           uint64_t o) const;
    ShaftFrameSample shapeBarb(std::size_t k, const BarbPlan& barb, const ShaftFrame& frame,
                               Vec3f* out) const;
    void writeBarb(std::size_t k, const BarbPlan& barb, const ShaftFrameSample& at,
                   int32_t groupBase, uint64_t o) const;
    void writeNormal(uint64_t o, const Vec3f& normal) const {
        feather.normal[0][o] = normal.x;
        feather.normal[1][o] = normal.y;
        feather.normal[2][o] = normal.z;
    }
};

// Writes everything shaft k contributes: its own copy, its rachis samples and its barbs, side
// entry by side entry.
void GrowPass::growShaft(std::size_t k) const {
    const ShaftPlan& plan = plans[k];
    uint64_t o = firstStrand[k];
    if (settings.keepShaft)
        copyShaft(k, o++);
    // The negated test also stops a NaN length. The kept shaft is already copied by now, so its
    // laid-out strand is filled even when nothing grows; its vane normal then stays at the channel
    // default.
    if (!(plan.shaftLength > 0.0f) || (plan.barbs.empty() && !settings.rachis))
        return;
    // One per worker thread, reused from shaft to shaft. It still holds the previous shaft's data,
    // so each use must overwrite what it reads.
    thread_local GrowScratch scratch;
    const Vec3f* shaftPoints = shafts.strandPoints(k);
    const uint64_t n = shafts.strandPointCount(k);
    buildShaftFrame(shaftPoints, n, vaneUp(scalp, shafts.roots.get()[k], shaftPoints, n),
                    scratch.frame);
    // copyShaft runs before the frame exists, so the shaft's normal is filled in here, from the
    // frame at its root; o - 1 is the shaft's own strand.
    if (settings.keepShaft)
        writeNormal(o - 1, scratch.frame.frames[0].normal);
    // Must come before the barbs: shapeBarb hands these samples to rootBarbOnShaft.
    if (settings.rachis)
        rachisSamples(scratch.frame, settings.shaftWidth, settings.shaftWidthProfile,
                      samples + firstSample[k]);
    for (std::size_t entry = 0; entry < settings.sideCount; ++entry)
        o = growSideEntry(k, entry, scratch, o);
}

void GrowPass::copyShaft(std::size_t k, uint64_t o) const {
    const ShaftPlan& plan = plans[k];
    ids[o] = shafts.ids.get()[k];
    roots[o] = shafts.roots.get()[k];
    const uint64_t from = shafts.offsets.get()[k];
    const uint64_t n = shafts.strandPointCount(k);
    const uint64_t to = offsets[o];
    std::copy_n(shafts.points.get().data() + from, n, points + to);
    // Without one width per shaft point, the copy gets width 1 throughout.
    for (uint64_t j = 0; j < n; ++j)
        widths[to + j] = shaftWidths ? (*shaftWidths)[from + j] : 1.0f;
    for (const CarriedChannel& c : pointChannels)
        for (uint64_t j = 0; j < n; ++j)
            c.target[to + j] = valueOr(*c.source, from + j, c.fallback);
    for (const CarriedChannel& c : strandChannels)
        c.target[o] = valueOr(*c.source, k, c.fallback);
    feather.featherId[o] = featherIds[k];
    feather.isShaft[o] = 1.0f;
    // Where the shaft's tip lies along the vane: a shaft of length 10 in a reach of 12.5 gives
    // 0.8.
    feather.vaneTipU[o] = plan.reach > 0.0f ? std::min(1.0f, plan.shaftLength / plan.reach) : 1.0f;
}

uint64_t GrowPass::growSideEntry(std::size_t k, std::size_t entry, GrowScratch& scratch,
                                 uint64_t o) const {
    const ShaftPlan& plan = plans[k];
    const std::size_t begin = plan.entryBegin(entry);
    const std::size_t count = plan.entryEnd[entry] - begin;
    const BarbPlan* barbs = plan.barbs.data() + begin;
    // Group numbers restart in each side entry, while a shaft's clump ids form one run. If the
    // entries hold 3 and 2 groups, group 1 of the second entry is number 4 of the shaft.
    int32_t groupBase = 0;
    for (std::size_t e = 0; e < entry; ++e)
        groupBase += plan.groups[e];
    const ShaftFrame& frame = scratch.frame;
    // Without gathering no barb needs its neighbours, so kept barbs are shaped straight into the
    // output and thinned ones are not built at all.
    if (!gathersSplitGroups(barbs, count, plan.groups[entry], settings.splitAmount)) {
        for (std::size_t b = 0; b < count; ++b)
            if (barbs[b].kept) {
                writeBarb(k, barbs[b], shapeBarb(k, barbs[b], frame, points + offsets[o]),
                          groupBase, o);
                ++o;
            }
        return o;
    }
    // Every barb of the entry is built, kept or not: a thinned middle barb still draws its
    // group together.
    std::size_t slot = static_cast<std::size_t>(settings.segments) + 1;
    // The stride must hold the longest barb: with 8 segments and a down barb of 12 points it is
    // 12, not 9.
    for (std::size_t b = 0; b < count; ++b)
        slot = std::max<std::size_t>(slot, barbs[b].points);
    // Both buffers are resized together, so testing one covers the other.
    if (scratch.barbs.size() < count * slot) {
        scratch.barbs.resize(count * slot);
        scratch.snapshot.resize(count * slot);
    }
    for (std::size_t b = 0; b < count; ++b)
        shapeBarb(k, barbs[b], frame, scratch.barbs.data() + b * slot);
    gatherSplitGroups(barbs, count, scratch.barbs.data(), slot, scratch.snapshot.data(),
                      settings.segments, settings.splitAmount);
    // Thinned barbs have done their part in the gathering and drop out here; `o` advances for kept
    // ones alone, matching the laid-out point counts. The frame is sampled again because the
    // shaping loop discarded its samples.
    for (std::size_t b = 0; b < count; ++b)
        if (barbs[b].kept) {
            const Vec3f* built = scratch.barbs.data() + b * slot;
            std::copy_n(built, barbs[b].points, points + offsets[o]);
            writeBarb(k, barbs[b], sampleShaftFrame(frame, barbs[b].t), groupBase, o);
            ++o;
        }
    return o;
}

// Shapes the barb into `out`, which needs room for barb.points points, and returns the frame
// sample at its root so that writeBarb can reuse it.
ShaftFrameSample GrowPass::shapeBarb(std::size_t k, const BarbPlan& barb, const ShaftFrame& frame,
                                     Vec3f* out) const {
    const ShaftFrameSample at = sampleShaftFrame(frame, barb.t);
    buildBarbPoints(barb, at, settings, out);
    // Works on finished points, after the barb's extents were measured, so the vane coordinates
    // describe the barb before this step.
    if (settings.rootOnShaft)
        rootBarbOnShaft(out, barb.points, barbSideDirection(barb, at), samples + firstSample[k], at,
                        settings.shaftSides, plans[k].shaftLength);
    return at;
}

// Fills everything of output strand o except its points, which the caller writes.
void GrowPass::writeBarb(std::size_t k, const BarbPlan& barb, const ShaftFrameSample& at,
                         int32_t groupBase, uint64_t o) const {
    const ShaftPlan& plan = plans[k];
    ids[o] = barb.key;
    roots[o] = shafts.roots.get()[k];
    const uint64_t first = offsets[o];
    const uint64_t last = first + barb.points;
    // Point values of the shaft at the barb's root, between the two shaft points around it.
    const uint64_t shaftPoint = shafts.offsets.get()[k] + at.segment;
    // A linear blend: at fraction 0.25 between shaft values 2 and 4 the barb gets 2.5.
    const auto atRoot = [&](const std::vector<float>& values, float fallback) {
        const float a = valueOr(values, shaftPoint, fallback);
        return a + (valueOr(values, shaftPoint + 1, fallback) - a) * at.fraction;
    };
    // A positive width setting wins, then the shaft's width at the root, then 1. The value is
    // constant along the barb.
    const float width = settings.width > 0.0f ? settings.width
                        : shaftWidths         ? atRoot(*shaftWidths, 1.0f)
                                              : 1.0f;
    std::fill(widths + first, widths + last, width);
    for (const CarriedChannel& c : pointChannels)
        std::fill(c.target + first, c.target + last, atRoot(*c.source, c.fallback));
    for (const CarriedChannel& c : strandChannels)
        c.target[o] = valueOr(*c.source, k, c.fallback);

    // t is a fraction of arc length, so this is the root's distance along the shaft. With length
    // 10, t 0.5, `along` 2 and reach 12.5, vaneU is 0.4 and vaneTipU is 0.56.
    const float rootAlong = plan.shaftLength * barb.t;
    feather.featherId[o] = featherIds[k];
    feather.shaftU[o] = barb.t;
    feather.side[o] = static_cast<float>(barb.side);
    feather.barbIndex[o] = static_cast<float>(barb.index);
    feather.clumpId[o] = clumpIds[firstGroup[k] + static_cast<uint64_t>(groupBase + barb.group)];
    feather.vaneU[o] = plan.reach > 0.0f ? rootAlong / plan.reach : 0.0f;
    feather.vaneTipU[o] = plan.reach > 0.0f ? (rootAlong + barb.along) / plan.reach : 0.0f;
    // Relative to the widest barb and without a sign; the side channel tells left from right. The
    // half width dates from before thinning, so dropping barbs does not rescale the rest.
    feather.vaneTipV[o] = plan.halfWidth > 0.0f ? barb.sideExtent / plan.halfWidth : 0.0f;
    if (feather.isDown)
        feather.isDown[o] = barb.isDown ? 1.0f : 0.0f;
    writeNormal(o, at.normal);
}

// The output's channels carried over from the shafts, each paired with the shafts' values;
// with `ownOnly`, the feather channels the output writes itself are not among them.
std::vector<CarriedChannel> carriedChannels(const StrandSet::ChannelMap& from,
                                            StrandSet::ChannelMap& to, std::mutex& arrayMutex,
                                            bool ownOnly) {
    // Runs serially before the build, so the tasks get plain pointers. Without the name filter, a
    // shaft set that already has a barbIndex channel would pass its values on to the copied
    // shafts, which do not overwrite them.
    std::vector<CarriedChannel> carried;
    for (auto& [name, channel] : to) {
        const auto source = from.find(name);
        if (source != from.end() && !(ownOnly && isFeatherChannel(name)))
            carried.push_back({&source->second.values.get(), source->second.defaultValue,
                               channel.values.mutate(arrayMutex).data()});
    }
    return carried;
}

// Null when the output lacks the channel, as isDown does without a down zone.
float* strandSlots(StrandSet& out, const char* name) {
    std::vector<float>* values = out.mutableStrandChannel(name);
    return values ? values->data() : nullptr;
}

} // namespace

// `lengths` and `angles` hold one resolved value per shaft, in shaft order. A pointBudget of 0 or
// less means no thinning.
StrandSet growFeathers(const StrandSet& shafts, const PropagateSettings& settings,
                       const std::vector<float>& lengths, const std::vector<float>& angles,
                       const ScalpMesh* scalp, double pointBudget, const std::string& name) {
    const uint64_t shaftCount = shafts.strandCount();
    const std::vector<uint64_t>& shaftIds = shafts.ids.get();
    // The barbs of every shaft in one array, each shaft its own stretch of it: one allocation
    // per shaft in the loop and their frees after it on one thread were 10,000 a run.
    const std::size_t room = barbRoom(settings);
    // The plans hold spans into this array, so it must neither be resized nor freed before the
    // build is done. Shaft k owns the stretch from k * room on, which lets the tasks below plan
    // without locks.
    detail::FreshVector<BarbPlan> barbs = detail::unconstructedVector<BarbPlan>(shaftCount * room);
    std::vector<ShaftPlan> plans(shaftCount);
    parallelFor(0, shaftCount, [&](std::size_t k) {
        plans[k] =
            planShaft(settings, shaftIds[k], shafts.strandPoints(k), shafts.strandPointCount(k),
                      lengths[k], angles[k], std::span<BarbPlan>(barbs.data() + k * room, room));
        // Before any thinning: a barb's extents do not depend on which barbs are kept.
        measureVane(plans[k], settings);
    });

    uint64_t total = pointTotal(shafts, plans, settings.keepShaft);
    if (pointBudget > 0.0 && static_cast<double>(total) > pointBudget) {
        // A budget of 1 million against 4 million points gives 0.25, the share of barbs to keep.
        // Each barb is decided by its own key, so the outcome is near the budget rather than
        // exactly on it, and kept shafts are not thinned.
        const auto ratio = static_cast<float>(pointBudget / static_cast<double>(total));
        parallelFor(0, shaftCount, [&](std::size_t k) { thinShaftPlan(plans[k], ratio); });
        total = pointTotal(shafts, plans, settings.keepShaft);
    }
    // Tested after thinning, so a budget can bring a set that is too large below the ceiling.
    if (total > pointCeiling)
        throw GraphError(pointCeilingMessage(total));

    const std::vector<float> featherIds = stableStrandIds(shaftIds);
    std::vector<uint64_t> groupKeys;
    std::vector<uint64_t> firstGroup(shaftCount);
    std::vector<uint64_t> firstStrand(shaftCount);
    std::vector<uint64_t> sampleCounts(shaftCount, 0);
    uint64_t strands = 0;
    for (uint64_t k = 0; k < shaftCount; ++k) {
        firstGroup[k] = groupKeys.size();
        // Keys come from the shaft's id and the group number, not from the shaft's position in the
        // set, so reordering shafts leaves the keys unchanged.
        const uint64_t base = hashMix(shaftIds[k] ^ groupSalt);
        for (int32_t q = 0; q < plans[k].groupCount(); ++q)
            groupKeys.push_back(hashCombine(base, static_cast<uint64_t>(q)));
        // With shafts kept and 3, 0 and 5 barbs kept, the first strands are 0, 4 and 5, and there
        // are 11 strands in all.
        firstStrand[k] = strands;
        strands += (settings.keepShaft ? 1 : 0) + plans[k].keptCount;
        // Uses the same length test as growShaft's early return, so a shaft whose samples would go
        // unwritten reserves none.
        if (settings.rachis && plans[k].shaftLength > 0.0f)
            sampleCounts[k] = shafts.strandPointCount(k);
    }
    // Made from the keys of all shafts at once, so it has to follow the loop; firstGroup then
    // finds each shaft's run in the result.
    const std::vector<float> clumpIds = stableStrandIds(groupKeys);

    StrandSet out = layOutFeathers(shafts, settings, plans, firstStrand, strands);
    std::shared_ptr<FeatherLayer> layer;
    std::vector<uint64_t> firstSample;
    // A group id alone also calls for a layer. Without a rachis the sample counts are all 0, so
    // that layer carries the name and group but no feathers.
    if (settings.rachis || settings.groupId > 0)
        layer = featherLayerFor(settings, name, sampleCounts, featherIds, firstSample);

    // Filled by position, so the order must follow the members of GrowPass; several neighbours
    // share a type and would swap unnoticed.
    GrowPass pass{shafts,   settings,   scalp,       plans,      featherIds,
                  clumpIds, firstGroup, firstStrand, firstSample};
    // Write access is obtained once, before the tasks start. None of these arrays may be resized
    // until the build has finished.
    pass.ids = out.ids.mutate(out.arrayMutex).data();
    pass.roots = out.roots.mutate(out.arrayMutex).data();
    pass.offsets = out.offsets.get().data();
    pass.points = out.points.mutate(out.arrayMutex).data();
    pass.widths = out.widths.mutate(out.arrayMutex).data();
    // Widths of another size are ignored as a whole, and width 1 stands in.
    if (shafts.widths.get().size() == shafts.pointCount())
        pass.shaftWidths = &shafts.widths.get();
    pass.strandChannels =
        carriedChannels(shafts.strandChannels, out.strandChannels, out.arrayMutex, true);
    // No name filter here: the feather channels are strand channels, so a point channel of the
    // same name does not clash.
    pass.pointChannels =
        carriedChannels(shafts.pointChannels, out.pointChannels, out.arrayMutex, false);
    // Also filled by position, with float pointers throughout: a swapped pair would compile and
    // write values into the wrong channel.
    pass.feather = {strandSlots(out, "featherId"),
                    strandSlots(out, "shaftU"),
                    strandSlots(out, "side"),
                    strandSlots(out, "barbIndex"),
                    strandSlots(out, "isShaft"),
                    strandSlots(out, "clumpId"),
                    strandSlots(out, "vaneU"),
                    strandSlots(out, "vaneTipU"),
                    strandSlots(out, "vaneTipV"),
                    strandSlots(out, "isDown"),
                    {strandSlots(out, "vaneNormalX"), strandSlots(out, "vaneNormalY"),
                     strandSlots(out, "vaneNormalZ")}};
    if (layer && settings.rachis)
        pass.samples = layer->rachisSamples.data();
    out.invalidateCaches();
    parallelFor(0, shaftCount, [&](std::size_t k) { pass.growShaft(k); });

    if (settings.keepShaft)
        out.instances = shafts.instances;
    out.cards = shafts.cards;
    out.feathers = shafts.feathers;
    // Replaces any groupId carried over from the shafts on every output strand, kept shafts
    // included. Without a positive setting the carried values stand.
    if (settings.groupId > 0) {
        std::vector<float>* group = out.mutableStrandChannel("groupId");
        if (!group)
            group = &out.addStrandChannel("groupId", 0.0f);
        std::fill(group->begin(), group->end(), static_cast<float>(settings.groupId));
    }
    // Has to follow the assignment of the shafts' own layers, which would otherwise replace the
    // new one.
    if (layer)
        out.feathers.push_back(std::move(layer));
    return out;
}

} // namespace velloran
