/*
 * Finds the groom shown by asking the lender at each call.
 */
#include "app/window/LongCommandHost.h"

#include "app/lending/SessionLender.h"

namespace velloran::app {

GroomDocument* LongCommandHost::document() { return lender().document(); }

} // namespace velloran::app
