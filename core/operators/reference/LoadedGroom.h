#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace velloran {

class GroomSession;
class ScalpMesh;
class StrandSet;
struct GuideSet;

// One referenced groom file at one stamp, with the session built from it and the last result
// it gave. Shared by the cache and every evaluation using it; the memo fields and the session
// are used only while `mutex` is held (take it through ReferenceLock).
struct LoadedGroom {
    LoadedGroom(std::string resolvedPath, uint64_t stamp);
    ~LoadedGroom();
    LoadedGroom(const LoadedGroom&) = delete;
    LoadedGroom& operator=(const LoadedGroom&) = delete;

    std::mutex mutex;
    const std::string resolvedPath;
    const uint64_t stamp;
    std::unique_ptr<GroomSession> session;
    // Set once before the entry is shared.
    bool readsTime = false;
    bool hasResult = false;
    uint64_t resultKey = 0;
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const GuideSet> guides; // null when the groom has none
    std::shared_ptr<const ScalpMesh> scalp;
};

// The cached entry for the resolved path at this stamp, read and put at the front of the
// cache (at most 8 grooms, most recently used first) when absent. `typedPath` is for
// messages. Throws GraphError when the file reaches itself while loading or does not read as
// a groom file.
std::shared_ptr<LoadedGroom> loadedGroom(const std::string& resolvedPath, uint64_t stamp,
                                         const std::string& typedPath);

// Empties the cache; entries still in use live on with their users.
void clearReferencedGrooms();

// "Reference: '<path>' references itself".
std::string selfReferenceMessage(const std::string& typedPath);

} // namespace velloran
