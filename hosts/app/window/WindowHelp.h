#pragma once

#include <QString>

namespace velloran::app {

class MainWindow;

// The window's help: the help panel's shortcuts, about and update pages, the user guide and
// the donation page. Part of the window, which it reaches whole. User-interface thread only.
class WindowHelp {
public:
    explicit WindowHelp(MainWindow& window) : window_(window) {}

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

    MainWindow& window_;
};

} // namespace velloran::app
