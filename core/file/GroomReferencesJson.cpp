/*
 * Reads and writes the references to cache files and simulation bakes. Each reference read keeps
 * the text found and the path it led to beside the working path, and writing compares them to
 * choose between text and path. The bakes can also travel as a JSON text of their own, which goes
 * through the same object reader and writer.
 */
#include "file/GroomReferencesJson.h"

#include "file/GroomFileError.h"
#include "file/detail/jsonValues.h"
#include "graph/PathResolver.h"
#include "strands/hash.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace velloran {

namespace {

using nlohmann::json;

// Returns the same path it puts in `resolved`, so a fresh reference counts as unchanged until its
// file is edited.
std::string fileMember(const json& object, const std::string& folder, std::string& stored,
                       std::string& resolved) {
    stored = object.at("file").get<std::string>();
    resolved = resolveInFolder(stored, folder);
    return resolved;
}

} // namespace

std::string resolveInFolder(const std::string& path, const std::string& folder) {
    const std::string expanded = expandEnvironment(path);
    // Expansion comes before this test because a variable can make the path absolute:
    // "$PROJ/s.abc" looks relative until $PROJ is replaced.
    if (expanded.empty() || folder.empty() || isAbsolutePath(expanded))
        return expanded;
    // "../caches/s.abc" in "/show/grooms" gives "/show/caches/s.abc".
    return (std::filesystem::path(folder) / expanded).lexically_normal().string();
}

std::string storedReference(const std::string& path, const std::string& storedText,
                            const std::string& storedResolved) {
    // With "caches/s.abc" read from "/show", the path "/show/caches/s.abc" is written as
    // "caches/s.abc" again, but an edited "/show/b.abc" is written as it stands. An empty
    // storedResolved means there is no text to return to.
    return !storedResolved.empty() && path == storedResolved ? storedText : path;
}

CacheRef readCacheRef(const json& document, const std::string& key, const std::string& folder) {
    CacheRef ref;
    const auto member = document.find(key);
    if (member == document.end() || member->is_null())
        return ref;
    ref.file = fileMember(*member, folder, ref.storedFile, ref.storedResolved);
    ref.object = member->value("object", std::string());
    return ref;
}

json cacheRefJson(const CacheRef& ref) {
    return {{"file", storedReference(ref.file, ref.storedFile, ref.storedResolved)},
            {"object", ref.object}};
}

std::map<std::string, SimCacheRef> readSimCaches(const json& object, const std::string& folder) {
    std::map<std::string, SimCacheRef> caches;
    for (const auto& [name, value] : object.items()) {
        SimCacheRef ref;
        ref.file = fileMember(value, folder, ref.storedFile, ref.storedResolved);
        ref.object = value.value("object", std::string());
        // The stamp is text, not a number: hex keeps all 64 bits, while JSON readers that hold
        // numbers as doubles are exact only up to 2^53.
        ref.stamp = hexToHash(value.value("stamp", std::string()));
        caches.emplace(name, std::move(ref));
    }
    return caches;
}

json simCachesJson(const std::map<std::string, SimCacheRef>& caches) {
    json object = json::object();
    for (const auto& [name, ref] : caches)
        object[name] = {{"file", storedReference(ref.file, ref.storedFile, ref.storedResolved)},
                        {"object", ref.object},
                        {"stamp", hashToHex(ref.stamp)}};
    return object;
}

std::map<std::string, SimCacheRef> simCachesFromText(const std::string& text,
                                                     const std::string& folder) {
    if (detail::isBlank(text))
        return {};
    // checkNesting goes first, so text it refuses does not reach the parser. readSimCaches runs
    // inside the try as well, which gives a bake without "file" the same "simCaches: " prefix as a
    // syntax error. The GroomFileError thrown here is no json::exception and passes the catch
    // unchanged.
    try {
        detail::checkNesting(text, "simCaches: ");
        const json object = json::parse(text);
        if (!object.is_object())
            throw GroomFileError("simCaches: not an object of Simulate nodes' bakes");
        return readSimCaches(object, folder);
    } catch (const json::exception& error) {
        throw GroomFileError(std::string("simCaches: ") + error.what());
    }
}

// An empty map gives "{}", which simCachesFromText reads back as no bakes.
std::string simCachesText(const std::map<std::string, SimCacheRef>& caches) {
    return simCachesJson(caches).dump();
}

} // namespace velloran
