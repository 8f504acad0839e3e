#pragma once

#include <functional>
#include <string>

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

} // namespace velloran
