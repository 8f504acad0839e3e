#pragma once

#include <memory>

namespace velloran {

class BuildOnceFlag;

namespace detail {

struct BuildOnceState;

void buildOnce(BuildOnceFlag& flag, void (*build)(const void*), const void* ctx);

} // namespace detail

// Whether something built on first use is built yet, shared by the threads that ask for it.
class BuildOnceFlag {
public:
    BuildOnceFlag();
    ~BuildOnceFlag();
    BuildOnceFlag(const BuildOnceFlag&) = delete;
    BuildOnceFlag& operator=(const BuildOnceFlag&) = delete;

    // The build has ended well; what it wrote is visible to the caller.
    bool done() const;

private:
    friend void detail::buildOnce(BuildOnceFlag&, void (*)(const void*), const void*);
    std::unique_ptr<detail::BuildOnceState> state_;
};

// Runs build() once per flag, on the first thread that asks; the others return when it has ended.
// Threads of the builder's own loop (chunks of it and of loops nested in them) wait by taking
// steps of the build; threads of other loops, of runWithThreads jobs and outside the pool wait
// apart, so that no build waits for a thread that waits for it. A build that throws leaves the
// flag unbuilt and its exception leaves on the thread that ran it; the next asker builds anew.
template <class Build>
void buildOnce(BuildOnceFlag& flag, const Build& build) {
    if (flag.done())
        return;
    detail::buildOnce(
        flag, [](const void* ctx) { (*static_cast<const Build*>(ctx))(); }, &build);
}

} // namespace velloran
