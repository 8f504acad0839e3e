/*
 * Fills a FileAsk with two functions that show Qt's file dialogs over the parent, which must
 * outlive them; a cancelled dialog gives an empty path.
 */
#include "FileAsk.h"

#include <QFileDialog>

namespace velloran::app {

FileAsk FileAsk::dialogs(QWidget* parent) {
    FileAsk ask;
    ask.pathToOpen = [parent](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    ask.pathToSave = [parent](const QString& title, const QString& start, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    };
    return ask;
}

} // namespace velloran::app
