#include "graph/PathResolver.h"

namespace velloran {

namespace {

thread_local const PathResolver* current = nullptr;

} // namespace

const PathResolver* currentPathResolver() { return current; }

ScopedPathResolver::ScopedPathResolver(const PathResolver* resolver) : previous_(current) {
    if (resolver != nullptr)
        current = resolver;
}

ScopedPathResolver::~ScopedPathResolver() { current = previous_; }

} // namespace velloran
