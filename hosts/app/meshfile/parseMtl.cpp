/*
 * Builds a material library in one pass over the text. Each "newmtl" selects the entry that the
 * following statements write to, until the next "newmtl". Colours go through readDiffuse and map
 * paths through mapSlot and mtlMapPath.
 */
#include "app/meshfile/parseMtl.h"

#include "app/meshfile/detail/objText.h"
#include "app/meshfile/mtlMapPath.h"

#include <string>

namespace velloran::app {

namespace {

// The texture slot a map keyword sets, or null for any other keyword.
std::string* mapSlot(MtlMaterial& material, const std::string& keyword) {
    if (keyword == "map_kd")
        return &material.albedoMap;
    if (keyword == "map_bump" || keyword == "bump" || keyword == "norm")
        return &material.normalMap;
    if (keyword == "map_ks")
        return &material.specularMap;
    if (keyword == "map_pr")
        return &material.roughnessMap;
    if (keyword == "map_pm")
        return &material.metallicMap;
    if (keyword == "map_ka")
        return &material.occlusionMap;
    return nullptr;
}

// All or nothing: the numbers go into a local colour first, so "Kd 0.8 0.2" changes neither the
// base colour nor the flag.
void readDiffuse(MtlMaterial& material, std::string_view rest) {
    Vec3f color;
    if (detail::readFloat(detail::nextToken(rest), color.x) &&
        detail::readFloat(detail::nextToken(rest), color.y) &&
        detail::readFloat(detail::nextToken(rest), color.z)) {
        material.baseColor = color;
        material.hasDiffuse = true;
    }
}

} // namespace

MtlLibrary parseMtl(std::string_view text, std::string_view textureFolder) {
    MtlLibrary library;
    // Points into the library's map, whose elements stay in place when others are inserted, so it
    // remains valid as the library grows.
    MtlMaterial* current = nullptr;
    detail::TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        std::string_view rest = line;
        const std::string_view token = detail::nextToken(rest);
        if (token.empty() || token[0] == '#')
            continue;
        const std::string keyword = detail::lowerAscii(token);
        if (keyword == "newmtl") {
            const std::string name(detail::skipBlanks(rest));
            // Assigning a fresh material discards what an earlier block of the same name had set.
            // A "newmtl" without a name selects nothing, so its statements do not leak into the
            // previous material.
            current = name.empty() ? nullptr : &(library[name] = MtlMaterial{});
            continue;
        }
        if (current == nullptr)
            continue;
        // The last statement for a slot wins, and one without a path empties the slot.
        if (keyword == "kd")
            readDiffuse(*current, rest);
        else if (std::string* slot = mapSlot(*current, keyword))
            *slot = mtlMapPath(rest, textureFolder);
    }
    return library;
}

} // namespace velloran::app
