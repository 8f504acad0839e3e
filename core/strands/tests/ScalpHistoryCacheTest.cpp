/*
 * Exercises ScalpHistoryCache, which stores scalp points by time key and hands out shared
 * histories built from them. Caller wraps one cache, supplies its fetch callback and counts how
 * often that runs, so tests can tell reuse from fetching. The scalp is a pure function of the key,
 * so a stored frame can be checked by computing it again. The tests go through reuse, the limits
 * of the stored window, clearing, refreshing and empty requests.
 */
#include "strands/ScalpHistoryCache.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Must agree with frameKeys: 0.04 seconds are 40000 microseconds.
constexpr double secondsPerFrame = 0.04; // 25 fps
constexpr int64_t frameKeys = 40000;     // one frame in microseconds

// The scalp of an animated mesh at a time key: three points that move with time.
std::vector<Vec3f> scalpAt(int64_t key) {
    // Turns microseconds into seconds. Each of the three points has a coordinate that follows t,
    // so a frame stored under the wrong key does not compare equal.
    const float t = static_cast<float>(key) * 1e-6f;
    return {{t, 0, 0}, {0, t, 1}, {1, 1, t}};
}

// The keys of the `count` frames before `key`, nearest first.
std::vector<int64_t> framesBefore(int64_t key, int count) {
    std::vector<int64_t> keys;
    for (int i = 1; i <= count; ++i)
        keys.push_back(key - i * frameKeys);
    return keys;
}

// Calls the cache like the scene does, fetching from scalpAt and counting the fetches.
struct Caller {
    ScalpHistoryCache cache;
    // Reset at the start of each call, so it holds the fetches of the latest call, not a total.
    int fetched = 0;

    std::shared_ptr<const ScalpHistory> at(int64_t key, const std::vector<int64_t>& keys,
                                           const std::vector<double>& times = {},
                                           bool refresh = false) {
        return atWithScalp(key, keys, scalpAt(key), times, refresh);
    }
    std::shared_ptr<const ScalpHistory> atWithScalp(int64_t key, const std::vector<int64_t>& keys,
                                                    const std::vector<Vec3f>& current,
                                                    const std::vector<double>& times = {},
                                                    bool refresh = false) {
        fetched = 0;
        // The callback receives an index into keys, not a time key. It captures keys by reference
        // and is meant to run during this call.
        return cache.at(
            key, keys, secondsPerFrame, current,
            [&](std::size_t i) {
                ++fetched;
                return scalpAt(keys[i]);
            },
            refresh, times);
    }
};

