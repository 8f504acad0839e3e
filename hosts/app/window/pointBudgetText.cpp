/*
 * Words the point budget; the limit of 0.5 is where rounding would stop giving 0, so "0 k points"
 * never appears: 0.4 reads "no limit", 0.5 reads "1 k points".
 */
#include "app/window/pointBudgetText.h"

#include <QCoreApplication>

#include <cmath>

namespace velloran::app {

QString pointBudgetText(double thousands) {
    if (thousands < 0.5)
        return QCoreApplication::translate("velloran::app::MainWindow", "no limit");
    return QCoreApplication::translate("velloran::app::MainWindow", "%1 k points")
        .arg(QString::number(std::round(thousands), 'f', 0));
}

} // namespace velloran::app
