/*
 * Brings sibling widgets to the top of their parent's stack, after comparing them with the
 * parent's child list to see whether raising would change anything.
 */
#include "app/overlay/raiseInOrder.h"

#include <QWidget>

namespace velloran::app {
namespace {

// Qt keeps the child list in stacking order, topmost last, so both lists are walked from the back:
// siblings a, b, c with b, c wanted match c, then b, and give true.
bool topmostInOrder(const std::vector<QWidget*>& widgets) {
    const QObjectList& siblings = widgets.front()->parentWidget()->children();
    auto wanted = widgets.rbegin();
    for (auto sibling = siblings.crbegin(); sibling != siblings.crend() && wanted != widgets.rend();
         ++sibling) {
        if (!(*sibling)->isWidgetType())
            continue;
        // A widget not made yet is made by its raise.
        if (*sibling != *wanted || !(*wanted)->testAttribute(Qt::WA_WState_Created))
            return false;
        ++wanted;
    }
    return wanted == widgets.rend();
}

} // namespace

void raiseInOrder(const std::vector<QWidget*>& widgets) {
    if (widgets.empty() || !widgets.front()->parentWidget() || topmostInOrder(widgets))
        return;
    for (QWidget* widget : widgets)
        widget->raise();
}

} // namespace velloran::app