TEST(ScalpHistoryCache, FetchesOnlyMissingFramesAndReusesTheHistory) {
    Caller caller;
    const int64_t now = 100 * frameKeys;
    const auto first = caller.at(now, framesBefore(now, 3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(caller.fetched, 3);
    EXPECT_EQ(caller.cache.fetches(), 3u);
    EXPECT_EQ(first->step, secondsPerFrame);
    ASSERT_EQ(first->frames.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first->frames[i], scalpAt(now - (i + 1) * frameKeys));

    // Compares pointers: the same request must return the very same history object, not an equal
    // copy.
    EXPECT_EQ(caller.at(now, framesBefore(now, 3)), first);
    EXPECT_EQ(caller.fetched, 0);

    // One frame later the previous current scalp serves as the newest frame: nothing to fetch.
    const auto next = caller.at(now + frameKeys, framesBefore(now + frameKeys, 3));
    EXPECT_EQ(caller.fetched, 0);
    EXPECT_NE(next, first);
    EXPECT_EQ(next->frames[0], scalpAt(now));
    // One frame earlier than the first call needs the one frame never seen.
    const auto earlier = caller.at(now - frameKeys, framesBefore(now - frameKeys, 3));
    EXPECT_EQ(caller.fetched, 1);
    EXPECT_EQ(earlier->frames[2], scalpAt(now - 4 * frameKeys));
}

TEST(ScalpHistoryCache, DropsFramesOutsideTheWindow) {
    Caller caller;
    int64_t now = 0;
    // now is advanced after each call, so when the loop ends the last requested time is now -
    // frameKeys. The checks below subtract that frame again.
    for (int frame = 0; frame < 120; ++frame, now += frameKeys)
        caller.at(now, framesBefore(now, 3));
    // The window reaches the 3 requested frames plus 48 more behind the current one. Together with
    // the current frame that makes 3 + 48 + 1 = 52 entries.
    const int64_t reach = (3 + 48) * frameKeys;
    EXPECT_EQ(caller.cache.frames().size(), 52u);
    for (const auto& [k, points] : caller.cache.frames()) {
        EXPECT_LE(now - frameKeys - k, reach) << k;
        EXPECT_EQ(points, scalpAt(k)) << k;
    }
    // The limit is inclusive: the frame exactly at the reach stays, and the one a frame older is
    // gone.
    EXPECT_TRUE(caller.cache.frames().contains(now - frameKeys - reach));
    EXPECT_FALSE(caller.cache.frames().contains(now - 2 * frameKeys - reach));
}

TEST(ScalpHistoryCache, AWrongSizeFrameStandsInAsTheCurrentScalp) {
    ScalpHistoryCache cache;
    const std::vector<Vec3f> current = scalpAt(0);
    // The first fetch returns five points where the current scalp has three. Such a frame cannot
    // be matched point for point, so the current scalp takes its place and the other frame is used
    // as fetched.
    const auto history = cache.at(
        0, {-frameKeys, -2 * frameKeys}, secondsPerFrame, current,
        [](std::size_t i) { return i == 0 ? std::vector<Vec3f>(5) : scalpAt(-2 * frameKeys); },
        false, {});
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->frames[0], current);
    EXPECT_EQ(history->frames[1], scalpAt(-2 * frameKeys));
}

TEST(ScalpHistoryCache, AnotherScalpAtTheSameTimeClearsEverything) {
    Caller caller;
    const int64_t now = 10 * frameKeys;
    caller.at(now, framesBefore(now, 3));
    std::vector<Vec3f> other = scalpAt(now);
    // One changed coordinate is enough: the cache already holds a scalp for this key, and the new
    // one differs from it.
    other[1].z = 7;
    const auto history = caller.atWithScalp(now, framesBefore(now, 3), other);
    // The older frames belonged to the other scalp, so all three are fetched again instead of
    // being reused.
    EXPECT_EQ(caller.fetched, 3);
    EXPECT_EQ(caller.cache.frames().at(now), other);

    // Another point count clears as well, even at another time.
    const std::vector<Vec3f> bigger(4, Vec3f{1, 2, 3});
    caller.atWithScalp(now + frameKeys, framesBefore(now + frameKeys, 3), bigger);
    // The frame at now was stored by the call before and would otherwise have saved one fetch.
    EXPECT_EQ(caller.fetched, 3);
    EXPECT_FALSE(caller.cache.frames().contains(now - 3 * frameKeys));
}

TEST(ScalpHistoryCache, NewTimesBuildANewHistoryWithoutFetching) {
    Caller caller;
    const int64_t now = 10 * frameKeys;
    const auto first = caller.at(now, framesBefore(now, 2), {0.1, 0.2});
    const auto second = caller.at(now, framesBefore(now, 2), {0.1, 0.3});
    // Counts the second call alone: the frames were already there and just the times changed.
    EXPECT_EQ(caller.fetched, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->times, (std::vector<double>{0.1, 0.3}));
    // The hash has to take in the times, or users who compare hashes would miss the change.
    EXPECT_NE(second->hash, first->hash);
}

TEST(ScalpHistoryCache, RefreshRefetchesAndPrunesUnwantedFrames) {
    Caller caller;
    const int64_t now = 10 * frameKeys;
    caller.at(now, framesBefore(now, 4));
    const std::vector<int64_t> two = framesBefore(now, 2);
    // Asks for two of the four stored frames with refresh set, so those two are fetched although
    // they are present.
    caller.at(now, two, {}, true);
    EXPECT_EQ(caller.fetched, 2);
    // Nothing fetched differed, so nothing was pruned.
    EXPECT_EQ(caller.cache.frames().size(), 5u);

    ScalpHistoryCache cache;
    int calls = 0;
    // Returns different points on each call, so a refresh finds that the stored frames have
    // changed.
    const auto fetch = [&](std::size_t) { return scalpAt(now + 12345 * ++calls); };
    cache.at(now, framesBefore(now, 4), secondsPerFrame, scalpAt(now), fetch, false, {});
    // The first request used calls 1 to 4, so the refresh makes calls 5 and 6, nearest frame
    // first.
    const auto refreshed = cache.at(now, two, secondsPerFrame, scalpAt(now), fetch, true, {});
    // Since the fetched frames differed, the two older frames that were not asked for are dropped.
    // The current frame and the two refreshed ones remain.
    EXPECT_EQ(cache.frames().size(), 3u);
    EXPECT_EQ(refreshed->frames[1], scalpAt(now + 12345 * 6));
}

TEST(ScalpHistoryCache, EmptyRequestsLeaveTheCacheAlone) {
    Caller caller;
    const int64_t now = 10 * frameKeys;
    caller.at(now, framesBefore(now, 2));
    // An empty key list or an empty scalp gives a null history and must not touch the stored
    // frames or the version.
    const uint64_t version = caller.cache.version();
    EXPECT_EQ(caller.at(now, {}), nullptr);
    EXPECT_EQ(caller.atWithScalp(now, framesBefore(now, 2), {}), nullptr);
    EXPECT_EQ(caller.fetched, 0);
    EXPECT_EQ(caller.cache.version(), version);
    // The current frame and its two predecessors from the first call.
    EXPECT_EQ(caller.cache.frames().size(), 3u);
}

} // namespace
} // namespace velloran
