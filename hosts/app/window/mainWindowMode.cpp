/*
 * Switches the overlay's mode by name and keeps the Mode menu's mark in step.
 */
#include "app/window/MainWindow.h"

#include "app/overlay/OverlayHost.h"

#include <QAction>
#include <QMenu>

namespace velloran::app {
namespace {

// The order must follow OverlayHost::Mode, because the index found here is cast straight to it.
constexpr const char* overlayModeNames[] = {"groom", "look", "cards", "export"};

} // namespace

bool MainWindow::showMode(const QString& name) {
    int mode = 0;
    // compare gives 0 on a match, so "Look" stops at 1 and an unknown name runs on to 4.
    while (mode < 4 && name.compare(QLatin1String(overlayModeNames[mode]), Qt::CaseInsensitive))
        ++mode;
    if (mode == 4) {
        report(tr("No UI mode '%1' (groom, look, cards, export)").arg(name), true);
        return false;
    }
    if (OverlayHost::Mode(mode) != views_.overlay->mode()) {
        // setMode emits nothing: what a mode tab's click does follows here too.
        views_.overlay->setMode(OverlayHost::Mode(mode));
        overlayModeChanged(mode);
    }
    markMode(mode);
    return true;
}

void MainWindow::markMode(int overlayMode) {
    const QString name = QStringLiteral("mode_") + QLatin1String(overlayModeNames[overlayMode]);
    // setChecked does not emit triggered, which the entries' handlers listen to, so marking cannot
    // loop back into showMode.
    if (QAction* action = actions_.menu->findChild<QAction*>(name))
        action->setChecked(true);
}

} // namespace velloran::app
