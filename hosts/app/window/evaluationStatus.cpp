#include "app/window/evaluationStatus.h"
#include "app/ui/countText.h"

namespace velloran::app {

QString evaluationStatus(uint64_t strands, uint64_t points, uint64_t guides, double milliseconds) {
    return QStringLiteral("%1, %2, %3, evaluated in %4 ms")
        .arg(countText(strands, QStringLiteral("strand"), QStringLiteral("strands")),
             countText(points, QStringLiteral("point"), QStringLiteral("points")),
             countText(guides, QStringLiteral("guide"), QStringLiteral("guides")),
             QString::number(milliseconds, 'f', 1));
}

} // namespace velloran::app
