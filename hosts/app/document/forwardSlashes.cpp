/*
 * Works on its own copy, so the caller's text stays as it was.
 */
#include "app/document/forwardSlashes.h"

#include <algorithm>

namespace velloran::app {

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace velloran::app
