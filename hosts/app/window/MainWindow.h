#pragma once

#include "app/lending/SessionLender.h"
#include "app/lookdev/SceneBounds.h"
#include "app/strokes/BrushSession.h"
#include "app/tools/FileAsk.h"
#include "app/viewport/GpuLookPreview.h"
#include "app/window/RefreshReadings.h"
#include "app/window/RunnerFlags.h"
#include "app/window/ShownState.h"
#include "app/window/StrokeSteps.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowParts.h"
#include "app/window/WindowViews.h"
#include "app/window/helpAddresses.h"
#include "session/EvaluationRequest.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace velloran {
struct EvaluationResult;
} // namespace velloran

namespace velloran::app {

class GroomDocument;
class ReferenceWindow;
class ToolWindowHost;
class TransferWindow;
class OffscreenView;
struct LentFrame;
struct SurfaceMaterial;

// The application's one top-level window, without a menu bar: the viewport with the overlay
// over it, the node graph editor and the side panels, the open groom with its preview and
// commit hooks, and two background runners (commits, stroke dabs) whose finished jobs the
// window lands on its own thread. Every edit ends in graphChanged or guidesChanged, which
// refresh. The commands and panels behind its menus and the command line are its parts, one
// concern each, given by the window only what they need (its hosts, views and state). Its state
// is private: its own files change it, other files read it through the accessors and the owners
// they return (the lender, the readings, the shown state, the views, the parts), and tests drive
// its widgets and commands as a user or the command line does. User-interface thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `help`: where the help menu, the about page and Help > Docs send a user.
    explicit MainWindow(HelpSources help = builtInHelpSources());
    // Joins both runners before the document goes; the widgets go last.
    ~MainWindow() override;

    // --- Construction, state and document hooks ---

    // Shows another document or none (null): lands both runners, detaches the old document
    // from every view, installs the hooks in the new one and refreshes.
    // `evaluated`: the new document's first evaluation, shown instead of evaluating again.
    void setDocument(std::unique_ptr<GroomDocument> next, const LoadedGroom* evaluated = nullptr);
    // The groom shown; null without one.
    GroomDocument* document() const { return lender_.document(); }
    // Who holds the groom's session, and the background work that borrows it.
    SessionLender& lender() { return lender_; }
    const SessionLender& lender() const { return lender_; }
    // Switching off first lands the runner's job with a refresh.
    void setAsyncCommits(bool on);
    void setAsyncDabs(bool on);
    // On: opening, making and reloading grooms read and evaluate on a worker, with Cancel, the
    // groom shown staying until the new one is ready, and exports run on a worker while the
    // window draws and answers Cancel, card bakes and the props' and eyes' occlusion likewise.
    // Off: they finish before returning.
    void setBackgroundWork(bool on);
    // A run that is neither unattended nor a live benchmark.
    bool interactive() const { return interactive_; }
    void setInteractive(bool on) { interactive_ = on; }
    // While a control is dragged; pausing first lands all pending work.
    void setViewportPaused(bool on);

    // --- Display settings, framing and preview sliders ---

    // Frames the groom and the props; nothing with neither.
    void frameAll();

    // --- Refresh and landing ---

    // Evaluates now, or hands the evaluation to the commit runner while the view stays, and
    // shows the result. `forced`: always now, no status or GPU-reason report (dabs, scrubbing).
    void refresh(bool forced = false);
    EvaluationRequest viewRequest() const;
    // Take the runner's job (waiting for a running one) into the session.
    void landCommit(bool refreshAfter);
    void landDabs(bool refreshAfter);
    // True when the dab went to the dab runner or was queued behind its job.
    bool requestDab();
    // Prepares the pending graph for the next stroke.
    void startCommit();
    void graphChanged();
    void guidesChanged();
    // False, reporting it, without a document.
    bool setTime(double frame);
    bool setFollowScalp(bool on);
    // The Cards panel's strands/cards choice, then a refresh.
    void showCards(bool on);
    // What the window counted and timed of its refreshes, landings and frames.
    const RefreshReadings& refreshReadings() const { return readings_; }
    // Played frames not shown since playing last started or stopped: passed over by the clock
    // or for a newer frame, less those the playback went back to show.
    uint64_t playbackDropped() const;
    // Where evaluations go and what waits for the runners.
    const RunnerFlags& runnerFlags() const { return runners_; }

