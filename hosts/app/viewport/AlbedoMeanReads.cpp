/*
 * Starts one asynchronous read for each map and cutoff and lets the caller poll for its mean
 * without blocking. request finds or creates the entry and answers from its shared future once
 * that is ready; keepOnly removes entries no longer wanted.
 */
#include "app/viewport/AlbedoMeanReads.h"

#include "app/lookdev/renderer/lookdevSurfaceUpload.h"
#include "app/viewport/albedoMapMean.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>

namespace velloran::app {
namespace {

bool ended(const std::shared_future<std::optional<Vec3f>>& read) {
    return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

std::string AlbedoMeanReads::keyOf(const std::string& path, float alphaCutoff) {
    // to_string writes six decimals, so cutoffs that agree to that precision share one read.
    return surfaceTextureKey(path) + "|" + std::to_string(alphaCutoff);
}

AlbedoMeanReads::Mean AlbedoMeanReads::request(const std::string& path, float alphaCutoff) {
    const std::string key = keyOf(path, alphaCutoff);
    auto found = reads_.find(key);
    // launch::async is needed: a deferred read would never report ready, and ended() would stay
    // false. The lambda copies its arguments because the read outlives this call.
    if (found == reads_.end())
        found = reads_
                    .emplace(key, std::async(std::launch::async,
                                             [path, alphaCutoff] {
                                                 return albedoMapMean(path, alphaCutoff);
                                             })
                                      .share())
                    .first;
    if (!ended(found->second))
        return {};
    try {
        // get() rethrows what the read threw. The shared future keeps the exception, so later
        // requests end in the same empty mean without a new read.
        return {true, found->second.get()};
    } catch (const std::exception&) {
        // Out of memory for the decoded map: drawn as if it had none.
        return {true, std::nullopt};
    }
}

bool AlbedoMeanReads::running() const {
    return std::any_of(reads_.begin(), reads_.end(),
                       [](const auto& read) { return !ended(read.second); });
}

void AlbedoMeanReads::wait() const {
    for (const auto& [key, read] : reads_)
        read.wait();
}

void AlbedoMeanReads::keepOnly(const std::vector<std::pair<std::string, float>>& maps) {
    std::set<std::string> kept;
    for (const auto& [path, cutoff] : maps)
        kept.insert(keyOf(path, cutoff));
    // An unwanted read that still runs is removed only when a later call finds it ended.
    for (auto read = reads_.begin(); read != reads_.end();)
        read =
            !kept.count(read->first) && ended(read->second) ? reads_.erase(read) : std::next(read);
}

} // namespace velloran::app
