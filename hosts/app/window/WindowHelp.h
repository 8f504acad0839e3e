#pragma once

#include <QString>

class QWidget;

namespace velloran::app {

class StatusSink;
struct HelpSources;
struct WindowViews;

// The window's help: the help panel's shortcuts, about and update pages, the user guide and
// the donation page. It reaches the window through its host. User-interface thread only.
class WindowHelp {
public:
    WindowHelp(StatusSink& host, QWidget& owner, WindowViews& views, const HelpSources& help,
               const QString& noticesFile)
        : host_(host), owner_(owner), views_(views), help_(help), noticesFile_(noticesFile) {}

    // The help panel's "shortcuts" or "about" page (exact names); false, reporting it, for any
    // other name, the panel left as it was.
    bool showHelp(const QString& page);
    // The donation page; without one in the help sources, reports that this build names none.
    void openSupport();
    // Shows "Checking for updates..." at once and the answer's page when it arrives.
    void checkForUpdates();
    // The online docs when the help sources name them and a browser opens them, else the first of
    // their folders that holds USER_GUIDE.md, as a folder.
    void openDocs();

private:
    // The help panel with the page (its "@link@" in the link colour) under the title.
    void showPage(const QString& html, const QString& title);

    StatusSink& host_;
    QWidget& owner_;
    WindowViews& views_;
    const HelpSources& help_;
    const QString& noticesFile_;
};

} // namespace velloran::app
