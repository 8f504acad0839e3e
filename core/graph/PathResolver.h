#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velloran {

// Turns an expanded path reference into a resolved path; the empty text means no answer.
using PathResolver = std::function<std::string(const std::string&)>;

// The calling thread's current resolver, or null; it is not owned.
const PathResolver* currentPathResolver();

// While it lives, the given resolver is the calling thread's current one; null leaves the
// current one in place. Destruction restores the one it found. Scopes nest and end on the
// thread that made them; whoever installs a resolver keeps it alive meanwhile.
class ScopedPathResolver {
public:
    explicit ScopedPathResolver(const PathResolver* resolver);
    ~ScopedPathResolver();
    ScopedPathResolver(const ScopedPathResolver&) = delete;
    ScopedPathResolver& operator=(const ScopedPathResolver&) = delete;

private:
    const PathResolver* previous_;
};

// A copy of the process environment variable, empty when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// The user's profile folder: USERPROFILE when set and not empty, else HOME (empty when unset).
std::string userProfileFolder();

// The text with "$NAME", "${NAME}" and "%NAME%" replaced by the variables' values. A reference
// to an unset variable, or with an empty name, stays as it is; values are not scanned again.
std::string expandEnvironment(const std::string& text);

// True for a text beginning with '/' or '\', or with a drive letter, ':' and a separator.
bool isAbsolutePath(const std::string& path);

// The path to open for a stored reference: expanded, then, when relative, the current
// resolver's answer (the expanded reference when there is none or it has no answer).
std::string resolvePath(const std::string& reference);

// A resolver answering the first existing candidate "directory/reference" along the
// directories (empty ones skipped, each expanded on every call), else the first candidate.
PathResolver searchPathResolver(std::vector<std::string> directories);

// resolvePath with searchPathResolver(directories) installed for this call alone.
std::string resolvePathIn(const std::string& reference, std::vector<std::string> directories);

// The text to store for a path: relative to the first directory that holds it (or, with
// relativeToFirst, to the first directory even through ".."); references to variables and
// relative paths kept; '/' separators.
std::string relativeToSearchPaths(const std::string& path,
                                  const std::vector<std::string>& directories,
                                  bool relativeToFirst);

} // namespace velloran
