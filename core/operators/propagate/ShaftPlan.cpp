/*
 * Decides which barbs a shaft gets, and how long, angled and curled each is. planShaft fills the
 * caller's room and returns a plan whose barbs are a span into it, so the room must outlive the
 * plan; thinShaftPlan and measureVane then update those same barbs in place. The random draws come
 * from hashes of the shaft id, side, barb number and seed, so a plan does not depend on which
 * shafts were planned before it.
 */
#include "operators/propagate/ShaftPlan.h"

#include "operators/detail/goldenGamma.h"
#include "operators/propagate/barbShape.h"
#include "strands/Polyline.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using detail::goldenGamma;

// The salts keep the kinds of draw apart. Without them, down barb j and vane barb j on the same
// side would share a key, and so their random values.
constexpr uint64_t downSalt = 0xd0e7e5;
constexpr uint64_t vaneSalt = 0xfea7e5;
constexpr uint64_t aroundSalt = 0xa70d;
constexpr uint64_t splitSalt = 0x5b17;
// The golden angle: barbs around a shaft spiral by it, so that none lines up with another.
constexpr float goldenTurn = 2.3999631f;
// Down barbs spread by at least 15 degrees and a quarter of their length.
constexpr float downAngleSpread = 0.2617994f;
constexpr float downLengthSpread = 0.25f;

// The three unit draws of a barb: length, angle, curl.
struct BarbDraws {
    float length = 0.0f;
    float angle = 0.0f;
    float curl = 0.0f;
};

// The draws are the SplitMix64 finaliser of r + 2G, r + 3G and r + 4G, which hashMix gives as
// hashMix(r + G) and so on.
BarbDraws barbDraws(uint64_t key, uint64_t seed) {
    // The seed enters here and not in the key, so a barb's key stays the same when the seed
    // changes.
    const uint64_t r = hashMix(hashCombine(key, seed));
    return {unitFloat(hashMix(r + goldenGamma)), unitFloat(hashMix(r + 2 * goldenGamma)),
            unitFloat(hashMix(r + 3 * goldenGamma))};
}

// Maps a draw from 0..1 to -1..1, so that a spread goes both ways: 0.75 becomes 0.5.
float centred(float u) { return 2.0f * u - 1.0f; }

// An asymmetry of 0.3 scales left barbs by 0.7 and right barbs by 1.3; side 0 stays at 1.
float sideScale(const PropagateSettings& settings, int32_t side) {
    if (side < 0)
        return 1.0f - settings.asymmetry;
    return side > 0 ? 1.0f + settings.asymmetry : 1.0f;
}

// Numbers the split groups of one side entry's vane barbs [first, end) and returns how many
// there are: each barb after the first opens a new group with the chance that spreads
// `splits` groups over the barbs.
int32_t numberSplitGroups(std::span<BarbPlan> barbs, std::size_t first, std::size_t end,
                          const PropagateSettings& settings) {
    const std::size_t n = end - first;
    if (n == 0)
        return 0;
    // With 5 splits over 41 barbs the chance is 4 / 40 = 0.1, so about four of the 40 later barbs
    // open a group, five groups on average. One barb alone takes chance 0, which also avoids
    // dividing by zero.
    const float chance = settings.splits <= 1.0f || n < 2
                             ? 0.0f
                             : std::min(1.0f, (settings.splits - 1.0f) / static_cast<float>(n - 1));
    int32_t group = 0;
    for (std::size_t b = first; b < end; ++b) {
        if (b > first && unitFloat(hashCombine(barbs[b].key, settings.seed ^ splitSalt)) < chance)
            ++group;
        barbs[b].group = group;
    }
    return group + 1;
}

} // namespace

// Group numbers start again at 0 in each side entry, so the shaft's total is the sum over the
// entries.
int32_t ShaftPlan::groupCount() const {
    int32_t total = 0;
    for (const int32_t g : groups)
        total += g;
    return total;
}

// The room planShaft needs, as it can plant this many barbs: 40 vane and 20 down barbs on two
// sides need 120.
std::size_t barbRoom(const PropagateSettings& settings) {
    const auto perSide = std::max(settings.vaneCount, 0) + std::max(settings.downCount, 0);
    return static_cast<std::size_t>(perSide) * settings.sideCount;
}

