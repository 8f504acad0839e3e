/*
 * Applies the theme and rail label choices, stores them, and loads the stored interface settings
 * into the window. A choice also updates its menu action when there is one, so the menu shows the
 * same state.
 */
#include "app/window/MainWindow.h"

#include "app/overlay/OverlayHost.h"
#include "app/ui/themeChoice.h"
#include "app/window/windowSettingsKeys.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace velloran::app {

bool MainWindow::chooseTheme(const QString& name) {
    if (!theme::themeNames().contains(name)) {
        report(tr("No theme named %1").arg(name), true);
        return false;
    }
    // Saved only after the name check, so an unknown theme is not stored.
    theme::saveTheme(name);
    if (actions_.menu)
        if (QAction* action = actions_.menu->findChild<QAction*>(QStringLiteral("theme_") + name))
            action->setChecked(true);
    const QString label = theme::themeLabel(name);
    if (name == theme::currentTheme())
        note(tr("Theme: %1").arg(label));
    else
        note(tr("Theme: %1 from the next start of Velloran (restart to see it)").arg(label));
    return true;
}

void MainWindow::setRailLabels(bool pinned, bool persist) {
    views_.overlay->setRailLabelsPinned(pinned);
    if (actions_.railLabelsAction)
        actions_.railLabelsAction->setChecked(pinned);
    // Loading passes false, so a value just read or defaulted is not written back.
    if (persist)
        QSettings().setValue(railLabelsSettingsKey, pinned);
}

void MainWindow::loadUiSettings() {
    QSettings settings;
    // A missing key leaves the setting alone; read without this test, it would count as false.
    if (settings.contains(lookdevSettingsKey))
        parts_.viewSettings.setLookdev(settings.value(lookdevSettingsKey).toBool());
    if (settings.contains(gpuPreviewSettingsKey))
        parts_.viewSettings.setGpuPreview(settings.value(gpuPreviewSettingsKey).toBool());
    // Until the user chooses, the labels show: nothing is stored on their behalf.
    setRailLabels(settings.value(railLabelsSettingsKey, true).toBool(), false);
}

} // namespace velloran::app
