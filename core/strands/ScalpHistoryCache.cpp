/*
 * Serves scalp histories from a map of frames by time, fetching what is missing. A call to at
 * first drops frames that no longer fit the current scalp, then fetches, evicts, and finally
 * reuses or rebuilds the history. The version counter ties these steps together: it rises when
 * points are added or altered, and a history built at another version is not handed out again.
 */
#include "strands/ScalpHistoryCache.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

bool contains(const std::vector<int64_t>& keys, int64_t k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

// |a - b| without overflow.
uint64_t keyDistance(int64_t a, int64_t b) {
    // Unsigned subtraction wraps to the right distance even across zero: a = 3 and b = -2 give 5,
    // and the two extreme keys give 2^64 - 1, which a signed result could not hold.
    return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                 : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

} // namespace

void ScalpHistoryCache::clear() {
    frames_.clear();
    history_.reset();
    ++version_;
}

std::shared_ptr<const ScalpHistory>
ScalpHistoryCache::at(int64_t key, const std::vector<int64_t>& keys, double secondsPerFrame,
                      const std::vector<Vec3f>& currentPoints, const Fetch& fetch, bool refresh,
                      const std::vector<double>& times) {
    if (keys.empty() || currentPoints.empty())
        return nullptr;

    // Another scalp at the current time (Vec3f equality: a NaN never matches), or another
    // point count, makes every cached frame stale.
    if (const auto it = frames_.find(key); it != frames_.end() && it->second != currentPoints)
        clear();
    // Looking at one entry is enough, because every stored frame has the same point count: fetched
    // frames of another size are replaced before they are stored.
    if (!frames_.empty() && frames_.begin()->second.size() != currentPoints.size())
        clear();
    if (frames_.try_emplace(key, currentPoints).second)
        ++version_;

    bool changed = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int64_t k = keys[i];
        const auto it = frames_.find(k);
        if (it != frames_.end() && !refresh)
            continue;
        // The iterator found above is used after this call, so fetch must not clear this cache.
        std::vector<Vec3f> points = fetch(i);
        ++fetches_;
        if (points.size() != currentPoints.size())
            points = currentPoints;
        if (it == frames_.end()) {
            frames_.try_emplace(k, std::move(points));
            ++version_;
        } else if (it->second != points) {
            it->second = std::move(points);
            ++version_;
            changed = true;
        }
    }
    // A refetched frame that differs suggests the scalp was edited, so held frames that were not
    // read again in this call can no longer be relied on and are dropped.
    if (changed)
        std::erase_if(frames_, [&](const auto& entry) {
            return entry.first != key && !contains(keys, entry.first);
        });

    // Keep the wanted frames plus a margin of 48 frames' duration.
    const double window =
        std::round((static_cast<double>(keys.size()) + 48.0) * secondsPerFrame * 1000000.0);
    // Two keys at 0.04 seconds per frame give a window of 50 * 0.04 * 1000000 = 2000000
    // microseconds; an unwanted frame exactly that far away is kept.
    std::erase_if(frames_, [&](const auto& entry) {
        return static_cast<double>(keyDistance(entry.first, key)) > window &&
               !contains(keys, entry.first);
    });

    // An equal version_ stands in for comparing the points of all wanted frames.
    if (history_ && key == historyKey_ && keys == historyKeys_ && version_ == historyVersion_ &&
        history_->times == times)
        return history_;

    std::vector<std::vector<Vec3f>> wanted;
    wanted.reserve(keys.size());
    // The lookup cannot fail: the loop above stored each wanted key and both evictions spare them.
    // Points are copied, so the cache keeps its own, and a repeated key gives a repeated frame.
    for (const int64_t k : keys)
        wanted.push_back(frames_.at(k));
    history_ = makeScalpHistory(secondsPerFrame, std::move(wanted), times);
    historyKey_ = key;
    historyKeys_ = keys;
    historyVersion_ = version_;
    return history_;
}

} // namespace velloran
