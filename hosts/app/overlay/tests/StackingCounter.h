#pragma once

#include <QEvent>
#include <QObject>

namespace velloran::app {

// Counts the stacking changes Qt reports to the widgets it is installed on.
class StackingCounter : public QObject {
public:
    int changes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            ++changes;
        return false;
    }
};

} // namespace velloran::app
