/*
 * Turns stored path references into paths to open, and paths back into text to store. Resolving
 * expands environment variables first, then hands a path that is still relative to the calling
 * thread's current resolver. That resolver is a thread-local pointer which scoped objects replace
 * and put back, so a resolver installed on one thread is not seen by another. The storing
 * direction compares canonical forms against the search directories and does not use the current
 * resolver.
 */
#include "graph/PathResolver.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velloran {

namespace fs = std::filesystem;

namespace {

thread_local const PathResolver* current = nullptr;

bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The name of the reference starting at text[at] and the index just after it; false when
// there is none there.
bool findReference(const std::string& text, std::size_t at, std::string& name, std::size_t& end) {
    // Expects text[at] to be '$' or '%'. For "${HOME}/a" the name is "HOME" and end is 7, the
    // index of the slash. A bare '$' with no name byte after it returns true with an empty name,
    // which expandEnvironment then treats as plain text.
    if (text[at] == '$') {
        if (at + 1 < text.size() && text[at + 1] == '{') {
            const std::size_t close = text.find('}', at + 2);
            if (close == std::string::npos)
                return false;
            name = text.substr(at + 2, close - at - 2);
            end = close + 1;
            return true;
        }
        std::size_t stop = at + 1;
        while (stop < text.size() && isNameByte(text[stop]))
            ++stop;
        name = text.substr(at + 1, stop - at - 1);
        end = stop;
        return true;
    }
    const std::size_t close = text.find('%', at + 1);
    if (close == std::string::npos)
        return false;
    name = text.substr(at + 1, close - at - 1);
    end = close + 1;
    return true;
}

std::string withForwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// weakly_canonical resolves the part of the path that exists and normalises the rest, so a file
// not yet written still gets a form. If the file system reports an error, the path is just
// normalised as text.
fs::path canonicalForm(const std::string& text) {
    const fs::path path(text);
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

// Lowers ASCII letters so that "C:" and "c:" count as the same root; the result serves comparison
// alone.
std::string lowerRootName(const fs::path& path) {
    std::string root = withForwardSlashes(path.root_name().string());
    for (char& c : root)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return root;
}

// Empty when the two lie under different root names or no relative form exists.
fs::path relativeForm(const fs::path& path, const fs::path& directory) {
    if (lowerRootName(path) != lowerRootName(directory))
        return {};
    // Both sides drop their roots first, so a difference in drive letter case cannot spoil the
    // comparison. "/a/b/c.png" against "/a/b" gives "c.png", and "/a/x.png" gives "../x.png".
    return path.relative_path().lexically_relative(directory.relative_path());
}

// Compares a whole path component, so a file named "..notes" is not mistaken for a step upwards.
bool climbsOut(const fs::path& relative) { return !relative.empty() && *relative.begin() == ".."; }

// A candidate whose status cannot be read counts as missing, and the search goes on without
// throwing. Directories count as existing too.
bool candidateExists(const fs::path& candidate) {
    std::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    return !error && fs::exists(status);
}

} // namespace

const PathResolver* currentPathResolver() { return current; }

// The previous pointer is kept even when the argument is null, so the destructor can restore it
// without asking which case applied.
ScopedPathResolver::ScopedPathResolver(const PathResolver* resolver) : previous_(current) {
    if (resolver != nullptr)
        current = resolver;
}

ScopedPathResolver::~ScopedPathResolver() { current = previous_; }

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string userProfileFolder() {
    if (std::optional<std::string> profile = environmentVariable("USERPROFILE");
        profile && !profile->empty())
        return *profile;
    return environmentVariable("HOME").value_or(std::string());
}

std::string expandEnvironment(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c != '$' && c != '%') {
            out += c;
            ++at;
            continue;
        }
        std::string name;
        std::size_t end = 0;
        if (findReference(text, at, name, end) && !name.empty()) {
            // A variable that is set but empty still replaces its reference, with nothing.
            if (const std::optional<std::string> value = environmentVariable(name)) {
                out += *value;
                at = end;
                continue;
            }
        }
        // Steps past the sign alone, not the whole failed reference, so later references are still
        // found: with A unset and B=x, "$A%B%" becomes "$Ax".
        out += c;
        ++at;
    }
    return out;
}

bool isAbsolutePath(const std::string& path) {
    if (path.empty())
        return false;
    if (isSeparator(path[0]))
        return true;
    return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2]);
}

std::string resolvePath(const std::string& reference) {
    // Expansion comes before the absolute test: with TEX=/maps, "$TEX/a.png" is already absolute
    // and never reaches the resolver.
    std::string expanded = expandEnvironment(reference);
    if (expanded.empty() || isAbsolutePath(expanded))
        return expanded;
    const PathResolver* resolver = current;
    // A resolver may be installed and still be an empty std::function; calling that would throw.
    if (resolver == nullptr || !*resolver)
        return expanded;
    std::string answer = (*resolver)(expanded);
    return answer.empty() ? expanded : answer;
}

// With directories "/a" and "/b" and the reference "x.png", "/b/x.png" is the answer when it alone
// exists, and "/a/x.png" when neither does. With no non-empty directory the answer is empty, which
// resolvePath takes as no answer.
PathResolver searchPathResolver(std::vector<std::string> directories) {
    return [directories = std::move(directories)](const std::string& reference) {
        std::string first;
        for (const std::string& directory : directories) {
            if (directory.empty())
                continue;
            const fs::path candidate =
                (fs::path(expandEnvironment(directory)) / fs::path(reference)).lexically_normal();
            if (candidateExists(candidate))
                return candidate.string();
            if (first.empty())
                first = candidate.string();
        }
        return first;
    };
}

std::string resolvePathIn(const std::string& reference, std::vector<std::string> directories) {
    const PathResolver resolver = searchPathResolver(std::move(directories));
    // Declared after the resolver and so destroyed before it: the previous pointer is back in
    // place before the local resolver goes away.
    const ScopedPathResolver scope(&resolver);
    return resolvePath(reference);
}

std::string relativeToSearchPaths(const std::string& path,
                                  const std::vector<std::string>& directories,
                                  bool relativeToFirst) {
    if (path.empty() || path.find_first_of("$%") != std::string::npos)
        return path;
    if (!isAbsolutePath(path))
        return withForwardSlashes(path);
    const fs::path canonical = canonicalForm(path);
    fs::path relativeToFirstDirectory;
    bool sawDirectory = false;
    for (const std::string& directory : directories) {
        if (directory.empty())
            continue;
        const fs::path relative = relativeForm(canonical, canonicalForm(directory));
        // A directory that contains the path ends the search, even after an earlier one that
        // needed "..". For "/proj/maps/a.png" with "/proj/scenes" and then "/proj", the result is
        // "maps/a.png".
        if (!relative.empty() && !climbsOut(relative))
            return withForwardSlashes(relative.string());
        // Remembers the form for the first non-empty directory alone. It stays empty when that
        // directory has another root, and the path is then kept absolute at the end.
        if (!sawDirectory)
            relativeToFirstDirectory = relative;
        sawDirectory = true;
    }
    if (relativeToFirst && !relativeToFirstDirectory.empty())
        return withForwardSlashes(relativeToFirstDirectory.string());
    return withForwardSlashes(path);
}

} // namespace velloran
