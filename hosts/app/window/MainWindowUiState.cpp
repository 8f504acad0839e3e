/*
 * Puts the window into a state named by a word: a side panel, a look tab, a hover state, a prompt,
 * or a map being painted. The word-driven calls ignore case and report the accepted words when
 * none fits, returning false. The work itself is done by the overlay, the maps panel and the
 * document.
 */
#include "app/document/GroomDocument.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/MapsPanel.h"
#include "app/window/MainWindow.h"

namespace velloran::app {

bool MainWindow::showSidePanel(const QString& name) {
    const QString word = name.toLower();
    // Slot 4 is missing because the look panel is handled below, where it opens without switching
    // to groom mode.
    const struct {
        const char* name;
        int slot;
    } groomPanels[] = {{"guides", 0},      {"nodes", 1},   {"maps", 2},
                       {"correctives", 3}, {"display", 5}, {"brush", 6}};
    for (const auto& panel : groomPanels)
        if (word == QLatin1String(panel.name)) {
            showMode(QStringLiteral("groom"));
            views_.overlay->setPanelVisible(panel.slot, true);
            return true;
        }
    if (word == u"look") {
        views_.overlay->setPanelVisible(4, true);
        return true;
    }
    if (word == u"shortcuts" || word == u"help")
        return showHelp(QStringLiteral("shortcuts"));
    report(tr("No panel '%1' (guides, nodes, maps, correctives, look, display, brush, shortcuts)")
               .arg(name),
           true);
    return false;
}

// Takes a page, optionally followed by ",more": "Render,more" gives page "render", index 2,
// expanded. Without "more" the card is collapsed, even if it was open before.
bool MainWindow::showLookTab(const QString& text) {
    const QStringList parts = text.toLower().split(u',', Qt::SkipEmptyParts);
    const QString page = parts.isEmpty() ? QString() : parts.first().trimmed();
    const QString pages[] = {QStringLiteral("material"), QStringLiteral("lighting"),
                             QStringLiteral("render")};
    int index = 0;
    while (index < 3 && page != pages[index])
        ++index;
    // Index 3 means no page matched, which is also where empty text ends up. Nothing has been
    // switched yet, so a wrong word leaves the view alone.
    if (index == 3) {
        report(tr("No look tab '%1' (material, lighting, render; ',more' opens the full settings)")
                   .arg(text),
               true);
        return false;
    }
    showMode(QStringLiteral("look"));
    views_.overlay->lookCard()->setPage(index);
    // Untrimmed: "render, more" stays collapsed.
    views_.overlay->lookCard()->setExpanded(parts.contains(QStringLiteral("more")));
    return true;
}

bool MainWindow::showHover(const QString& state) {
    const QString word = state.toLower();
    if (word == u"labels") {
        setRailLabels(true, false);
        return true;
    }
    if (word == u"rail" || word == u"panels" || word == u"all") {
        // The first flag is for the rail, the second for the panels: "rail" gives true, false;
        // "panels" gives false, true; "all" gives true, true.
        views_.overlay->setRailsExpanded(word != u"panels", word != u"rail");
        return true;
    }
    report(tr("No hover state '%1' (rail, panels, all, labels)").arg(state), true);
    return false;
}

bool MainWindow::showPrompt(const QString& kind) {
    const QString word = kind.toLower();
    if (word == u"unsaved" || word == u"reload") {
        const bool wasInteractive = interactive_;
        // Forced on while the prompt is raised and put back below, so the window's own setting
        // survives the call.
        interactive_ = true;
        // A position written back marks the groom modified without an undo step: there are
        // changes to ask about.
        if (document() && !document()->modified) {
            const std::vector<NodeSummary> nodes = document()->nodes();
            if (!nodes.empty()) {
                float x = 0.0f;
                float y = 0.0f;
                // A node without a stored position gets 0, 0 written, so there is a value to write
                // back either way.
                if (!document()->nodePosition(nodes.front().name, &x, &y))
                    x = y = 0.0f;
                document()->setNodePosition(nodes.front().name, x, y);
            }
        }
        // The action to carry on with is empty: agreeing to discard closes nothing.
        if (word == u"unsaved")
            confirmDiscard(tr("closing"), [] {});
        else
            askReload();
        interactive_ = wasInteractive;
        return views_.overlay->promptShown();
    }
    if (word == u"info") {
        // Sample text to show the status line's look; no file is written here. The error below is
        // a sample too, long enough to try a lengthy message.
        views_.overlay->setStatusText(tr("Saved strokes.groom"), false);
        return true;
    }
    if (word == u"error") {
        views_.overlay->setStatusText(
            tr("Cannot export: the folder is read-only. Pick another output folder in the Export "
               "panel (renders/hair/a_long_folder_name/strokes.abc)"),
            true);
        return true;
    }
    if (word == u"start") {
        views_.overlay->showStartHint(true);
        return views_.overlay->startHintShown();
    }
    report(tr("No prompt '%1' (unsaved, reload, info, error, start)").arg(kind), true);
    return false;
}

// Lets the document find or make the map that the parameter reads, then starts painting it in the
// maps panel. The document fills in the map's name and whether it was made just now.
bool MainWindow::paintParam(const QString& node, const QString& param, const QString& kind) {
    if (!document()) {
        report(tr("No groom open: nothing to paint"), true);
        return false;
    }
    std::string map;
    bool created = false;
    const std::string failure = document()->paintParam(node.toStdString(), param.toStdString(),
                                                       &map, kind.toStdString(), &created);
    if (!failure.empty()) {
        report(tr("Cannot paint %1.%2: %3").arg(node, param, QString::fromStdString(failure)),
               true);
        return false;
    }
    // A map made just now changes the graph, so its views are told before the panel; an existing
    // map leaves the graph as it was.
    if (created)
        graphChanged();
    // The order matters: the list is refreshed first so that a new map can be selected, and
    // painting starts on the selected map with the value already at 1.
    views_.mapsPanel->refresh();
    views_.mapsPanel->selectMap(map);
    views_.mapsPanel->setPaintValue(1.0);
    // The maps panel has said why when painting does not start.
    if (!views_.mapsPanel->paintSelected())
        return false;
    // For density the message adds what 0 means: painting "density" reads "toward 0 (no hair
    // there)", other parameters just "toward 0".
    report(tr("%1 %2, which %3.%4 reads: Ctrl paints it toward 0%5, strokes back toward the value")
               .arg(created ? tr("Made") : tr("Painting"), QString::fromStdString(map), node, param,
                    param == u"density" ? tr(" (no hair there)") : QString()),
           false);
    return true;
}

} // namespace velloran::app
