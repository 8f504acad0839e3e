#pragma once

#include "strands/Vec3f.h"

#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velloran::app {

// Reads albedo maps' mean colours (albedoMapMean) on threads of their own: a 2048 px atlas took
// 100-130 ms to decode, which the user-interface thread may not wait for. One read per map file
// as it stands (surfaceTextureKey) and cutoff, its result kept for later requests. One thread
// uses it; the destructor waits for the reads still running.
class AlbedoMeanReads {
public:
    // What a request finds: whether the read has ended, and then the mean (none where the map
    // cannot be read or the cutoff keeps no texel).
    struct Mean {
        bool ended = false;
        std::optional<Vec3f> mean;
    };

    AlbedoMeanReads() = default;
    AlbedoMeanReads(const AlbedoMeanReads&) = delete;
    AlbedoMeanReads& operator=(const AlbedoMeanReads&) = delete;

    // The map's mean as far as it is known, its read started at the first request.
    Mean request(const std::string& path, float alphaCutoff);
    // Some read still runs.
    bool running() const;
    // Until every read has ended.
    void wait() const;
    // Forgets the ended reads of every map but these (path and cutoff, as requested); a running
    // read stays until it ends, as dropping it would wait for it.
    void keepOnly(const std::vector<std::pair<std::string, float>>& maps);

private:
    static std::string keyOf(const std::string& path, float alphaCutoff);

    std::map<std::string, std::shared_future<std::optional<Vec3f>>> reads_;
};

} // namespace velloran::app
