#pragma once

#include <QString>

#include <QtGlobal>

#include <string>

namespace velloran::app {

class MainWindow;
struct CardBakeResult;

// The window's card bake: the Cards panel's Bake and the command line's, run as a long
// command, then the cards shown. Part of the window, which it reaches whole. User-interface
// thread only.
class CardBakeCommand {
public:
    explicit CardBakeCommand(MainWindow& window) : window_(window) {}

    // Bakes the cards' maps into the folder (empty: the document's default) under the name
    // (empty: the default export name), cancellable from the Cards panel, then shows the
    // cards. False when refused, failed or stopped.
    bool bakeTo(const QString& folder, const QString& name, int resolution, float occlusion);
    // The Cards panel's Bake: the document's default folder and name, the panel's atlas size.
    void bake();

private:
    void endPanelBusy();
    // The end of a card bake either way: the panel, the cards shown and the status line.
    bool finish(const CardBakeResult& bake, const QString& error, qint64 bakeMs,
                const std::string& folderUsed);

    MainWindow& window_;
};

} // namespace velloran::app