    // --- Busy guard ---

    // Before the command takes the session: a focused field's typed value and the script
    // editor's pending text are applied, playback stops. Then lends the session to the command;
    // false, reporting why, when another still holds it.
    bool beginBusy(const QString& job, QWidget* cancel);
    void endBusy();
    // True, reporting the lender's refusal, while a long command holds the session or another
    // groom is being made (`whileLoading` names the action then, when given).
    bool refuseIfBusy(const QString& action, const QString& whileLoading = {});

    // --- Undo, title and node list ---

    void undo();
    void redo();
    // The undo and redo entries, the entries that need a groom or its file, and the title, from
    // the document as it stands (after an edit made past the window, too).
    void refreshUndoRedo();

    // --- Status and panel wiring ---

    void note(const QString& text);
    void report(const QString& text, bool show);
    void refreshDisplay();
    // The last text noted or reported.
    const QString& lastMessage() const { return lastMessage_; }
    void applyScene();
    void setGraphVisible(bool visible);
    // The groom grown by every prop and eye; not valid with none of them.
    SceneBounds sceneBounds() const;

    // --- Menu, theme and the window's parts ---

    // Switches the overlay to "groom", "look", "cards" or "export" (any case) and checks its Mode
    // entry; leaving the groom mode puts the viewport back to the camera. False, reporting it,
    // for any other name.
    bool showMode(const QString& name);
    // Stores a built-in theme (exact name) for the next start and checks its entry; the running
    // theme and its colours stay. False, reporting it, for any other name.
    bool chooseTheme(const QString& name);
    // The stored rail labels (the first start shows them and stores false) and the stored
    // Lookdev and GPU preview choices. Called once by main.
    void loadUiSettings();
    // The menu and the entries the window keeps in step; made by the constructor.
    const WindowActions& menuActions() const { return actions_; }
    // The commands and panels behind the menus and the command line, a part for each concern.
    WindowParts& parts() { return parts_; }

    // --- Files, display hook, views ---

    // How the window asks for files (also the Export panel's and the transfer window's), which
    // tests replace.
    FileAsk& fileAsk() { return fileAsk_; }
    // One "name=value" display setting through the Display page's own control (clumploderror
    // straight into `display`); the control is set even when the value then proves invalid.
    // False, reporting it, for a malformed text, an unknown name or an invalid value.
    bool setDisplay(const QString& setting);
    // The window's views, panels and timers.
    const WindowViews& views() const { return views_; }
    // The point in pixels of a view of that size, y down; false, `pixel` untouched, behind the
    // camera. The brush session keeps the size.
    bool projectToScreen(Vec3f point, QSize viewSize, QPointF& pixel);

    // --- Scripted brush settings and strokes ---

    // One "name=value" brush setting (the name in any case); no undo step. False, reporting
    // it, for a malformed text, an unknown name, a value that does not parse or a refused one.
    bool setBrushSetting(const QString& text);
    // Press, moves and release through the brush session at the view size, each dab evaluated
    // and shown, `steps` called inside them. True when the stroke was committed; false,
    // reporting why, otherwise.
    bool applyStroke(const std::vector<QPointF>& points, QSize viewSize, bool ctrl, bool shift,
                     const StrokeSteps& steps = {});

    // --- Shown state, the brush, the GPU preview and the offscreen view ---

    // The viewed node, the props and eyes, the display settings, the cards and the look-dev
    // switch.
    const ShownState& shown() const { return shown_; }
    // The brush tool and its stroke, which the viewport drives; its own interface keeps it.
    BrushSession& brushSession() { return brushSession_; }
    // The GPU preview of drags and strokes; its own interface keeps it.
    GpuLookPreview& gpuPreview() { return gpuPreview_; }
    // The kept offscreen view; null before prepareOffscreen.
    OffscreenView* offscreen() const { return offscreen_.get(); }

protected:
    // Input while a long command runs; Tab between text and number fields.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A close while busy cancels the command and closes once it ended; unsaved changes in an
    // interactive run are asked about first, a groom being made stopped.
    void closeEvent(QCloseEvent* event) override;

private:
    // What was typed and not yet entered goes to the groom before it is lent: a focused field
    // (but under `keepFocus`, which stays live) and the script editor's pending text.
    void landTypedEdits(const QWidget* keepFocus);

