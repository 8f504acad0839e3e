#pragma once

#include "file/GroomFile.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace velloran {

// The path a stored file reference stands for: environment references expanded, then, when
// relative and the folder is not empty, joined to the folder and normalised.
std::string resolveInFolder(const std::string& path, const std::string& folder);

// What to store for a reference resolved on reading: the text as read while the path is still
// the one it resolved to, else the path.
std::string storedReference(const std::string& path, const std::string& storedText,
                            const std::string& storedResolved);

// The document's cache reference under `key`; empty for an absent or null member. The JSON
// library's errors for a missing or non-string "file".
CacheRef readCacheRef(const nlohmann::json& document, const std::string& key,
                      const std::string& folder);
nlohmann::json cacheRefJson(const CacheRef& ref);

// The bakes of a "simCaches" object by Simulate node name.
std::map<std::string, SimCacheRef> readSimCaches(const nlohmann::json& object,
                                                 const std::string& folder);
nlohmann::json simCachesJson(const std::map<std::string, SimCacheRef>& caches);

// The bakes of the object held as its own JSON text (blank: none). Throws GroomFileError
// "simCaches: not an object of Simulate nodes' bakes" or "simCaches: " + the library's message.
std::map<std::string, SimCacheRef> simCachesFromText(const std::string& text,
                                                     const std::string& folder);
std::string simCachesText(const std::map<std::string, SimCacheRef>& caches);

} // namespace velloran
