#pragma once

#include "strands/ScalpHistory.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velloran {

// Keeps the scalp points of recently used frames so that a scalp history fetches only frames it
// does not hold, and hands out the same history again while nothing changed. Times are keys in
// whole microseconds. Not thread-safe: its owner calls it from one thread at a time.
class ScalpHistoryCache {
public:
    // Reads the scalp points of keys[i].
    using Fetch = std::function<std::vector<Vec3f>(std::size_t i)>;

    // The history of the frames `keys` (in that order) around the current time `key`, whose
    // scalp is currentPoints: null when keys or currentPoints is empty. Fetches, on the calling
    // thread and in key order, each frame not held (every frame with refresh); a fetched frame
    // with another point count stands in as currentPoints. Frames further than
    // (keys + 48) frames from key that are not wanted are dropped.
    std::shared_ptr<const ScalpHistory> at(int64_t key, const std::vector<int64_t>& keys,
                                           double secondsPerFrame,
                                           const std::vector<Vec3f>& currentPoints,
                                           const Fetch& fetch, bool refresh,
                                           const std::vector<double>& times);
    // Drops every frame and the history.
    void clear();

    const std::map<int64_t, std::vector<Vec3f>>& frames() const { return frames_; }
    uint64_t version() const { return version_; }
    uint64_t fetches() const { return fetches_; }

private:
    std::map<int64_t, std::vector<Vec3f>> frames_;
    uint64_t version_ = 0; // raised on every change of frames_
    uint64_t fetches_ = 0;
    std::shared_ptr<const ScalpHistory> history_;
    int64_t historyKey_ = 0;
    std::vector<int64_t> historyKeys_;
    uint64_t historyVersion_ = 0;
};

} // namespace velloran