    // --- The menu's entries (tests trigger them as a user does) ---
    // Tools > Transfer Groom and Guides from Photos: made on first use, then refreshed; shown
    // and raised.
    void openReferenceWindow();
    void openTransferWindow();
    // After a save, perhaps under another name: the tool windows' questions about the groom
    // that no longer hold are withdrawn.
    void toolWindowsFollowSave();
    // View > Rail Labels: pins the rails' labels (or lets them show only under the mouse) and
    // moves the mark.
    void setRailLabels(bool pinned, bool persist);

    // --- Only the window's own files call these ---
    // The Cards panel's statistics from the session's cards and the stored bake.
    void refreshCards();
    void refreshTitle();
    // Both runners' jobs, the dabs first, then one refresh.
    void landPending();
    // The look panel's material with the groom's own look over it, and its lighting, to the
    // viewport's renderer.
    void applyLook();
    // The node graph view is shown.
    bool graphVisible() const;
    // The node list's rows from the document, the current node kept.
    void refreshNodeList();
    // Refills the Display page's choices from the document with their signals blocked.
    void refreshScalpMaps();
    // Ends the long command's work at its next step (the lender's cancelCommand).
    bool cancelBusy();
    // Guides and tubes are drawn in Groom mode over strands only.
    void setGuideFlags(bool groomMode, bool cardsShown);
    // True when a background re-evaluation started.
    bool startAsyncRefresh(const EvaluationRequest& request);
    // The commit runner takes evaluations: on, for no offscreen run, live stroke or GPU preview
    // run.
    bool commitRunnerTakesWork() const;
    // Starts the job on the commit runner and watches for its landing; false when the runner
    // could not take it.
    bool startCommitJob(std::shared_ptr<DetachedEvaluation> job);
    // The commit runner holds a live evaluation (no stroke's warm-up) still running.
    bool liveJobRunning() const;
    // A live stroke's dabs may be evaluated elsewhere than on this thread: none is being
    // landed, no long command runs and nothing draws offscreen.
    bool dabsLeaveThisThread() const;
    bool startDabs();
    // True when a stroke's first dab waits for the commit runner's job to land instead of
    // evaluating now, which would first wait for that job.
    bool deferFirstDab();
    // True when a stroke's first dab went to the dab runner, nothing running to wait for: on a
    // large groom even the warmed preview graph's dab holds this thread too long.
    bool startFirstDab();
    // A dab on this thread: the stroke's preview, and the GPU preview's plan, as they stand.
    void evaluateDabNow();
    // A timeline frame: on the commit runner, else lent to the lender's worker, else evaluated
    // here; one asked while another is on its way waits for it or replaces it.
    void showTime(double frame);
    // True when the frame at the document's time went to the commit runner, which stops the job
    // under way.
    bool detachFrame();
    // True when the frame at the document's time went to the lender's worker with the session,
    // simulating first with the timeline's progress and Cancel; `shownTime` is given back when
    // it is not shown.
    bool lendFrame(double shownTime);
    void landLentFrame(const LentFrame& frame);
    // The waiting frame, after the landing it waited for.
    void showWaitingFrame();
    // The commit runner's job is the timeline frame at the document's time, with that view.
    bool frameOnItsWay(const EvaluationRequest& request) const;
    // A timeline frame was shown: counted, with the Export panel's frame and the correctives.
    void noteFrameShown();
    void refreshHairColor();
    void refreshSelection();
    // Shown with the groom's frame range, rate and frame when it is animated; else stopped and
    // hidden. Then the cache strips and the Export panel's frame range.
    void refreshTimeline();
    void yieldStatus(const QString& text);
    // Bounds the undo history's memory (megabytes above 0) for this groom and stores the bound
    // for later ones; moves the Edit › Undo History mark.
    void setUndoMemory(int megabytes);
    // Marks the rows of the nodes the last evaluation failed at ("  ⚠", the error colour, the
    // message as tool tip) and unmarks the others.
    void markNodeList();
    void refreshOverlay();
    // The Export panel's, Cards panel's and timeline's Cancel to cancelBusy.
    void wireLongCommandCancels();
    // The Display page's common handler: its controls into `display` and the paint target to
    // the document, then a redraw, or the full refresh when the card view changed.
    void applyDisplayControls();
    // The scalp and every prop with their materials to the look panel and the look card.
    void refreshSurfaces();
    // Hands the Export panel the groom's state and the timeline's range (1 to 1 unanimated).
    void refreshFrameRange();

