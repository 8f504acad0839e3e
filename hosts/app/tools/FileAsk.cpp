#include "app/tools/FileAsk.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QWindow>

namespace velloran::app {
namespace {

// Runs the dialog over the window the user asked from (the Transfer window's New Scalp...,
// say), else over `fallback`, and gives that window the focus back when it closes: the focus
// must not fall to the main window, which would then cover it.
QString askOver(QWidget* fallback, const std::function<QString(QWidget*)>& dialog) {
    QWidget* active = QApplication::activeWindow();
    const QPointer<QWidget> over = active ? active : fallback;
    const QString path = dialog(over);
    if (over && over->isVisible() && over->windowHandle())
        over->windowHandle()->requestActivate();
    return path;
}

} // namespace

FileAsk FileAsk::dialogs(QWidget* parent) {
    FileAsk ask;
    ask.pathToOpen = [parent](const QString& title, const QString& filter) {
        return askOver(parent, [&](QWidget* over) {
            return QFileDialog::getOpenFileName(over, title, QString(), filter);
        });
    };
    ask.pathToSave = [parent](const QString& title, const QString& start, const QString& filter) {
        return askOver(parent, [&](QWidget* over) {
            return QFileDialog::getSaveFileName(over, title, start, filter);
        });
    };
    return ask;
}

} // namespace velloran::app
