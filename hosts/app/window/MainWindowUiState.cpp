#include "app/document/GroomDocument.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/window/MainWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace velloran::app {
namespace {

// A key press as a user's: the menu moves its active entry or opens its submenu.
void pressMenuKey(QMenu* menu, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
    QCoreApplication::sendEvent(menu, &press);
    QCoreApplication::processEvents();
}

} // namespace

bool MainWindow::showSidePanel(const QString& name) {
    const QString word = name.toLower();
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

bool MainWindow::showLookTab(const QString& text) {
    const QStringList parts = text.toLower().split(u',', Qt::SkipEmptyParts);
    const QString page = parts.isEmpty() ? QString() : parts.first().trimmed();
    const QString pages[] = {QStringLiteral("material"), QStringLiteral("lighting"),
                             QStringLiteral("render")};
    int index = 0;
    while (index < 3 && page != pages[index])
        ++index;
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
        views_.overlay->setRailsExpanded(word != u"panels", word != u"rail");
        return true;
    }
    report(tr("No hover state '%1' (rail, panels, all, labels)").arg(state), true);
    return false;
}

bool MainWindow::showMenu(const QString& name) {
    if (name.toLower() != u"presets") {
        report(tr("No menu '%1' (presets)").arg(name), true);
        return false;
    }
    menuSnapshots_.clear();
    popupPresetsMenu();
    QCoreApplication::processEvents();
    const auto grabMenu = [this](QMenu* menu) {
        if (menu->isVisible())
            menuSnapshots_.emplace_back(
                menu->grab(), views_.overlay->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))));
    };

    QAction* addOns = nullptr;
    for (QAction* action : actions_.presetsMenu->actions())
        if (QMenu::menuInAction(action) && action->text() == u"Add-ons")
            addOns = action;
    QMenu* addOnsMenu = addOns ? QMenu::menuInAction(addOns) : nullptr;
    if (addOnsMenu && !addOnsMenu->actions().isEmpty()) {
        actions_.presetsMenu->setActiveAction(addOns);
        pressMenuKey(actions_.presetsMenu, Qt::Key_Right);
        QAction* first = addOnsMenu->actions().first();
        if (QMenu* presetMenu = QMenu::menuInAction(first)) {
            addOnsMenu->setActiveAction(first);
            pressMenuKey(addOnsMenu, Qt::Key_Right);
            pressMenuKey(presetMenu, Qt::Key_Down);
            grabMenu(actions_.presetsMenu);
            grabMenu(addOnsMenu);
            grabMenu(presetMenu);
        }
    }
    if (menuSnapshots_.empty())
        grabMenu(actions_.presetsMenu);
    return !menuSnapshots_.empty();
}

void MainWindow::popupPresetsMenu() {
    fillPresetsMenu();
    const QRect button = views_.overlay->presetsButtonRect();
    const int height = actions_.presetsMenu->sizeHint().height();
    actions_.presetsMenu->popup(
        views_.overlay->mapToGlobal(QPoint(button.left(), button.top() - height - 6)));
}

bool MainWindow::showPrompt(const QString& kind) {
    const QString word = kind.toLower();
    if (word == u"unsaved" || word == u"reload") {
        const bool wasInteractive = interactive_;
        interactive_ = true;
        // A position written back marks the groom modified without an undo step: there are
        // changes to ask about.
        if (document() && !document()->modified) {
            const std::vector<NodeSummary> nodes = document()->nodes();
            if (!nodes.empty()) {
                float x = 0.0f;
                float y = 0.0f;
                if (!document()->nodePosition(nodes.front().name, &x, &y))
                    x = y = 0.0f;
                document()->setNodePosition(nodes.front().name, x, y);
            }
        }
        if (word == u"unsaved")
            confirmDiscard(tr("closing"), [] {});
        else
            askReload();
        interactive_ = wasInteractive;
        return views_.overlay->promptShown();
    }
    if (word == u"info") {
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

} // namespace velloran::app
