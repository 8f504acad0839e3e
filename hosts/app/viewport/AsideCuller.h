#pragma once

#include "display/LodSelection.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace velloran::app {

// A level-of-detail list with its hidden segments left out, and its ranges recounted.
struct CulledList {
    std::vector<uint32_t> indices;
    LodRangeOffsets offsets{};
};

// Runs one strand draw's aside culls on a thread of its own, one at a time. A cull started while
// another runs waits for it, and a waiting cull that is dropped goes at once with all it holds:
// of the strand sets culls pin, only the running cull's (wanted or retired) and the next one's
// stay alive, however often the frames change their lists.
class AsideCuller {
public:
    using Job = std::function<CulledList()>;

    AsideCuller() = default;
    // Waits for the running cull; drops the waiting one.
    ~AsideCuller();
    AsideCuller(const AsideCuller&) = delete;
    AsideCuller& operator=(const AsideCuller&) = delete;

    // The list `job` makes, once it has run (its exception if it throws); a job still waiting is
    // dropped for it, its list never made.
    std::future<CulledList> start(Job job);
    // Drops the job waiting, if any; the running one runs out.
    void dropWaiting();
    // The culls alive: the running one and the waiting one.
    int alive() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::pair<Job, std::promise<CulledList>>> waiting_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velloran::app
