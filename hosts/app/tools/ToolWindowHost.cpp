/*
 * Gets the groom shown from the host's lender.
 */
#include "app/tools/ToolWindowHost.h"

#include "app/lending/SessionLender.h"

namespace velloran::app {

GroomDocument* ToolWindowHost::document() const { return lender().document(); }

} // namespace velloran::app
