#include "app/window/evaluationStatus.h"

namespace velloran::app {

QString evaluationStatus(uint64_t strands, uint64_t points, uint64_t guides, double milliseconds) {
    return QStringLiteral("%1 strands, %2 points, %3 guides, evaluated in %4 ms")
        .arg(QString::number(strands), QString::number(points), QString::number(guides),
             QString::number(milliseconds, 'f', 1));
}

} // namespace velloran::app
