/*
 * Turns the line number in a script error text into a background mark on that line of the code
 * field.
 */
#include "app/graph/scriptErrorLine.h"

#include "app/ui/graphColors.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

namespace velloran::app {

void markScriptErrorLine(QPlainTextEdit& code, const QString& error) {
    static const QRegularExpression placed(QStringLiteral("^line (\\d+), column"));
    const QRegularExpressionMatch match = placed.match(error);
    const QTextBlock block = match.hasMatch()
                                 ? code.document()->findBlockByNumber(match.captured(1).toInt() - 1)
                                 : QTextBlock();
    QList<QTextEdit::ExtraSelection> marks;
    if (block.isValid()) {
        QTextEdit::ExtraSelection mark;
        QColor background = theme::graphError();
        background.setAlpha(60);
        mark.format.setBackground(background);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(block);
        marks.push_back(mark);
    }
    code.setExtraSelections(marks);
}

} // namespace velloran::app
