#pragma once

#include <vector>

class QLayout;
class QWidget;

namespace velloran::app {

// The controls Tab stops at in a layout, in the order the layout shows them, searched through
// the layouts of the widgets it holds: each one that takes Tab focus, or is a number slider
// (it takes typing through its inline editor), shown within `shownIn` and enabled. A control
// found is not searched further: its parts are its own.
std::vector<QWidget*> tabFields(const QLayout& layout, const QWidget& shownIn);

} // namespace velloran::app
