/*
 * Assembles the window around the viewport and joins the brush, the evaluation runners and the
 * document to it. Dabs and commits may be evaluated on runner threads; their finished flag is
 * looked at after a drawn frame and on two short timers, and the result is landed on the window's
 * thread. An event filter on the whole application keeps input away while a command holds the
 * session. Replacing the groom and closing both depend on order: pending jobs land before the old
 * document goes, and a close waits for the running command and for the answer about unsaved
 * changes.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/WheelNeedsFocus.h"
#include "app/ui/themeFonts.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/readVec3.h"
#include "app/window/MainWindowPartsHost.h"
#include "app/window/MainWindowToolHost.h"
#include "app/window/OffscreenView.h"
#include "app/window/runnerThreadCount.h"
#include "app/window/undoMemorySetting.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/parallelFor.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

namespace velloran::app {
namespace {

// Read only through the job's finished flag: the job itself belongs to its thread until then.
bool holdsFinishedJob(const EvaluationThread& runner) {
    // The runner may have no job, hence the null test. The acquire load pairs with a releasing
    // store of the flag: what the thread wrote before that store can be read once this gives true.
    const std::shared_ptr<DetachedEvaluation>& job = runner.currentJob();
    return job && job->done.load(std::memory_order_acquire);
}

// What a user does once per gesture: a click, a key, a menu asked for.
bool isPress(QEvent::Type type) {
    // Qt sends the second press of a double click as its own type, so it is counted here.
    // ShortcutOverride is left out because it comes ahead of the KeyPress for the same key, which
    // would then count twice.
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::KeyPress || type == QEvent::ContextMenu;
}

// Paint, timer and resize events are not in the list, so a window whose input is held back goes on
// redrawing.
bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool isTextOrNumberField(const QObject* object) {
    return qobject_cast<const QLineEdit*>(object) ||
           qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

// In a field, and anywhere in a side panel, Tab moves the focus on instead of reaching the
// graph editor's key.
bool tabMovesFocus(const QObject* object) {
    if (isTextOrNumberField(object))
        return true;
    if (!object->isWidgetType())
        return false;
    // The walk starts at the widget itself, so a panel that has the focus counts as well as the
    // controls inside it.
    for (auto* widget = static_cast<const QWidget*>(object); widget;
         widget = widget->parentWidget())
        if (qobject_cast<const FloatingPanel*>(widget))
            return true;
    return false;
}

} // namespace

// The order of the body matters: the overlay is built around the viewport and supplies the graph
// view, and the menu, panels and wiring then use those pointers. The application's event filter
// goes in near the end, once the widgets and connections it may reach are there.
MainWindow::MainWindow(HelpSources help)
    : QMainWindow(nullptr), toolHost_(std::make_unique<MainWindowToolHost>(*this)),
      partsHost_(std::make_unique<PartsHost>(*this)),
      parts_(*this, *partsHost_, *partsHost_, *partsHost_, *partsHost_, views_, shown_, readings_,
             actions_, help_, noticesFile_, brushSession_, gpuPreview_, gpuPreviewChosen_,
             offscreen_, transferWindow_),
      help_(std::move(help)) {
    connect(&lender_, &SessionLender::occlusionLanded, this,
            [this] { parts_.props.occlusionLanded(); });
    shown_.display.visibleHairColors = true;
    setWindowTitle(QStringLiteral("Velloran"));
    resize(1440, 900);
    theme::loadFonts();

    views_.viewport = new Viewport(nullptr);
    views_.viewport->setObjectName("viewport");
    views_.overlay = new OverlayHost(views_.viewport, this);
    setCentralWidget(views_.overlay);
    views_.graphView = views_.overlay->graphView();

    views_.viewport->setBrushSession(&brushSession_);
    views_.graphView->setViewport(views_.viewport);
    // The argument is the answer for when the environment says nothing, so the preview starts on.
    // In that case the two calls below give true and false, differ, and the choice counts as not
    // yet made.
    gpuPreview_.setEnabled(gpuPreviewEnabled(true));
    // The environment's word, when it says one, whatever the fallback.
    gpuPreviewChosen_ = gpuPreviewEnabled(true) == gpuPreviewEnabled(false);
    views_.viewport->renderer().setGpuPreview(&gpuPreview_);

    buildMenu();
    buildPanels();
    wireOverlay();
    wireTimeline();
    wireLongCommandCancels();
    wireDocumentHolders();
    // A question about the groom goes with it.
    connect(&lender_, &SessionLender::documentReplaced, this,
            [this] { parts_.files.groomReplaced(); });

    // The signal comes from the viewport's drawing, so the landings are queued for a later turn of
    // the event loop instead of changing the groom inside the frame.
    connect(views_.viewport, &Viewport::frameDrawn, this, [this] {
        parts_.readout.notePreviewFrame();
        // Once the frame has finished: the readouts time it.
        QMetaObject::invokeMethod(
            this, [this] { parts_.readout.schedule(); }, Qt::QueuedConnection);
        if (holdsFinishedJob(lender_.commitRunner()))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Asked when the queued call runs, not when it is posted, since a drag may
                    // have planned a preview in between. A commit held back here stays finished in
                    // its runner until a later frame or poll finds it.
                    if (!gpuPreview_.hasPendingRun())
                        landCommit(true);
                },
                Qt::QueuedConnection);
        if (holdsFinishedJob(lender_.dabRunner()))
            QMetaObject::invokeMethod(
                this, [this] { landDabs(true); }, Qt::QueuedConnection);
    });
    // Lands a finished dab when no frame comes along to notice it. The timer is only set up here,
    // not started.
    dabPoll_ = new QTimer(this);
    dabPoll_->setObjectName("dabPoll");
    dabPoll_->setInterval(2);
    dabPoll_->setTimerType(Qt::PreciseTimer);
    connect(dabPoll_, &QTimer::timeout, this, [this] {
        if (holdsFinishedJob(lender_.dabRunner()))
            landDabs(true);
    });
    views_.commitPoll = new QTimer(this);
    views_.commitPoll->setObjectName("commitPoll");
    views_.commitPoll->setInterval(4);
    views_.commitPoll->setTimerType(Qt::PreciseTimer);
    // The same condition as after a frame: a finished commit waits while the GPU preview still has
    // a run pending.
    connect(views_.commitPoll, &QTimer::timeout, this, [this] {
        if (holdsFinishedJob(lender_.commitRunner()) && !gpuPreview_.hasPendingRun())
            landCommit(true);
    });

    // The CPUs the process may run on: under an affinity mask, three quarters of those.
    const uint64_t threads = runnerThreadCount(unsigned(hardwareThreadCount()));
    lender_.setEvaluationThreads(threads);

    connectViewport();

    QCoreApplication::instance()->installEventFilter(this);
    // Qt asks the filter installed last first, so this one sees an event before the window's own
    // filter does.
    QCoreApplication::instance()->installEventFilter(new WheelNeedsFocus(this));
    refreshTitle();
    refreshOverlay();
    parts_.readout.refresh();
    views_.viewport->setFocus();
}

MainWindow::~MainWindow() {
    // A command or groom still on its worker never reaches the end that restores its cursor.
    if (!lender_.sessionFree())
        QGuiApplication::restoreOverrideCursor();
    // Tested apart from the command above: each has its own override cursor on the stack, so two
    // may have to come off.
    if (lender_.loading())
        QGuiApplication::restoreOverrideCursor();
    // The widgets outlive the members: nothing may reach the window's parts while they go.
    QCoreApplication::instance()->removeEventFilter(this);
    // The preview and the brush session are members and are destroyed before the base class
    // deletes its child widgets. Without these two calls the viewport would hold pointers to
    // destroyed objects for that time.
    views_.viewport->renderer().setGpuPreview(nullptr);
    views_.viewport->setBrushSession(nullptr);
}

// A stroke runs through four signals in turn: started clears the dab flags, dabbed evaluates,
// releasing drops what is still waiting, and ended hands the changed guides on.
void MainWindow::connectViewport() {
    connect(views_.viewport, &Viewport::strokeStarted, this, [this] {
        runners_.dabsDetached = false;
        runners_.firstDabWaits = false;
    });
    // Once the stroke's dabs are detached, each is requested from the runner. Before that, the
    // first one may be deferred or started apart. A dab that none of these takes is evaluated at
    // once, so it is not lost.
    connect(views_.viewport, &Viewport::strokeDabbed, this, [this] {
        if (runners_.dabsDetached && requestDab())
            return;
        if (!runners_.dabsDetached && (deferFirstDab() || startFirstDab()))
            return;
        evaluateDabNow();
    });
    // The flags go first, so that no queued or waiting dab starts behind the release. The cancel
    // flag can be relaxed because no other data is handed over with it.
    connect(views_.viewport, &Viewport::strokeReleasing, this, [this] {
        runners_.dabQueued = false;
        runners_.firstDabWaits = false;
        // The release's commit shows what a dab still running would: it stops at its next
        // node and leaves the cores to the commit.
        if (const std::shared_ptr<DetachedEvaluation>& dab = lender_.dabRunner().currentJob())
            dab->cancelled.store(true, std::memory_order_relaxed);
    });
    connect(views_.viewport, &Viewport::strokeEnded, this, [this] { guidesChanged(); });
    connect(views_.viewport, &Viewport::brushSettingsChanged, this, [this] {
        views_.brushPanel->refresh();
        refreshOverlay();
    });
    connect(views_.viewport, &Viewport::selectionChanged, this, [this] {
        refreshDisplay();
        views_.guidesPanel->refresh();
    });
    connect(views_.viewport, &Viewport::deleteRequested, this,
            [this] { views_.guidesPanel->deleteSelected(); });
    // Direct: the first frame is drawn with the samples chosen here.
    connect(views_.viewport, &Viewport::rendererKnown, this,
            [this] { parts_.viewSettings.noteRasteriser(views_.viewport->softwareRasteriser()); });
    connect(views_.viewport, &Viewport::message, this,
            [this](const QString& text) { report(text, true); });
    // Follows the viewport's mode wherever it was changed from; a mode that is none of these three
    // leaves all three actions unchecked.
    connect(views_.viewport, &Viewport::toolModeChanged, this, [this](Viewport::ToolMode mode) {
        actions_.cameraAction->setChecked(mode == Viewport::ToolMode::Camera);
        actions_.brushAction->setChecked(mode == Viewport::ToolMode::Brush);
        actions_.selectAction->setChecked(mode == Viewport::ToolMode::Select);
        refreshOverlay();
        if (mode == Viewport::ToolMode::Brush) {
            note(tr("Brush: drag to stroke, Ctrl the opposite, Shift smooths, Shift+click a guide "
                    "solos it (off a guide: unfreeze all); B+drag (or middle-drag) sets the "
                    "radius, M+drag the strength; Alt+Shift+X symmetry; Alt orbits; Esc leaves"));
            if (document())
                refresh(false);
        } else if (mode == Viewport::ToolMode::Select) {
            note(tr("Select: click or box guides (the rest freeze; nothing picked unfreezes all); "
                    "Shift toggles, Ctrl deselects, Ctrl+Shift adds; Delete removes them"));
        }
    });
}

// Installed on the application, so it sees events for other windows and for plain objects too;
// returning true ends an event's delivery. While the session is lent, shortcuts are dropped,
// Escape cancels, and other input reaches only the command's cancel widget and its children.
// Events that are not input pass through.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!lender_.sessionFree()) {
        // Shortcut events go to actions and shortcut objects, which are not widgets, so they have
        // to be caught before the widget test below.
        if (event->type() == QEvent::Shortcut)
            return true;
        if (watched->isWidgetType() && isInputEvent(event->type())) {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelBusy();
                return true;
            }
            const auto* widget = static_cast<QWidget*>(watched);
            const QWidget* cancel = lender_.command().cancelWidget();
            // isAncestorOf is false for the widget itself, hence the separate comparison. A
            // command without a cancel widget leaves nothing live, and Escape is then the way to
            // cancel.
            const bool live = cancel && (widget == cancel || cancel->isAncestorOf(widget));
            if (!live) {
                // A click or a key kept away says why, once per press.
                if (isPress(event->type()))
                    report(lender_.refusal(tr("using the window")), true);
                return true;
            }
        }
    }
    // The window has no status bar: a control's status tip (a refused entry) goes to the
    // status line.
    if (event->type() == QEvent::StatusTip && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched))) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // Qt sends an empty tip to clear the last one; it is passed on, so the message in the
        // status line is not wiped.
        if (!tip.isEmpty()) {
            report(tip, true);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride && tabMovesFocus(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Accepting the override tells Qt not to treat the key as a shortcut: it arrives as an
            // ordinary key press, which moves the focus. Shift+Tab arrives as Backtab.
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// `next` may be null, which leaves the window without a groom. The pending dabs and commit are
// landed first, while the groom they were started from is still in place; after that, whatever
// names nodes, groups or cards of the old groom is cleared before the swap.
void MainWindow::setDocument(std::unique_ptr<GroomDocument> next, const LoadedGroom* evaluated) {
    landDabs(false);
    landCommit(false);

    readings_.lastRequest.reset();
    shown_.viewNode.clear();
    views_.graphView->setViewNode({});
    // Read before the swap and used at the end: a window not yet on screen keeps its graph's
    // visibility as it is.
    const bool wasVisible = isVisible();
    // The new groom's hidden groups come with its first refresh; the colours stay.
    shown_.display.hiddenGroups.clear();
    shown_.cards.surface.reset();
    shown_.cards.bakeKey.clear();

    lender_.replaceDocument(std::move(next));
    applyScene();
    if (document()) {
        // The hooks and the undo limit belong to the document object, so each new one needs them
        // again, and before the landing below evaluates or shows anything.
        installDocumentHooks();
        document()->setUndoMemoryLimit(storedUndoMemoryLimit());
    }
    // With no groom, `evaluated` is dropped and an ordinary refresh brings the view up to date.
    showLandedDocument(document() ? evaluated : nullptr);

    if (wasVisible)
        setGraphVisible(document() != nullptr);
}

void MainWindow::showLandedDocument(const FirstEvaluation* evaluated) {
    shown_.framedOnce = false;
    refreshNodeList();
    refreshSelection();
    refreshTimeline();
    // An evaluation that came with the groom is shown as it is, which saves making it a second
    // time.
    if (evaluated)
        showFirstEvaluation(*evaluated);
    else
        refresh(false);
    refreshScalpMaps();
    refreshUndoRedo();
    refreshTitle();
    refreshHairColor();
    views_.overlay->setNodeCount(document() ? int(document()->nodes().size()) : 0);
}

void MainWindow::installDocumentHooks() {
    // True means that the GPU preview has taken the dragged value and a new frame is asked for. A
    // value that is not a vector, or a drag the preview cannot plan, gives false, and the caller
    // has to show the change another way; the reason is not passed on.
    document()->previewHook = [this](const std::string& node, const std::string& param,
                                     const nlohmann::json& value) {
        gpu::DragValue dragged;
        if (!readVec3(value, dragged))
            return false;
        std::string reason;
        if (!gpuPreview_.plan(node, param, dragged, reason))
            return false;
        views_.viewport->update();
        return true;
    };
    document()->commitHook = [this] { gpuPreview_.releaseBuffers(); };
    // The title shows at once what made the groom unsaved, whichever window made it; a
    // command's own work is shown by its landing.
    document()->unsavedHook = [this] {
        // The hook may be called from a worker's thread, where widgets must not be touched.
        if (QThread::currentThread() == thread())
            refreshTitle();
    };
}

void MainWindow::setAsyncCommits(bool on) {
    // A commit already under way is landed before the flag goes off, so that none is left over
    // from the asynchronous mode. setAsyncDabs does the same for dabs.
    if (!on)
        landCommit(true);
    runners_.asyncCommits = on;
}

void MainWindow::setAsyncDabs(bool on) {
    if (!on)
        landDabs(true);
    runners_.asyncDabs = on;
}

// Pausing lands pending work first and only then marks the interaction; letting go lands nothing
// here.
void MainWindow::setViewportPaused(bool on) {
    // A job running at a control's press lands on the poll, and the drag's values wait for it:
    // waited for here, the evaluation after opening held the press 340 ms at 2.7M strands.
    if (on && !liveJobRunning())
        landPending();
    runners_.interacting = on;
    views_.viewport->setInteracting(on);
}

bool MainWindow::strokeLive() const { return brushSession_.tool.active; }

// A close can take three ways: with a command running it is refused and remembered, with unsaved
// changes it is refused until the question is answered, and otherwise it goes through.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!lender_.sessionFree()) {
        event->ignore();
        // The wish to close is recorded before the cancel, so that it is already known if the
        // command ends during that call.
        lender_.requestClose();
        cancelBusy();
        note(tr("Stopping the %1 before closing...").arg(lender_.command().job()));
        return;
    }
    if (interactive_ && !closeConfirmed_ && document() && document()->modified) {
        event->ignore();
        // The event is refused now because the answer may come later. The callback then closes
        // again, and closeConfirmed_ lets that second pass skip the question.
        parts_.files.confirmLeaving(tr("closing"), [this] {
            closeConfirmed_ = true;
            close();
        });
        return;
    }
    // Reached only when the close goes through, so a user who decides to stay keeps a load that is
    // still running.
    parts_.files.cancelLoad();
    QMainWindow::closeEvent(event);
}

} // namespace velloran::app
