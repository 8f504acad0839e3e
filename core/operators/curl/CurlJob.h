#pragma once

#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlPlan.h"
#include "strands/RampTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class ProfileTable;
class ScalarField;
class ScalpMesh;
class StrandSet;
struct CurlClumps;
struct CurlSettings;

// Which input point a curled point comes from, and how far towards the next one: 0 for the
// input point itself, strictly between 0 and 1 for an added point.
struct CurlPointRef {
    uint32_t point = 0;
    float fraction = 0.0f;
};

// How many strands curlPlansFor takes at once.
constexpr std::size_t curlBatchSize = 8;

// One thread's working space, reused from strand to strand: a centre line and a plan for each
// strand of a batch.
struct CurlScratch {
    std::array<CurlCentreLine, curlBatchSize> lines;
    std::array<CurlPlan, curlBatchSize> plans;
    std::vector<CurlPointRef> refs;
};

// What every strand of one evaluation is curled with, shared read-only by the strand tasks.
struct CurlJob {
    const StrandSet& strands;
    const CurlSettings& settings;
    const ScalarField& radius;
    bool radiusPerPoint = false;
    const RampTable& profile;
    const ProfileTable& profileTable;
    // One width per input point, or null: a coil's radius is then coilWidths.
    const float* coilWidths = nullptr;
    // Null with strand coherence.
    const CurlClumps* clumps = nullptr;
    const ScalpMesh* scalp = nullptr;

    // The radius of point j of strand i before the profile and the ease.
    float radiusAt(uint64_t i, uint64_t j) const;
    // Whether radiusAt reads the point (a radius per point, a coil's widths), not only the strand.
    bool radiusVaries() const;
    // The scalp normal at strand i's root, zero without one.
    Vec3f rootNormal(uint64_t i) const;
};

// Strand i's radiusAt, read once for the strand where it does not vary along it: a call per
// point was 3 % of Curl.
class StrandRadius {
public:
    StrandRadius(const CurlJob& job, uint64_t i)
        : job_(job), i_(i), varies_(job.radiusVaries()),
          value_(varies_ ? 0.0f : job.radiusAt(i, 0)) {}

    float at(uint64_t j) const { return varies_ ? job_.radiusAt(i_, j) : value_; }

private:
    const CurlJob& job_;
    uint64_t i_;
    bool varies_;
    float value_;
};

// The plan strand i curls by: its clump's for a clump member, else the scratch plan rebuilt for
// it. Leaves the strand's centre line in the scratch's first line.
const CurlPlan& curlPlanFor(const CurlJob& job, uint64_t i, CurlScratch& scratch);

// curlPlanFor for `count` (at most curlBatchSize) strands of two or more points: plans[b] for
// strands[b], its centre line in scratch.lines[b]. The same plans as one at a time, built faster.
void curlPlansFor(const CurlJob& job, const uint64_t* strands, std::size_t count,
                  CurlScratch& scratch, const CurlPlan** plans);

} // namespace velloran
