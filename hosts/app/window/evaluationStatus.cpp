/*
 * Joins the counts and the time into one line, replacing the plain strand count when the preview
 * is thinned.
 */
#include "app/window/evaluationStatus.h"
#include "app/overlay/readoutRuns.h"
#include "app/ui/countText.h"

namespace velloran::app {

QString evaluationStatus(uint64_t strands, uint64_t points, uint64_t guides, double milliseconds,
                         uint64_t fullStrands, double budgetThousands) {
    QString shown = countText(strands, QStringLiteral("strand"), QStringLiteral("strands"));
    // The default of 0 for the full count never passes this test, so callers that leave it out get
    // the plain count. A budget that hid no strands goes unmentioned.
    if (fullStrands > strands) {
        shown = QStringLiteral("%1 of %2 strands shown").arg(strands).arg(fullStrands);
        if (budgetThousands > 0.0)
            shown += QStringLiteral(" (point budget %1)").arg(pointBudgetWords(budgetThousands));
    }
    return QStringLiteral("%1, %2, %3, evaluated in %4 ms")
        .arg(shown, countText(points, QStringLiteral("point"), QStringLiteral("points")),
             countText(guides, QStringLiteral("guide"), QStringLiteral("guides")),
             QString::number(milliseconds, 'f', 1));
}

} // namespace velloran::app
