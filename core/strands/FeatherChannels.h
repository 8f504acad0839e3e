#pragma once

#include "strands/FeatherPattern.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The per-strand feather channels of a set, each null when absent or not one value per strand.
struct FeatherChannels {
    const StrandSet* strands = nullptr;
    const std::vector<float>* vaneU = nullptr;
    const std::vector<float>* vaneTipU = nullptr;
    const std::vector<float>* vaneTipV = nullptr;
    const std::vector<float>* side = nullptr;
    const std::vector<float>* featherId = nullptr;
    const std::vector<float>* isShaft = nullptr;

    // Looks the channels up; the set must outlive this view.
    explicit FeatherChannels(const StrandSet& set);

    // "vaneU", "vaneTipU" and "vaneTipV" are all there.
    bool valid() const;
    // valid, and strand s is a feather strand (or there is no "featherId").
    bool hasVane(uint64_t strand) const;
    // Point j of the strand's n points in feather space (t 0 and not on a barb on a shaft);
    // requires valid.
    FeatherSample sample(uint64_t strand, uint64_t point, uint64_t pointCount) const;
    // A key equal for strands of one root (off the scalp: of one feather id).
    uint64_t featherKey(uint64_t strand) const;
};

// The "vaneNormalX", "vaneNormalY" and "vaneNormalZ" channels, all null unless all three are
// there with one value per strand.
struct FeatherVaneNormals {
    const std::vector<float>* x = nullptr;
    const std::vector<float>* y = nullptr;
    const std::vector<float>* z = nullptr;
};

FeatherVaneNormals featherVaneNormals(const StrandSet& strands);

// The strand's vane normal (not normalised) in out when the normals are there and it is longer
// than 0.5; false otherwise.
bool vaneNormalAt(const FeatherVaneNormals& normals, uint64_t strand, Vec3f& out);

} // namespace velloran
