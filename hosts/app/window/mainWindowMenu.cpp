#include "app/window/MainWindow.h"

#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

namespace velloran::app {
namespace {

QAction* menuAction(QMenu* menu, const QString& text, const char* name,
                    const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcut(keys);
    return action;
}

} // namespace

void MainWindow::buildMenu() {
    menu = new QMenu(this);
    menu->setObjectName("mainMenu");

    QMenu* file = menu->addMenu(tr("&File"));
    saveAction = menuAction(file, tr("&Save"), "save", QKeySequence::Save);
    saveAsAction = menuAction(file, tr("Save &As..."), "saveAs", QKeySequence("Ctrl+Shift+S"));
    reloadAction = menuAction(file, tr("&Reload from File"), "reload", QKeySequence("Ctrl+R"));
    exportAction = menuAction(file, tr("&Export"), "export", QKeySequence("Ctrl+E"));
    saveImageAction = menuAction(file, tr("Save &Image..."), "saveImage");

    QMenu* edit = menu->addMenu(tr("&Edit"));
    undoAction = menuAction(edit, tr("&Undo"), "undo", QKeySequence::Undo);
    redoAction = menuAction(edit, tr("&Redo"), "redo", QKeySequence::Redo);
    connect(undoAction, &QAction::triggered, this, [this] { undo(); });
    connect(redoAction, &QAction::triggered, this, [this] { redo(); });

    QMenu* view = menu->addMenu(tr("&View"));
    graphAction = menuAction(view, tr("&Graph Editor"), "graphEditor", QKeySequence(Qt::Key_Tab));
    graphAction->setCheckable(true);
    connect(graphAction, &QAction::triggered, this, [this] { setGraphVisible(!graphVisible()); });
    presetsMenu = view->addMenu(tr("Graph &Presets"));
    presetsMenu->setToolTipsVisible(true);
    railLabelsAction = menuAction(view, tr("Rail &Labels"), "railLabels");
    railLabelsAction->setCheckable(true);

    QMenu* tools = menu->addMenu(tr("&Tools"));
    auto* toolGroup = new QActionGroup(this);
    const auto tool = [&](const QString& text, const char* name, Viewport::ToolMode mode) {
        QAction* action = menuAction(tools, text, name);
        action->setCheckable(true);
        toolGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { viewport->setToolMode(mode); });
        return action;
    };
    cameraAction = tool(tr("&Camera"), "camera", Viewport::ToolMode::Camera);
    cameraAction->setChecked(true);
    brushAction = tool(tr("&Brush"), "brush", Viewport::ToolMode::Brush);
    selectAction = tool(tr("&Select Guides"), "selectGuides", Viewport::ToolMode::Select);
    tools->addSeparator();
    deleteGuidesAction = menuAction(tools, tr("&Delete Selected Guides"), "deleteGuides");
    transferAction = menuAction(tools, tr("&Transfer Groom to Scalp..."), "transfer");
    referenceAction =
        menuAction(tools, tr("&Guides from Photos (Experimental)..."), "guidesFromPhotos");

    overlay->setMenu(menu);
    refreshUndoRedo();
}

} // namespace velloran::app
