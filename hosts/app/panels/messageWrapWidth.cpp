/*
 * Takes the margins off a panel width within bounds: 432 gives 420, 433 gives 300.
 */
#include "app/panels/messageWrapWidth.h"

namespace velloran::app {

int messageWrapWidth(int panelWidth) {
    return panelWidth >= 212 && panelWidth <= 432 ? panelWidth - 12 : 300;
}

} // namespace velloran::app
