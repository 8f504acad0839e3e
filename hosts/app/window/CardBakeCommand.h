#pragma once

#include <QString>

#include <QtGlobal>

#include <string>

namespace velloran::app {

class LongCommandHost;
class WindowRefreshes;
struct CardBakeResult;
struct ShownState;
struct WindowViews;

// The window's card bake: the Cards panel's Bake and the command line's, run as a long
// command, then the cards shown. It reaches the window through its host. User-interface
// thread only.
class CardBakeCommand {
public:
    CardBakeCommand(LongCommandHost& host, WindowRefreshes& refreshes, WindowViews& views,
                    ShownState& shown)
        : host_(host), refreshes_(refreshes), views_(views), shown_(shown) {}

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

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    WindowViews& views_;
    ShownState& shown_;
};

} // namespace velloran::app
