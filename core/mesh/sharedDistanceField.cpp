#include "mesh/sharedDistanceField.h"

#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "strands/memoryCaches.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <list>
#include <mutex>

namespace velloran {

namespace {

constexpr size_t kMaxFields = 4;

struct CacheEntry {
    uint64_t key = 0;
    float cellSize = 0.0f;
    float band = 0.0f;
    int32_t narrowBandCells = 0;
    std::shared_ptr<const MeshDistanceField> field;
};

uint64_t budgetFromEnvironment() {
    const char* text = std::getenv("VELLORAN_FIELD_CACHE_MB");
    if (text == nullptr)
        return 805306368;
    uint64_t mebibytes = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // Saturate instead of wrapping: a huge budget means no limit, never a small one.
        if (mebibytes > ((std::numeric_limits<uint64_t>::max() >> 20) - digit) / 10)
            return std::numeric_limits<uint64_t>::max();
        mebibytes = mebibytes * 10 + digit;
    }
    return mebibytes << 20;
}

uint64_t bytesOf(const std::list<CacheEntry>& entries) {
    uint64_t total = 0;
    for (const CacheEntry& e : entries)
        total += e.field->stats().bytes;
    return total;
}

struct FieldCache {
    std::mutex mutex;
    std::list<CacheEntry> entries; // most recently used first
    uint64_t budget = fieldCacheBudget();

    FieldCache() {
        registerMemoryCache(
            "distance fields",
            [this] {
                std::list<CacheEntry> released;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    released.swap(entries);
                }
            },
            [this] {
                std::lock_guard<std::mutex> lock(mutex);
                return bytesOf(entries);
            });
    }

    // Moves least recently used entries to `evicted` while there are more than kMaxFields or
    // the total is over budget, never the front one. Caller holds the mutex.
    void trim(std::list<CacheEntry>& evicted) {
        uint64_t total = bytesOf(entries);
        while (entries.size() > 1 && (entries.size() > kMaxFields || total > budget)) {
            const uint64_t bytes = entries.back().field->stats().bytes;
            total = total > bytes ? total - bytes : 0;
            evicted.splice(evicted.begin(), entries, std::prev(entries.end()));
        }
    }
};

FieldCache& fieldCache() {
    static FieldCache cache;
    return cache;
}

} // namespace

uint64_t fieldCacheBudget() {
    static const uint64_t budget = budgetFromEnvironment();
    return budget;
}

std::shared_ptr<const MeshDistanceField>
sharedDistanceField(const std::shared_ptr<const ScalpMesh>& mesh, float cellSize, float band,
                    int32_t narrowBandCells) {
    FieldCache& cache = fieldCache();
    const uint64_t key = mesh->surfaceKey();
    std::list<CacheEntry> evicted; // released after unlocking, outside the cache's lock
    std::shared_ptr<const MeshDistanceField> result;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.entries.begin();
        for (; it != cache.entries.end(); ++it)
            if (it->key == key && it->cellSize == cellSize && it->band == band &&
                it->narrowBandCells == narrowBandCells)
                break;
        if (it != cache.entries.end()) {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
        } else {
            // Construction only lays out the grid: cheap enough to do under the lock, so that
            // concurrent callers for one key get one field.
            cache.entries.push_front(
                {key, cellSize, band, narrowBandCells,
                 std::make_shared<const MeshDistanceField>(mesh, cellSize, band, narrowBandCells)});
        }
        result = cache.entries.front().field;
        cache.trim(evicted);
    }
    return result;
}

bool isDeformedFromRest(const ScalpMesh& mesh) {
    const auto& rest = mesh.restPoints();
    if (rest.empty())
        return false;
    const auto& points = mesh.points();
    if (rest.size() != points.size())
        return true;
    for (size_t i = 0; i < points.size(); ++i)
        if (!(rest[i] == points[i]))
            return true;
    return false;
}

float fieldBandForReach(float reach) {
    const float r = reach > 1e-6f ? reach : 1e-6f;
    if (!std::isfinite(r))
        return r;
    // Exact, where log2 in float rounds a reach a few steps above a power of two down onto it.
    int exponent = 0;
    const float mantissa = std::frexp(r, &exponent);
    return std::ldexp(1.0f, mantissa == 0.5f ? exponent - 1 : exponent);
}

std::shared_ptr<const MeshDistanceField>
meshDistanceField(const std::shared_ptr<const ScalpMesh>& mesh, float cellHint, float reach,
                  const DistanceFieldOptions& options) {
    if (!mesh || mesh->triangles().empty() || isDeformedFromRest(*mesh))
        return nullptr;
    const float cell =
        options.cellSize > 0.0f ? options.cellSize : distanceFieldCellSize(*mesh, cellHint);
    return sharedDistanceField(mesh, cell, fieldBandForReach(reach), options.narrowBandCells);
}

} // namespace velloran
