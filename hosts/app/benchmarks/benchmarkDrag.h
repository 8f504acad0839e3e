#pragma once

#include <QSize>
#include <QString>

namespace velloran::app {

class MainWindow;

// Steps the window's parameter from `from` to `to` without commits, each step drawn offscreen at
// the size, then records one undo step for the whole drag, reports its medians and prints the
// drag benchmark line. False, reporting why, when it cannot run or the document refuses a
// value (the steps before it keep one undo step back to the start).
bool benchmarkDrag(MainWindow& window, const QString& node, const QString& param, double from,
                   double to, int steps, QSize size);

} // namespace velloran::app
