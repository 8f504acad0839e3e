#include "operators/reference/ReferenceLock.h"

#include "graph/GraphError.h"
#include "operators/reference/LoadedGroom.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace velloran {

namespace {

// Who holds which entry and which entry each blocked thread waits for.
struct WaitTable {
    std::mutex mutex;
    std::condition_variable released;
    std::map<const LoadedGroom*, std::thread::id> holders;
    std::map<std::thread::id, const LoadedGroom*> awaited;
    std::function<void()> lockedHook;
};

WaitTable& waitTable() {
    static WaitTable table;
    return table;
}

// Whether waiting for `entry` would close a cycle back to `self`. Called under the table's
// mutex; every thread on the chain is blocked, so the chain is finite and stable.
bool waitLeadsBack(const WaitTable& table, const LoadedGroom* entry, std::thread::id self) {
    for (std::size_t step = 0; step <= table.awaited.size(); ++step) {
        const auto holder = table.holders.find(entry);
        if (holder == table.holders.end())
            return false;
        if (holder->second == self)
            return true;
        const auto next = table.awaited.find(holder->second);
        if (next == table.awaited.end())
            return false;
        entry = next->second;
    }
    return false;
}

} // namespace

ReferenceLock::ReferenceLock(LoadedGroom& entry, const std::string& typedPath) : entry_(entry) {
    WaitTable& table = waitTable();
    const std::thread::id self = std::this_thread::get_id();
    std::function<void()> hook;
    {
        std::unique_lock lock(table.mutex);
        while (table.holders.count(&entry) != 0) {
            if (waitLeadsBack(table, &entry, self))
                throw GraphError(selfReferenceMessage(typedPath));
            table.awaited[self] = &entry;
            table.released.wait(lock);
            table.awaited.erase(self);
        }
        table.holders[&entry] = self;
        hook = table.lockedHook;
    }
    entry.mutex.lock();
    if (hook)
        hook();
}

ReferenceLock::~ReferenceLock() {
    entry_.mutex.unlock();
    WaitTable& table = waitTable();
    {
        const std::lock_guard lock(table.mutex);
        table.holders.erase(&entry_);
    }
    table.released.notify_all();
}

namespace detail {

void setReferenceLockedHook(std::function<void()> hook) {
    WaitTable& table = waitTable();
    const std::lock_guard lock(table.mutex);
    table.lockedHook = std::move(hook);
}

} // namespace detail
} // namespace velloran