ShaftPlan planShaft(const PropagateSettings& settings, uint64_t shaftId, const Vec3f* points,
                    std::size_t count, float lengthValue, float angleValue,
                    std::span<BarbPlan> room) {
    ShaftPlan plan;
    const int32_t c = settings.vaneCount;
    const int32_t d = settings.downCount;
    if (count < 2)
        return plan;
    const float shaftLength = polylineLength(points, count);
    // Written as a negated comparison so that a NaN length is turned away as well.
    if (!(shaftLength > 0.0f) || !std::isfinite(shaftLength))
        return plan;
    // Set before the return for no barbs, so that measureVane still gets the shaft's own length as
    // the reach.
    plan.shaftLength = shaftLength;
    if (c + d == 0)
        return plan;
    const float shortest = shaftLength * 0.000001f;
    // Each shaft's spiral starts at its own random turn, so neighbouring plumes do not line up.
    const float phase0 = settings.around
                             ? unitFloat(hashCombine(shaftId, settings.seed ^ aroundSalt)) * kTwoPi
                             : 0.0f;
    const auto phaseOf = [&](int32_t j) {
        return settings.around ? static_cast<float>(j) * goldenTurn + phase0 : 0.0f;
    };
    std::size_t planted = 0;

    for (std::size_t entry = 0; entry < settings.sideCount; ++entry) {
        const int32_t side = settings.sides[entry];
        const float scale = sideScale(settings, side);
        // Gives left, around and right the values 1, 2 and 3, so the two sides of a shaft draw
        // differently.
        const auto sideKey = static_cast<uint64_t>(side + 2);
        // Barb j of n spread over the zone [from, to], with its key, place and side.
        const auto barbOf = [&](uint64_t base, int32_t j, float from, float to, int32_t n) {
            BarbPlan barb;
            barb.key = hashCombine(base, static_cast<uint64_t>(j));
            // Barbs sit in the middle of equal slots: four barbs from 0.2 to 1.0 stand at 0.3,
            // 0.5, 0.7 and 0.9, clear of both ends.
            barb.t = from + (to - from) * (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
            barb.phase = phaseOf(j);
            barb.side = side;
            barb.sideEntry = static_cast<int32_t>(entry);
            return barb;
        };
        const auto plant = [&](const BarbPlan& barb) {
            // Skipped barbs leave no hole in the room, but the others keep their index, so indices
            // can have gaps. NaN fails the first comparison.
            if (barb.length > shortest && std::isfinite(barb.length))
                room[planted++] = barb;
        };
        const std::size_t downFirst = planted;
        const uint64_t downBase = hashCombine(hashCombine(shaftId, downSalt), sideKey);
        for (int32_t j = 0; j < d; ++j) {
            BarbPlan barb = barbOf(downBase, j, settings.start, settings.downEnd, d);
            const BarbDraws u = barbDraws(barb.key, settings.seed);
            barb.length =
                settings.lengthProfile.evaluate(barb.t) * lengthValue * scale *
                settings.downLength *
                (1.0f + centred(u.length) * std::max(downLengthSpread, settings.lengthRandom));
            barb.angle = settings.angleProfile.evaluate(barb.t) * angleValue +
                         centred(u.angle) * std::max(downAngleSpread, settings.angleRandom);
            // The factor runs from 0.6 to 1.4: a curl of 140 degrees gives 84 to 196.
            barb.curl = (0.6f + 0.8f * u.curl) * settings.downCurl;
            barb.index = j;
            barb.isDown = true;
            barb.points = static_cast<uint32_t>(settings.downSegments + 1);
            plant(barb);
        }
        // Down barbs come first, so each entry's down and vane barbs form two unbroken ranges for
        // the grouping below.
        const std::size_t vaneFirst = planted;
        const uint64_t vaneBase = hashCombine(hashCombine(shaftId, vaneSalt), sideKey);
        for (int32_t j = 0; j < c; ++j) {
            BarbPlan barb = barbOf(vaneBase, j, settings.vaneStart, settings.end, c);
            const BarbDraws u = barbDraws(barb.key, settings.seed);
            barb.length = settings.lengthProfile.evaluate(barb.t) * lengthValue * scale *
                          (1.0f + centred(u.length) * settings.lengthRandom);
            barb.angle = settings.angleProfile.evaluate(barb.t) * angleValue +
                         centred(u.angle) * settings.angleRandom;
            barb.curl = settings.curlProfile.evaluate(barb.t) * settings.curl;
            barb.index = d + j;
            barb.points = static_cast<uint32_t>(settings.segments + 1);
            plant(barb);
        }
        int32_t groups = numberSplitGroups(room, vaneFirst, planted, settings);
        // The planted down barbs share one group numbered after the vane's: with vane groups 0 to
        // 4 they get 5, and the entry has 6.
        if (vaneFirst > downFirst) {
            for (std::size_t b = downFirst; b < vaneFirst; ++b)
                room[b].group = groups;
            ++groups;
        }
        plan.groups[entry] = groups;
        plan.entryEnd[entry] = planted;
    }
    plan.barbs = room.first(planted);
    plan.keptCount = planted;
    for (const BarbPlan& barb : plan.barbs)
        plan.keptPoints += barb.points;
    return plan;
}

void thinShaftPlan(ShaftPlan& plan, float ratio) {
    plan.keptCount = 0;
    plan.keptPoints = 0;
    for (BarbPlan& barb : plan.barbs) {
        // A barb's draw is the same at each ratio, so lowering the ratio only removes barbs. They
        // are marked and not erased, which keeps the groups and entry ends valid.
        barb.kept = ratio > unitFloat(hashMix(barb.key));
        if (barb.kept) {
            ++plan.keptCount;
            plan.keptPoints += barb.points;
        }
    }
}

// Measures thinned barbs too, so the vane's size does not change with the ratio.
void measureVane(ShaftPlan& plan, const PropagateSettings& settings) {
    plan.reach = plan.shaftLength;
    plan.halfWidth = 0.0f;
    for (BarbPlan& barb : plan.barbs) {
        const BarbExtents extents = barbExtents(barb, settings);
        barb.along = extents.along;
        barb.sideExtent = extents.side;
        // On a shaft of length 10, a barb at 0.95 that extends 2 along it reaches 11.5, past the
        // tip.
        plan.reach = std::max(plan.reach, plan.shaftLength * barb.t + barb.along);
        plan.halfWidth = std::max(plan.halfWidth, barb.sideExtent);
    }
}

} // namespace velloran
