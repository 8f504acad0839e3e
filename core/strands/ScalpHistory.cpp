/*
 * Builds a scalp history in one go: trims the times, hashes the contents, then moves the arrays
 * into the shared object. The hash has to come before the moves, which empty its inputs.
 */
#include "strands/ScalpHistory.h"

#include "strands/hash.h"

#include <utility>

namespace velloran {

std::shared_ptr<const ScalpHistory>
makeScalpHistory(double step, std::vector<std::vector<Vec3f>> frames, std::vector<double> times) {
    if (times.size() > frames.size())
        times.resize(frames.size());
    uint64_t h = hashRawBytes(0x87ac534608f6c646ull, &step, sizeof step);
    // Counts are folded in ahead of the elements, so the same points split differently between
    // frames feed the hash a different sequence.
    h = hashCombine(h, uint64_t{frames.size()});
    for (const std::vector<Vec3f>& frame : frames) {
        h = hashCombine(h, uint64_t{frame.size()});
        for (const Vec3f& p : frame)
            h = hashCombine(hashCombine(hashCombine(h, p.x), p.y), p.z);
    }
    h = hashCombine(h, uint64_t{times.size()});
    for (const double& t : times)
        h = hashRawBytes(h, &t, sizeof t);
    auto history = std::make_shared<ScalpHistory>();
    history->step = step;
    history->frames = std::move(frames);
    history->times = std::move(times);
    history->hash = h;
    return history;
}

} // namespace velloran
