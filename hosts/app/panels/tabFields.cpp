/*
 * Flattens a layout tree into a list of widgets by a depth-first walk in item order, descending
 * into nested layouts and into container widgets that are not stops themselves.
 */
#include "app/panels/tabFields.h"

#include "app/ui/ValueSlider.h"

#include <QLayout>
#include <QWidget>

namespace velloran::app {
namespace {

void collect(const QLayout& layout, const QWidget& shownIn, std::vector<QWidget*>& fields) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (const QLayout* inner = item->layout()) {
            collect(*inner, shownIn, fields);
            continue;
        }
        QWidget* widget = item->widget();
        // Spacer items have no widget. A hidden or disabled container is skipped with everything
        // inside it. isVisibleTo looks no further up than shownIn, so the answer holds even while
        // shownIn itself is hidden.
        if (!widget || !widget->isVisibleTo(&shownIn) || !widget->isEnabled())
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<ValueSlider*>(widget))
            fields.push_back(widget);
        else if (const QLayout* own = widget->layout())
            collect(*own, shownIn, fields);
    }
}

} // namespace

std::vector<QWidget*> tabFields(const QLayout& layout, const QWidget& shownIn) {
    std::vector<QWidget*> fields;
    collect(layout, shownIn, fields);
    return fields;
}

} // namespace velloran::app
