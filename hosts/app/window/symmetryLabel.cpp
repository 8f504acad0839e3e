/*
 * Names a symmetry for status notes; only the exact lower-case "topology" is special, anything
 * else is taken as an axis, so "x" reads "World X".
 */
#include "app/window/symmetryLabel.h"

#include <QCoreApplication>

namespace velloran::app {

QString symmetryLabel(const std::string& symmetry) {
    if (symmetry == "topology")
        return QCoreApplication::translate("velloran::app::MainWindow", "Topology");
    return QCoreApplication::translate("velloran::app::MainWindow", "World %1")
        .arg(QString::fromStdString(symmetry).toUpper());
}

} // namespace velloran::app
