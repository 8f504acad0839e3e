#pragma once

#include <functional>
#include <string>

namespace velloran {

struct LoadedGroom;

// Holds a loaded groom's mutex for its lifetime. Before waiting for another thread's entry it
// follows who holds what and who waits for what, process-wide: when that chain leads back to
// this thread (a reference cycle entered at different files on two threads), waiting would
// never end, so it throws the self-reference GraphError for `typedPath` instead.
class ReferenceLock {
public:
    ReferenceLock(LoadedGroom& entry, const std::string& typedPath);
    ~ReferenceLock();
    ReferenceLock(const ReferenceLock&) = delete;
    ReferenceLock& operator=(const ReferenceLock&) = delete;

private:
    LoadedGroom& entry_;
};

namespace detail {

// Test seam: called on the locking thread right after each ReferenceLock is taken; it must not
// throw. An empty function removes it.
void setReferenceLockedHook(std::function<void()> hook);

} // namespace detail
} // namespace velloran
