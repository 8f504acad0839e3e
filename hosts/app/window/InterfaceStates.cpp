/*
 * Turns a word from a menu or a screenshot run into something visible in the window. Four of the
 * entries lower the case of their argument, compare it with a fixed set of words and then drive
 * the modes, the overlay, the help or the files part; a word outside the set is reported through
 * the host and gives false. Painting a parameter takes a longer path: the document finds or makes
 * the map, the graph is refreshed if one was made, and the maps panel then selects the map and
 * starts painting. Nothing is kept between calls beyond the references given at construction.
 */
#include "app/window/InterfaceStates.h"

#include "app/window/GroomFiles.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowHelp.h"
#include "app/window/WindowModes.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/MapsPanel.h"

namespace velloran::app {

bool InterfaceStates::showSidePanel(const QString& name) {
    const QString word = name.toLower();
    // Slot numbers of the overlay's panels. Slot 4 is not in the table: "look" is handled after
    // the loop, because it shows its panel without switching to the groom mode.
    const struct {
        const char* name;
        int slot;
    } groomPanels[] = {{"guides", 0},      {"nodes", 1},   {"maps", 2},
                       {"correctives", 3}, {"display", 5}, {"brush", 6}};
    for (const auto& panel : groomPanels)
        if (word == QLatin1String(panel.name)) {
            // The mode goes first, so that whatever the switch does to the panels, the one asked
            // for is shown last.
            modes_.showMode(QStringLiteral("groom"));
            views_.overlay->setPanelVisible(panel.slot, true);
            return true;
        }
    if (word == u"look") {
        views_.overlay->setPanelVisible(4, true);
        return true;
    }
    if (word == u"shortcuts" || word == u"help")
        return help_.showHelp(QStringLiteral("shortcuts"));
    host_.report(
        MainWindow::tr(
            "No panel '%1' (guides, nodes, maps, correctives, look, display, brush, shortcuts)")
            .arg(name),
        true);
    return false;
}

bool InterfaceStates::showLookTab(const QString& text) {
    // "Render,more" splits into "render" and "more": index 2, expanded. Empty parts are skipped,
    // so ",more" has "more" as its first part and is refused as an unknown tab.
    const QStringList parts = text.toLower().split(u',', Qt::SkipEmptyParts);
    const QString page = parts.isEmpty() ? QString() : parts.first().trimmed();
    const QString pages[] = {QStringLiteral("material"), QStringLiteral("lighting"),
                             QStringLiteral("render")};
    int index = 0;
    // The bound is tested before the array is read; index 3 means that no page matched.
    while (index < 3 && page != pages[index])
        ++index;
    if (index == 3) {
        host_.report(
            MainWindow::tr(
                "No look tab '%1' (material, lighting, render; ',more' opens the full settings)")
                .arg(text),
            true);
        return false;
    }
    modes_.showMode(QStringLiteral("look"));
    views_.overlay->lookCard()->setPage(index);
    // Untrimmed: "render, more" stays collapsed.
    views_.overlay->lookCard()->setExpanded(parts.contains(QStringLiteral("more")));
    return true;
}

bool InterfaceStates::showHover(const QString& state) {
    const QString word = state.toLower();
    if (word == u"labels") {
        modes_.setRailLabels(true, false);
        return true;
    }
    if (word == u"rail" || word == u"panels" || word == u"all") {
        // Each word switches off the other half: "rail" gives (true, false), "panels" (false,
        // true) and "all" (true, true).
        views_.overlay->setRailsExpanded(word != u"panels", word != u"rail");
        return true;
    }
    host_.report(MainWindow::tr("No hover state '%1' (rail, panels, all, labels)").arg(state),
                 true);
    return false;
}

bool InterfaceStates::showPrompt(const QString& kind) {
    const QString word = kind.toLower();
    if (word == u"unsaved" || word == u"reload") {
        // A run that is not interactive does not wait for answers, so the flag is raised while the
        // question is put up and set back to what it was right after.
        const bool wasInteractive = host_.interactive();
        modes_.setInteractive(true);
        // A position written back marks the groom modified without an undo step: there are
        // changes to ask about.
        if (host_.document() && !host_.document()->modified) {
            const std::vector<NodeSummary> nodes = host_.document()->nodes();
            // A groom without nodes has no position to write back and stays unmodified.
            if (!nodes.empty()) {
                float x = 0.0f;
                float y = 0.0f;
                // A node without a stored position is written at 0, 0; both are set again in case
                // the failed call left one changed.
                if (!host_.document()->nodePosition(nodes.front().name, &x, &y))
                    x = y = 0.0f;
                host_.document()->setNodePosition(nodes.front().name, x, y);
            }
        }
        if (word == u"unsaved")
            files_.confirmDiscard(MainWindow::tr("closing"), [] {});
        else
            files_.askReload();
        modes_.setInteractive(wasInteractive);
        // False here means that no prompt came up, and unlike an unknown word it is not reported.
        return views_.overlay->promptShown();
    }
    if (word == u"info") {
        views_.overlay->setStatusText(MainWindow::tr("Saved strokes.groom"), false);
        return true;
    }
    if (word == u"error") {
        views_.overlay->setStatusText(
            MainWindow::tr(
                "Cannot export: the folder is read-only. Pick another output folder in the Export "
                "panel (renders/hair/a_long_folder_name/strokes.abc)"),
            true);
        return true;
    }
    if (word == u"start") {
        views_.overlay->showStartHint(true);
        return views_.overlay->startHintShown();
    }
    host_.report(MainWindow::tr("No prompt '%1' (unsaved, reload, info, error, start)").arg(kind),
                 true);
    return false;
}

bool InterfaceStates::paintParam(const QString& node, const QString& param, const QString& kind) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open: nothing to paint"), true);
        return false;
    }
    std::string map;
    bool created = false;
    // An empty string is success. `map` then names the map to paint, and `created` says whether it
    // had to be made, which decides both the graph's refresh and the wording of the report.
    const std::string failure = host_.document()->paintParam(
        node.toStdString(), param.toStdString(), &map, kind.toStdString(), &created);
    if (!failure.empty()) {
        host_.report(MainWindow::tr("Cannot paint %1.%2: %3")
                         .arg(node, param, QString::fromStdString(failure)),
                     true);
        return false;
    }
    if (created)
        refreshes_.graphChanged();
    // Refreshed before the selection, so that selectMap looks among the groom's present maps, a
    // new one included.
    views_.mapsPanel->refresh();
    views_.mapsPanel->selectMap(map);
    views_.mapsPanel->setPaintValue(1.0);
    // The maps panel has said why when painting does not start.
    if (!views_.mapsPanel->paintSelected())
        return false;
    host_.report(
        MainWindow::tr(
            "%1 %2, which %3.%4 reads: Ctrl paints it toward 0%5, strokes back toward the value")
            .arg(created ? MainWindow::tr("Made") : MainWindow::tr("Painting"),
                 QString::fromStdString(map), node, param,
                 param == u"density" ? MainWindow::tr(" (no hair there)") : QString()),
        false);
    return true;
}

} // namespace velloran::app
