#pragma once

#include <QObject>

namespace velloran::app {

// The application's event filter for the wheel over scrolling panels: a combo box, spin box or
// slider in a scroll area's content takes the wheel only while it has the focus, so the wheel
// over one the user has not picked scrolls the panel around it. Such a control gets
// Qt::StrongFocus when shown: Qt's wheel focus would hand it the focus before any filter runs.
class WheelNeedsFocus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velloran::app
