#pragma once

class QAction;
class QMenu;

namespace velloran::app {

// The main window's menu and the entries the window keeps in step with its state (enabled,
// checked, text), made once when the menu is built. The pointers are the menu's own.
struct WindowActions {
    QMenu* menu = nullptr;
    QMenu* presetsMenu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* saveImageAction = nullptr;
    QAction* cameraAction = nullptr;
    QAction* brushAction = nullptr;
    QAction* selectAction = nullptr;
    QAction* graphAction = nullptr;
    QAction* railLabelsAction = nullptr;
    QAction* reloadAction = nullptr;
    QAction* transferAction = nullptr;
    QAction* referenceAction = nullptr;
    QAction* deleteGuidesAction = nullptr;
};

} // namespace velloran::app
