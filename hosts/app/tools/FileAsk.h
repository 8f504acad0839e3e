#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velloran::app {

// How the window asks the user for a file: each function returns the chosen path, empty when
// the user cancelled. Tests replace them; the command line and scripted hooks never call them.
struct FileAsk {
    // Title and filter ("Groom files (*.groom)").
    std::function<QString(const QString& title, const QString& filter)> pathToOpen;
    // Title, the path the dialog starts at (empty for none) and filter.
    std::function<QString(const QString& title, const QString& start, const QString& filter)>
        pathToSave;

    // Qt's standard open and save dialogs over the active window, else over `parent`; the
    // window they opened over gets the focus back.
    static FileAsk dialogs(QWidget* parent);
};

} // namespace velloran::app
