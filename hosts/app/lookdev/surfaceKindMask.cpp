/*
 * Checks the range before shifting, so a negative or large kind never becomes a shift count.
 */
#include "app/lookdev/surfaceKindMask.h"

namespace velloran::app {

int surfaceKindMask(int kind) { return kind >= 0 && kind <= 2 ? 1 << kind : 0; }

} // namespace velloran::app
