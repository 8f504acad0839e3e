/*
 * Looks the "nodes" folder up afresh on every call, caching nothing.
 */
#include "app/document/builtInNodeFolder.h"

#include "app/document/builtInFolder.h"

namespace velloran::app {

std::string builtInNodeFolder() { return builtInFolder("nodes"); }

} // namespace velloran::app
