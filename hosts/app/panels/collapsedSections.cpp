/*
 * Keeps one map for the whole process, created on the first call.
 */
#include "app/panels/collapsedSections.h"

namespace velloran::app {

std::map<std::pair<std::string, std::string>, bool>& collapsedSections() {
    static std::map<std::pair<std::string, std::string>, bool> memory;
    return memory;
}

} // namespace velloran::app
