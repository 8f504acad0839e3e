#pragma once

class QLabel;
class QListWidget;
class QTimer;

namespace velloran::app {

class BrushPanel;
class CorrectivesPanel;
class DisplayPage;
class GuideWindow;
class GuidesPanel;
class LookPanel;
class MapsPanel;
class NodeGraphView;
class OverlayHost;
class ParamPanel;
class UpdateChecker;
class Viewport;

// The main window's views, panels and timers, owned by their Qt parents; made by its
// constructor unless said otherwise.
struct WindowViews {
    Viewport* viewport = nullptr;
    OverlayHost* overlay = nullptr;
    NodeGraphView* graphView = nullptr;
    QListWidget* nodeList = nullptr;
    // The parameters of the node picked in the node list, and of the graph editor's node.
    ParamPanel* nodeListParams = nullptr;
    ParamPanel* nodeParams = nullptr;
    LookPanel* lookPanel = nullptr;
    BrushPanel* brushPanel = nullptr;
    GuidesPanel* guidesPanel = nullptr;
    CorrectivesPanel* correctivesPanel = nullptr;
    MapsPanel* mapsPanel = nullptr;
    DisplayPage* displayPage = nullptr;
    // The help panel's rich text, shared by the shortcuts, about and update pages.
    QLabel* helpLabel = nullptr;
    // The user guide's window, made by the first Help > Docs that finds the guide; null before.
    GuideWindow* guideWindow = nullptr;
    // Made by the first update check; null before.
    UpdateChecker* updateChecker = nullptr;
    // Runs while the turntable is on.
    QTimer* turntableTimer = nullptr;
    // Lands the commit runner's job once it is done.
    QTimer* commitPoll = nullptr;
};

} // namespace velloran::app
