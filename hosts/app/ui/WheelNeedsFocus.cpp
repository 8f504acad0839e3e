/*
 * Handles Show and Wheel events of value controls that sit in a scroll area's viewport and lets
 * everything else through. Show sets the focus policy and still reaches the control; a later wheel
 * event is held back from it unless the control or one of its children has the focus.
 */
#include "app/ui/WheelNeedsFocus.h"

#include "app/ui/ValueSlider.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QSlider>

namespace velloran::app {
namespace {

bool takesTheWheel(const QObject& object) {
    return qobject_cast<const QComboBox*>(&object) ||
           qobject_cast<const QAbstractSpinBox*>(&object) ||
           qobject_cast<const QSlider*>(&object) || qobject_cast<const ValueSlider*>(&object);
}

bool insideScrolledContent(const QWidget& widget) {
    // The step below the area must be its viewport itself, so a control placed beside the viewport
    // does not count.
    for (const QWidget* inner = &widget; inner->parentWidget(); inner = inner->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(inner->parentWidget());
        if (area && area->viewport() == inner)
            return true;
    }
    return false;
}

} // namespace

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Wheel) || !takesTheWheel(*watched))
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (!insideScrolledContent(*control))
        return false;
    if (type == QEvent::Show) {
        control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == control || control->isAncestorOf(focus)))
        return false;
    // Ignored, the wheel goes on to the control's parents: the scroll area scrolls.
    event->ignore();
    // True stops delivery to the control, so its value stays unchanged.
    return true;
}

} // namespace velloran::app
