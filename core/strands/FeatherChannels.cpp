/*
 * Gives read access to a set's feather channels and places strand points in feather space. The
 * constructor resolves each channel through perStrand, and the later lookups rely on its size
 * check instead of testing bounds, so a strand index must be below the set's strand count. Callers
 * check valid or hasVane before sample. The vane normals follow the same pattern with their own
 * small view.
 */
#include "strands/FeatherChannels.h"

#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// A channel of the wrong length is treated as absent, so a non-null result can be indexed by
// strand without another check.
const std::vector<float>* perStrand(const StrandSet& set, const char* name) {
    const std::vector<float>* values = set.strandChannel(name);
    return values != nullptr && values->size() == set.strandCount() ? values : nullptr;
}

// The side value rounded half away from zero; NaN gives 0 and huge values clamp.
int32_t roundedSide(float value) {
    const int64_t whole = detail::wholeToInt64(std::round(value));
    // Clamping while still in 64 bits keeps the narrowing cast in range.
    return static_cast<int32_t>(std::clamp<int64_t>(whole, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

FeatherChannels::FeatherChannels(const StrandSet& set)
    : strands(&set), vaneU(perStrand(set, "vaneU")), vaneTipU(perStrand(set, "vaneTipU")),
      vaneTipV(perStrand(set, "vaneTipV")), side(perStrand(set, "side")),
      featherId(perStrand(set, "featherId")), isShaft(perStrand(set, "isShaft")) {}

bool FeatherChannels::valid() const {
    return vaneU != nullptr && vaneTipU != nullptr && vaneTipV != nullptr;
}

bool FeatherChannels::hasVane(uint64_t strand) const {
    return valid() && (featherId == nullptr || (*featherId)[strand] >= 0.0f);
}

FeatherSample FeatherChannels::sample(uint64_t strand, uint64_t point, uint64_t pointCount) const {
    // A strand of one point would divide by zero, so it sits at the root. Point 2 of 5 gives t
    // 0.5; with u running from 0.2 to 0.6 and a tip v of 0.8, both u and v come out as 0.4.
    const float t =
        pointCount < 2 ? 0.0f : static_cast<float>(point) / static_cast<float>(pointCount - 1);
    const float rootU = (*vaneU)[strand];
    FeatherSample s;
    s.u = rootU + ((*vaneTipU)[strand] - rootU) * t;
    s.v = t * (*vaneTipV)[strand];
    s.side = side != nullptr ? roundedSide((*side)[strand]) : 0;
    const bool shaft = isShaft != nullptr && (*isShaft)[strand] > 0.5f;
    // Only the reported t is zeroed on a shaft; u and v above still follow the point along the
    // strand.
    s.t = shaft ? 0.0f : t;
    s.onBarb = !shaft;
    return s;
}

uint64_t FeatherChannels::featherKey(uint64_t strand) const {
    const StrandRoot& root = strands->roots.get()[strand];
    // The two branches start from different constants, so a scalp face and a feather id with the
    // same number do not begin from the same hash.
    if (root.face >= 0) {
        const uint64_t face = static_cast<uint64_t>(static_cast<int64_t>(root.face));
        return hashCombine(hashCombine(hashCombine(uint64_t{0xFEA7}, face), root.u), root.v);
    }
    // Truncation gives 3.0 and 3.7 the same id. Without the channel, all strands off the scalp
    // share id 0.
    const int64_t id =
        featherId != nullptr ? detail::wholeToInt64(std::trunc((*featherId)[strand])) : 0;
    return hashCombine(uint64_t{0xFEA8}, static_cast<uint64_t>(id));
}

FeatherVaneNormals featherVaneNormals(const StrandSet& strands) {
    const FeatherVaneNormals normals{perStrand(strands, "vaneNormalX"),
                                     perStrand(strands, "vaneNormalY"),
                                     perStrand(strands, "vaneNormalZ")};
    if (normals.x == nullptr || normals.y == nullptr || normals.z == nullptr)
        return {};
    return normals;
}

bool vaneNormalAt(const FeatherVaneNormals& normals, uint64_t strand, Vec3f& out) {
    // Testing x is enough for a view from featherVaneNormals, which sets all three pointers or
    // none.
    if (normals.x == nullptr)
        return false;
    const Vec3f n{(*normals.x)[strand], (*normals.y)[strand], (*normals.z)[strand]};
    // Written as a negation so that a NaN length fails too; `out` is then left untouched.
    if (!(length(n) > 0.5f))
        return false;
    out = n;
    return true;
}

} // namespace velloran
