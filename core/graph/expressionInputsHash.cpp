/*
 * Folds into one key the outside state that a text's result depends on. The text is scanned for
 * time and map reads, and one with neither returns 0 before the context is looked at. Each map
 * name then goes through mapHash, which follows the map resolver's order of choice (catalogue
 * entry, scalp colour set, guide layer), so a changed answer is matched by a changed key.
 */
#include "graph/expressionInputsHash.h"

#include "expression/Expression.h"
#include "expression/expressionReads.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogEntry.h"
#include "graph/detail/outsideHashes.h"
#include "graph/findMap.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

namespace velloran {

namespace {

uint64_t inputStamp(const EvalContext& context, const std::string& name) {
    if (context.inputs == nullptr)
        return 0;
    const GraphInputs::Entry* entry = context.inputs->find(name);
    return entry ? entry->stamp : 0;
}

// What the map resolver of the pass would read for the name.
uint64_t mapHash(const std::string& name, const EvalContext& context) {
    uint64_t h = hashString(0xb99cd9e6fbc41512ull, name);
    for (const char* input : {"maps", "scalp"})
        h = hashCombine(h, inputStamp(context, input));
    const MapCatalogEntry* entry = findMap(context, name);
    const std::string kind = entry ? entry->kind : std::string();
    // A texture without an image adds 0 in place of the image's hash; guide stamps are left out
    // because a texture map never looks at guides.
    if (kind == "texture")
        return hashCombine(h, entry->texture.empty()
                                  ? uint64_t{0}
                                  : detail::resolvedTextureHash(context, entry->texture));
    if (kind.empty() || kind == "vertices") {
        const ScalpMesh* scalp = context.scalp();
        h = hashCombine(h, scalp && !name.empty() ? scalp->colorSetHash(name) : uint64_t{0});
        // The resolver prefers a colour set to a guide layer of the same name, so the guide inputs
        // cannot affect this name and editing them leaves the key alone.
        if (kind == "vertices" || (scalp && scalp->hasColorSet(name)))
            return h;
    }
    // Hashing the input's name before its stamp keeps a guide set and a hierarchy with swapped
    // stamps apart.
    for (const char* input : {"guides", "hierarchy"})
        h = hashCombine(hashString(h, input), inputStamp(context, input));
    return h;
}

} // namespace

std::uint64_t expressionInputsHash(std::string_view text, const EvalContext& context) {
    const ExpressionReads reads = expressionReads(text);
    if (!reads.readsTime && reads.maps.empty())
        return 0;
    uint64_t h = hashMix(58778);
    if (reads.readsTime) {
        h = hashCombine(h, context.time);
        h = hashCombine(h, context.framesPerSecond);
    }
    for (const std::string& map : reads.maps)
        h = hashCombine(h, mapHash(map, context));
    return h;
}

std::uint64_t expressionInputsHash(const Expression& expression, const EvalContext& context) {
    return expressionInputsHash(expression.text(), context);
}

} // namespace velloran