    void buildMenu();
    void buildPanels();
    // The Display page with its controls at their initial states, wired to the window.
    QWidget* buildDisplayPage();
    // Stores the look-dev switch as the user (or a command they chose) set it; nothing in a
    // run that is not interactive.
    void storeLookdevChoice(bool on);
    void wireOverlay();
    void wireTimeline();
    // The overlay's handlers.
    void renderChosen();
    void overlayModeChanged(int mode);
    void brushChosen(const std::string& mode);
    void brushBarEdited(bool live);
    void graphSelectionChanged(const std::string& node);
    void viewNodeChosen(const std::string& node);
    // The look card's surface handler.
    void lookCardSurfaceEdited(int index, const SurfaceMaterial& material);
    void connectViewport();
    // Each view that holds the document or its session follows the lender's replacements.
    void wireDocumentHolders();
    void installDocumentHooks();
    // After a replacement: the lists, the timeline, the first result (evaluated now without
    // one), the maps, undo and title.
    void showLandedDocument(const FirstEvaluation* evaluated);
    // Checks the Mode entry of the overlay mode (0 Groom to 3 Export).
    void markMode(int overlayMode);
    // An evaluation shown, as the readings count it, taken `ms`; then showResult.
    void showEvaluation(const EvaluationResult& result, const EvaluationRequest& request, double ms,
                        bool forced, bool strokePreviewed);
    // Steps 10 to 20 of a synchronous refresh, once the result is in.
    void showResult(const EvaluationResult& result, const EvaluationRequest& request, bool forced,
                    bool strokePreviewed);
    // The display, and the look, into the renderers: true when the viewport's picture changed,
    // which then asks for a frame itself.
    bool loadDisplay();
    bool loadLook();
    bool strokeLive() const;
    // A groom made elsewhere, shown with the evaluation made with it.
    void showFirstEvaluation(const FirstEvaluation& first);

    // The views, panels and timers; the tool windows below are made on first use, over the host
    // through which they reach the window.
    WindowViews views_;
    TransferWindow* transferWindow_ = nullptr;
    ReferenceWindow* referenceWindow_ = nullptr;
    std::unique_ptr<ToolWindowHost> toolHost_;
    WindowActions actions_;
    // What the parts are given of the window; made before them.
    class PartsHost;
    std::unique_ptr<PartsHost> partsHost_;
    WindowParts parts_;
    bool closeConfirmed_ = false;

    // Declared before the members that hold the document, which go first.
    SessionLender lender_{this};
    GpuLookPreview gpuPreview_;
    std::unique_ptr<OffscreenView> offscreen_;
    RefreshReadings readings_;
    RunnerFlags runners_;
    QElapsedTimer commitClock_;
    QTimer* dabPoll_ = nullptr;
    QElapsedTimer dabClock_;
    ShownState shown_;
    BrushSession brushSession_;
    QString lastMessage_;
    // While the window itself pushes values into the look panels, which then change nothing.
    bool lookSyncing_ = false;
    // What the help menu and the about page offer; an empty address hides its entry (at the
    // menu's next opening).
    HelpSources help_;
    // The notices file the about page links.
    QString noticesFile_;
    FileAsk fileAsk_ = FileAsk::dialogs(this);
    bool interactive_ = false;
    // By the environment, the command line, a stored choice or the user's click.
    bool gpuPreviewChosen_ = false;
    bool backgroundWork_ = false;
};

} // namespace velloran::app
