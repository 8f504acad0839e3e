#pragma once

#include <vector>

class QWidget;

namespace velloran::app {

// Raises the widgets, distinct siblings, one after the other, so that the last lies on top, as
// calling QWidget::raise on each would. Nothing is raised when they already are the topmost
// siblings in that order: raised one by one, each would move and be repainted even then.
void raiseInOrder(const std::vector<QWidget*>& widgets);

} // namespace velloran::app
