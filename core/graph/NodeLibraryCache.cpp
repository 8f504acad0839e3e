/*
 * Keeps one process-wide listing of the node folders and decides at each request whether to serve
 * it, compare the folders' signature or read the files again. One mutex guards the shared state.
 * The thread that checks the disk sets rebuilding, releases the mutex for the slow work, then
 * locks again to store the result and wake the waiters. Invalidating reads nothing itself; the
 * next request pays for it.
 */
#include "graph/NodeLibraryCache.h"

#include "graph/nodeFolders.h"
#include "graph/readNodeFolders.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velloran {

namespace {

constexpr std::int64_t kWindowNanoseconds = 1'000'000'000;

struct NodeLibraryCache {
    std::mutex mutex;
    std::condition_variable rebuilt;
    NodeLibraryClock clock;
    std::string documentFolder;
    std::string signature;
    std::vector<std::string> folders;
    std::vector<LibraryNode> nodes;
    std::int64_t checkedAt = 0;
    bool valid = false;
    // A thread is checking or reading the folders outside the lock.
    bool rebuilding = false;
    // Counts invalidations, so that a rebuild that began before one is not taken as fresh.
    std::uint64_t generation = 0;
};

NodeLibraryCache& cache() {
    static NodeLibraryCache instance;
    return instance;
}

// Set while this thread reads node files for the cache.
thread_local bool readingFolders = false;

// Called with the cache mutex held, so an installed clock must not call back into this cache.
std::int64_t now(const NodeLibraryCache& state) {
    if (state.clock)
        return state.clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clears the flag even when reading throws; otherwise this thread would take the nested path on
// every later call and never rebuild.
struct ReadingScope {
    ReadingScope() { readingFolders = true; }
    ~ReadingScope() { readingFolders = false; }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;
};

} // namespace

std::vector<LibraryNode> folderNodeLibrary() {
    NodeLibraryCache& state = cache();
    // A nested call has to leave here: waiting below for rebuilding to clear would make the thread
    // wait for itself.
    if (readingFolders) {
        const std::lock_guard<std::mutex> lock(state.mutex);
        return state.nodes;
    }
    const std::vector<std::string> folders = nodeFolders();
    std::unique_lock<std::mutex> lock(state.mutex);
    state.rebuilt.wait(lock, [&] { return !state.rebuilding; });
    // Read after the wait, so a thread that waited for a rebuild measures against the check that
    // just ended.
    const std::int64_t time = now(state);
    // A listing checked at 5.0 s is served at 5.9 s; at 6.0 s the difference equals the window and
    // the folders are checked.
    if (state.valid && folders == state.folders && time - state.checkedAt < kWindowNanoseconds)
        return state.nodes;
    state.checkedAt = time;
    state.rebuilding = true;
    // These are copied under the lock because other threads may invalidate the cache once it is
    // released.
    const bool wasValid = state.valid && folders == state.folders;
    const std::string previousSignature = state.signature;
    const std::uint64_t generation = state.generation;
    lock.unlock();

    std::string signature;
    std::vector<LibraryNode> nodes;
    bool reread = true;
    try {
        signature = nodeFolderSignature(folders);
        // With a valid listing and an equal signature the stored nodes stay, and only the check
        // time has moved on.
        reread = !wasValid || signature != previousSignature;
        if (reread) {
            const ReadingScope reading;
            nodes = readNodeFolders(folders);
        }
    } catch (...) {
        // Without this reset, waiting threads would never wake. The stored nodes and signature
        // stay as they were.
        lock.lock();
        state.rebuilding = false;
        lock.unlock();
        state.rebuilt.notify_all();
        throw;
    }
    lock.lock();
    state.rebuilding = false;
    if (reread) {
        state.nodes = std::move(nodes);
        state.signature = std::move(signature);
        state.folders = folders;
        // If the generation was 4 at the start and is 5 now, the files may have been read before
        // the invalidation: the nodes are stored and returned, but the next call reads again.
        state.valid = generation == state.generation;
    }
    std::vector<LibraryNode> listing = state.nodes;
    lock.unlock();
    state.rebuilt.notify_all();
    return listing;
}

void invalidateNodeLibrary() {
    NodeLibraryCache& state = cache();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // The nodes themselves stay, since a nested call during the next rebuild still returns them.
    state.valid = false;
    ++state.generation;
}

void setNodeLibraryDocumentFolder(const std::string& folder) {
    NodeLibraryCache& state = cache();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.documentFolder = folder;
    state.valid = false;
    ++state.generation;
}

std::string nodeLibraryDocumentFolder() {
    NodeLibraryCache& state = cache();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.documentFolder;
}

NodeLibraryClock setNodeLibraryClock(NodeLibraryClock clock) {
    NodeLibraryCache& state = cache();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::swap(state.clock, clock);
    return clock;
}

} // namespace velloran
