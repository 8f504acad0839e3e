/*
 * Cuts an entry at its first dot and first equals sign: "a.b=0,2,5" gives node a, parameter b, 0
 * to 2, 5 steps.
 */
#include "app/main/readBenchmarkDrag.h"

#include <QStringList>

#include <algorithm>

namespace velloran::app {

std::optional<BenchmarkDrag> readBenchmarkDrag(const QString& entry) {
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    const QStringList values =
        eq > 0 ? entry.mid(eq + 1).split(QLatin1Char(','), Qt::KeepEmptyParts) : QStringList();
    // Also covers a missing sign, whose index is -1, and a first dot after the "=".
    if (dot < 1 || dot + 1 >= eq || values.size() < 2)
        return std::nullopt;
    BenchmarkDrag drag;
    drag.node = entry.left(dot);
    drag.param = entry.mid(dot + 1, eq - dot - 1);
    drag.from = values[0].toDouble();
    drag.to = values[1].toDouble();
    // A count of 0 or an unreadable one becomes 1.
    if (values.size() > 2)
        drag.steps = std::max(1, values[2].toInt(nullptr, 10));
    return drag;
}

} // namespace velloran::app
