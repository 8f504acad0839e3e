/*
 * Gathers the paths a run was asked to write into one list, whose emptiness then chooses between
 * the two wordings.
 */
#include "app/main/failedEvaluationMessage.h"

#include "app/main/RunOptions.h"

#include <QStringList>

namespace velloran::app {

QString failedEvaluationMessage(const RunOptions& options, const QString& failure) {
    QStringList outputs;
    if (options.bakeCards)
        outputs.append(*options.bakeCards);
    for (const ExportEntry& entry : options.exports)
        outputs.append(entry.path);
    // An empty string means that picture was not asked for.
    for (const QString& picture : {options.screenshot, options.uiScreenshot})
        if (!picture.isEmpty())
            outputs.append(picture);
    if (outputs.isEmpty())
        return QStringLiteral("Cannot finish the run: %1").arg(failure);
    // Both texts go in through one arg call, so a "%2" inside a path is not replaced.
    return QStringLiteral("Cannot write %1: %2").arg(outputs.join(QStringLiteral(", ")), failure);
}

} // namespace velloran::app
