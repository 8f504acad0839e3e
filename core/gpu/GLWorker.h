#pragma once

#include <functional>

namespace velloran::gpu {

// A thread of its own with a context in the share group of the context that was current when
// it was made, so that programs it compiles serve that context too. Jobs run one at a time, in
// the order posted; each learns whether the worker's context is current. Destroying the worker
// waits for the job in hand and drops the jobs not begun.
class GLWorker {
public:
    virtual ~GLWorker() = default;
    virtual void post(std::function<void(bool contextCurrent)> job) = 0;
};

} // namespace velloran::gpu
