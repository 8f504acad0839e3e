#pragma once

#include "app/lookdev/SceneBounds.h"
#include "app/viewport/BrushSession.h"
#include "app/viewport/GpuLookPreview.h"
#include "display/DisplaySettings.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationThread.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
class QTimer;

namespace velloran {
class GroomSession;
struct EvaluationResult;
} // namespace velloran

namespace velloran::app {

class BrushPanel;
class CorrectivesPanel;
class GroomDocument;
class GuidesPanel;
class LookPanel;
class MapsPanel;
class NodeGraphView;
class OverlayHost;
class ParamPanel;
class ReferenceWindow;
class TransferWindow;
class ValueSlider;
class Viewport;
struct OffscreenRenderer;
struct Surface;

// The application's one top-level window, without a menu bar: the viewport with the overlay
// over it, the node graph editor and the side panels, the open groom with its preview and
// commit hooks, and two background runners (commits, stroke dabs) whose finished jobs the
// window lands on its own thread. Every edit ends in graphChanged or guidesChanged, which
// refresh. The members below are read directly by the window's other shares and the command
// line; they change only through the window's commands. User-interface thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The scale notice last reported: the session it came from and its serial.
    struct ReportedNotice {
        const GroomSession* session = nullptr;
        uint64_t serial = 0;
    };

    MainWindow();
    // Joins both runners before the document goes; the widgets go last.
    ~MainWindow() override;

    // --- Construction, state and document hooks ---

    // Input while a long command runs; Tab between text and number fields.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows another document or none (null): lands both runners, detaches the old document
    // from every view, installs the hooks in the new one and refreshes.
    void setDocument(std::unique_ptr<GroomDocument> next);
    // Switching off first lands the runner's job with a refresh.
    void setAsyncCommits(bool on);
    void setAsyncDabs(bool on);
    // A run that is neither unattended nor a live benchmark.
    bool interactive() const { return interactive_; }
    void setInteractive(bool on) { interactive_ = on; }
    // While a control is dragged; pausing first lands all pending work.
    void setViewportPaused(bool on);

    // --- Display settings, framing and preview sliders ---

    // Frames the groom and the props; nothing with neither.
    void frameAll();
    // The sliders are set (snapped, the range widened) without evaluating: the next request
    // reads them.
    void setDensity(double density);
    void setPointBudget(double thousands);

    // --- Refresh and landing ---

    // Evaluates now, or hands the evaluation to the commit runner while the view stays, and
    // shows the result. `forced`: always now, no status or GPU-reason report (dabs, scrubbing).
    void refresh(bool forced = false);
    EvaluationRequest viewRequest() const;
    // True when a background re-evaluation started.
    bool startAsyncRefresh(const EvaluationRequest& request);
    // Take the runner's job (waiting for a running one) into the session.
    void landCommit(bool refreshAfter);
    void landDabs(bool refreshAfter);
    void landPending();
    // True when the dab went to the dab runner or was queued behind its job.
    bool requestDab();
    bool startDabs();
    // Prepares the pending graph for the next stroke.
    void startCommit();
    void graphChanged();
    void guidesChanged();
    // False, reporting it, without a document.
    bool setTime(double frame);
    void showTime(double frame);
    bool setFollowScalp(bool on);
    void refreshHairColor();
    void refreshSelection();
    // The last node of the type in node order; empty when none.
    std::string lookupNode(const std::string& type) const;
    std::string hairColorNode() const { return lookupNode("HairColor"); }

    // --- Busy guard ---

    void beginBusy(const QString& job, QWidget* cancel);
    void endBusy();
    bool cancelBusy();
    // True, reporting "Wait for the <job> to finish (or Cancel it) before <action>", while busy.
    bool refuseIfBusy(const QString& action);
    void yieldStatus(const QString& text);

    // --- Undo, title and node list ---

    void undo();
    void redo();
    void refreshUndoRedo();
    void refreshTitle();
    void refreshNodeList();

    // --- Status and panel wiring ---

    void note(const QString& text);
    void report(const QString& text, bool show);
    void refreshDisplay();
    void refreshOverlay();
    void refreshStats();
    void scheduleStats();
    void applyScene();
    bool graphVisible() const;
    void setGraphVisible(bool visible);
    // Makes the offscreen renderer on first use; from then on everything evaluates now.
    void drawOffscreen();
    // The groom grown by every prop and eye; not valid with none of them.
    SceneBounds sceneBounds() const;

    QTimer* statsTimer = nullptr;
    QElapsedTimer statsClock;
    std::unique_ptr<GroomDocument> document;
    GpuLookPreview gpuPreview;
    std::unique_ptr<OffscreenRenderer> offscreen;
    EvaluationThread commitRunner;
    QTimer* commitPoll = nullptr;
    bool asyncCommits = false;
    bool landingCommit = false;
    QElapsedTimer commitClock;
    double lastCommitMs = 0.0;
    uint64_t commitsLanded = 0;
    bool interacting = false;
    EvaluationThread dabRunner;
    QTimer* dabPoll = nullptr;
    bool asyncDabs = false;
    bool dabsDetached = false;
    bool dabQueued = false;
    bool landingDabs = false;
    QElapsedTimer dabClock;
    double lastDabMs = 0.0;
    uint64_t dabsLanded = 0;
    // The request of the last synchronous evaluation, its time the document time it ran at.
    std::optional<EvaluationRequest> lastRequest;
    std::string viewNode;
    std::vector<std::shared_ptr<Surface>> surfaces;
    DisplaySettings display;
    BrushSession brushSession;
    Viewport* viewport = nullptr;
    OverlayHost* overlay = nullptr;
    NodeGraphView* graphView = nullptr;
    QListWidget* nodeList = nullptr;
    ParamPanel* nodeListParams = nullptr;
    ParamPanel* nodeParams = nullptr;
    LookPanel* lookPanel = nullptr;
    BrushPanel* brushPanel = nullptr;
    GuidesPanel* guidesPanel = nullptr;
    CorrectivesPanel* correctivesPanel = nullptr;
    TransferWindow* transferWindow = nullptr;
    ReferenceWindow* referenceWindow = nullptr;
    QString lastMessage;
    MapsPanel* mapsPanel = nullptr;
    ValueSlider* densitySlider = nullptr;
    ValueSlider* pointBudgetSlider = nullptr;
    QCheckBox* guidesBox = nullptr;
    QCheckBox* tubesBox = nullptr;
    ReportedNotice reportedNotice;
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
    bool closeConfirmed = false;
    QString statusText;
    double lastRefreshMs = 0.0;
    double lastDabRefreshMs = 0.0;
    std::string gpuStrokeReason;
    bool framedOnce = false;
    nlohmann::json lookDragStart;
    std::shared_ptr<Surface> cardsSurface;
    uint64_t cardsVersion = 0;
    std::string cardsBakeKey;
    bool cancelRequested = false;
    QString busyJob;
    QWidget* cancelWidget = nullptr;
    bool closeRequested = false;
    std::string lastSymmetry = "x";
    uint64_t framesShown = 0;

protected:
    // A close while busy cancels the command and closes once it ended.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildPanels();
    void wireOverlay();
    void connectViewport();
    void installDocumentHooks();
    // Steps 10 to 20 of a synchronous refresh, once the result is in.
    void showResult(const EvaluationResult& result, const EvaluationRequest& request, bool forced,
                    bool strokePreviewed);
    bool strokeLive() const;

    bool interactive_ = false;
};

} // namespace velloran::app
