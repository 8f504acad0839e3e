/*
 * Folds what a relaxed placement depends on into one 64-bit key by chaining hashCombine, so the
 * order of the steps is part of the key. A density map adds its own fields first and then the data
 * behind it, chosen by its kind. Inputs that cannot be keyed are turned away before any hashing
 * starts.
 */
#include "operators/scatter/placementKey.h"

#include "graph/ParamSet.h"
#include "guides/GuideSet.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdividedSurface.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint64_t missingAttributeTag = 0xAB5;

uint64_t combineGuideLayer(uint64_t k, const std::string& name, const SubdividedSurface& surface,
                           const GuideSet* guides) {
    // No guide set adds 0 and an empty set adds 1, so the two give different input to the hash.
    k = hashCombine(k, guides ? uint64_t{guides->guides.size()} + 1 : uint64_t{0});
    if (!guides)
        return k;
    for (const Guide& guide : guides->guides) {
        // A guide without points has no front() to read; it still counts in the size hashed above.
        if (guide.points.empty())
            continue;
        const Vec3f root = surface.positionAt(guide.root, guide.points.front());
        k = hashCombine(hashCombine(hashCombine(k, root.x), root.y), root.z);
        const auto value = guide.attributes.find(name);
        // The tag holds the place of a missing value, so a guide that lacks the attribute still
        // leaves a mark in the key.
        k = value != guide.attributes.end() ? hashCombine(k, value->second)
                                            : hashCombine(k, missingAttributeTag);
    }
    return k;
}

uint64_t combineMap(uint64_t k, const MapRef& map, const ScalpMesh& placementSurface,
                    const SubdividedSurface& surface, const GuideSet* guides) {
    k = hashCombine(k, static_cast<uint64_t>(static_cast<int>(map.kind) + 1));
    // The length goes in ahead of the characters, which marks where the name ends and the next
    // fields begin.
    k = hashCombine(k, uint64_t{map.source.size()});
    // Going through unsigned char gives the same key whether the platform's char is signed or not.
    for (const char c : map.source)
        k = hashCombine(k, uint64_t{static_cast<unsigned char>(c)});
    k = hashCombine(k, static_cast<uint64_t>(map.component));
    k = hashCombine(hashCombine(k, map.min), map.max);
    switch (map.kind) {
    case MapSource::texture:
        return hashCombine(k, textureHash(map.source));
    case MapSource::colorSet:
        return hashCombine(k, placementSurface.colorSetHash(map.source));
    case MapSource::attribute:
    case MapSource::guide:
        return combineGuideLayer(k, map.source, surface, guides);
    // Other kinds add nothing beyond the fields above; expression maps never get here, as
    // placementKey returns first.
    default:
        return k;
    }
}

} // namespace

std::optional<uint64_t> placementKey(const ParamSet& params, const ScalpMesh& placementSurface,
                                     const SubdividedSurface& surface, const GuideSet* guides,
                                     int64_t seed, double densityBound, uint64_t guideHash) {
    if (params.field("density"))
        return std::nullopt;
    const ParamValue* stored = params.has("density") ? &params.value("density") : nullptr;
    const auto* map = stored ? std::get_if<MapRef>(stored) : nullptr;
    if (map && map->kind == MapSource::expression)
        return std::nullopt;
    uint64_t k =
        hashMix((placementSurface.restPoseKey() - 0x2976947e7486be36ull) ^ 0xf7e95e68b77941d5ull);
    // A whole number is hashed as a double, so 5 and 5.0 share a key. An absent parameter adds
    // nothing here.
    if (map)
        k = combineMap(k, *map, placementSurface, surface, guides);
    else if (const auto* number = stored ? std::get_if<double>(stored) : nullptr)
        k = hashCombine(k, *number);
    else if (const auto* integer = stored ? std::get_if<long long>(stored) : nullptr)
        k = hashCombine(k, static_cast<double>(*integer));
    k = hashCombine(k, static_cast<uint64_t>(seed));
    k = hashCombine(k, densityBound);
    return hashCombine(k, guideHash);
}

} // namespace velloran
