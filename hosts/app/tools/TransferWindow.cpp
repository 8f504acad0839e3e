/*
 * Lets the user choose a new mesh, place matching marker points on it and on the groom's scalp,
 * and move the groom across. Marker edits go to editor_, and markersChanged(true) then copies the
 * pairs into the document, repaints both views and refreshes the status. A transfer runs from
 * transfer(), through a question about unsaved changes if one is needed, to transferNow(), which
 * hands the work to the host. The host may finish within that call or report through
 * transferStarted and transferEnded. Whenever the groom is replaced, refresh() reloads its scalp
 * and markers, while the chosen new mesh stays.
 */
#include "app/tools/TransferWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lending/SessionLender.h"
#include "app/meshfile/readMeshFile.h"
#include "app/render/createOffscreenRhi.h"
#include "app/tools/FileAsk.h"
#include "app/tools/MarkerView.h"
#include "app/tools/ToolWindowHost.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "mesh/BoundsFit.h"
#include "mesh/MarkerPair.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "reference/markerStatus.h"
#include "reference/scalpMarkerLocations.h"
#include "session/GroomScene.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtGui/private/qrhi_p.h>

#include <exception>
#include <stdexcept>

namespace velloran::app {
namespace {

// Pairs a menu text, still untranslated, with the method it selects; tr() is applied when the
// Method box is filled.
struct TransferMethodItem {
    const char* text;
    TransferMethod method;
};

// The Method box's items, in order; each item's data is the method's name.
const TransferMethodItem transferMethodItems[] = {
    {QT_TRANSLATE_NOOP("velloran::app::TransferWindow", "Closest point"), TransferMethod::closest},
    {QT_TRANSLATE_NOOP("velloran::app::TransferWindow", "Fit bounding boxes"),
     TransferMethod::bounds},
    {QT_TRANSLATE_NOOP("velloran::app::TransferWindow", "Markers: align (move, turn, scale)"),
     TransferMethod::markersAlign},
    {QT_TRANSLATE_NOOP("velloran::app::TransferWindow", "Markers: warp (follows proportions)"),
     TransferMethod::markersWarp},
    {QT_TRANSLATE_NOOP("velloran::app::TransferWindow", "Matching UVs"), TransferMethod::uv},
};

// The button has no parent yet: the layout the caller adds it to gives it one, and until then
// nothing owns it.
QPushButton* transferButton(const QString& text, const QString& tip, const char* name) {
    auto* button = new QPushButton(text);
    button->setToolTip(tip);
    button->setObjectName(name);
    return button;
}

QCheckBox* transferCheck(const QString& text, const QString& tip, const char* name) {
    auto* box = new QCheckBox(text);
    box->setToolTip(tip);
    box->setObjectName(name);
    return box;
}

// The "#transferWindow" rule depends on the object name set in the constructor. These rules come
// after the shared sheet, so they win where both match equally well.
QString transferWindowSheet() {
    return theme::styleSheet() +
           QString("QWidget#transferWindow { background: %1; } QLabel, QCheckBox { color: %2; }"
                   "QPushButton { color: %2; background: %3; border: none; border-radius: 8px; "
                   "padding: 5px 12px; }QPushButton:hover { background: %4; } "
                   "QPushButton:disabled { color: %5; }QPushButton:default { background: %6; "
                   "color: white; }")
               .arg(theme::sheetFill().name(), theme::text().name(), theme::raisedFill().name(),
                    theme::hoverFill().name(), theme::textMuted().name(), theme::blue().name());
}

} // namespace

// A dialog window, which the window manager keeps above its parent (X11 marks only dialogs and
// tool windows transient), with shortcuts of its own: a tool window shares its parent's, and
// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z would match both its marker keys and the groom's, which fires
// neither.
TransferWindow::TransferWindow(QWidget* parent, ToolWindowHost& host)
    : QWidget(parent, Qt::Dialog), host_(host) {
    // The window's background rule in transferWindowSheet matches this name.
    setObjectName("transferWindow");
    setWindowTitle(tr("Transfer Groom to Scalp"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->addWidget(
        new QLabel(tr("Move the groom onto another mesh: guides, parts, flow and painted maps")),
        1);
    QPushButton* newScalp =
        transferButton(tr("New Scalp..."),
                       tr("The mesh the groom moves onto (.obj, .abc), shown in the right view"),
                       "transferNewScalp");
    connect(newScalp, &QPushButton::clicked, this, [this] { browseNewScalp(); });
    top->addWidget(newScalp);
    layout->addLayout(top);

    auto* sides = new QHBoxLayout;
    // Side 0 is the groom's present scalp on the left and side 1 the new mesh on the right. The
    // same numbers index headers_, views_ and the marker sides everywhere in this class.
    for (int side = 0; side < 2; ++side) {
        auto* column = new QVBoxLayout;
        auto* header = new QHBoxLayout;
        headers_[side] = new QLabel;
        headers_[side]->setObjectName(side == 0 ? "transferOldHeader" : "transferNewHeader");
        headers_[side]->setStyleSheet(
            QString("color: %1; font-weight: bold;").arg(markerSideColor(side).name()));
        header->addWidget(headers_[side], 1);
        views_[side] = new MarkerView(this, side, this);
        QPushButton* frame = transferButton(tr("Frame"), tr("Fit the mesh in this view"),
                                            side == 0 ? "transferOldFrame" : "transferNewFrame");
        connect(frame, &QPushButton::clicked, views_[side], &MarkerView::frameMesh);
        header->addWidget(frame);
        column->addLayout(header);
        column->addWidget(views_[side], 1);
        sides->addLayout(column, 1);
    }
    layout->addLayout(sides, 1);

    hintLabel_ = new QLabel(
        tr("Click a point on each mesh: pair N is the Nth point on the left and the Nth on the "
           "right, in any order. Drag a point to slide it, Ctrl+click to delete it and its "
           "partner, Alt to move the camera, Ctrl+Z / Ctrl+Y to undo and redo."));
    hintLabel_->setWordWrap(true);
    layout->addWidget(hintLabel_);

    auto* methods = new QHBoxLayout;
    methods->addWidget(new QLabel(tr("Method")));
    methodBox_ = new QComboBox;
    methodBox_->setObjectName("transferMethod");
    // Each item carries the method's name as its data, so selectedMethod and setMethod do not
    // depend on the order or the translation of the texts.
    for (const TransferMethodItem& item : transferMethodItems)
        methodBox_->addItem(tr(item.text), QString::fromLatin1(transferMethodName(item.method)));
    // The width follows the 16 characters set below rather than the longest item, so long or
    // translated method names do not widen the window.
    methodBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    methodBox_->setMinimumContentsLength(16);
    methodBox_->setToolTip(
        tr("Where guides, parts, flow and maps land on the new mesh: its closest point (after "
           "fitting the bounding boxes), marker pairs (align: 3+, warp: 4+ spread over the "
           "head), or the same UV on a mesh laid out alike"));
    methods->addWidget(methodBox_);
    // Read when a point is placed, so switching it leaves the points already there as they are.
    symmetryBox_ = transferCheck(
        tr("Symmetry"),
        tr("A click also adds its mirror across the mesh's middle (x), snapped onto the mesh, as "
           "the next point on that side; deleting either deletes both"),
        "transferSymmetry");
    methods->addWidget(symmetryBox_);
    methods->addStretch();
    undoButton_ =
        transferButton(tr("Undo"), tr("Undo the last marker edit (Ctrl+Z)"), "transferUndo");
    redoButton_ = transferButton(tr("Redo"), tr("Redo (Ctrl+Y)"), "transferRedo");
    clearButton_ =
        transferButton(tr("Clear"), tr("Delete every marker point (undoable)"), "transferClear");
    importButton_ = transferButton(tr("Import Markers..."),
                                   tr("Marker pairs from a JSON file (Maya's transferMarkers, a "
                                      "groom file's \"transferMarkers\"), replacing the points"),
                                   "transferImport");
    for (QPushButton* button : {undoButton_, redoButton_, clearButton_, importButton_})
        methods->addWidget(button);
    layout->addLayout(methods);

    auto* options = new QHBoxLayout;
    keepLengthsBox_ = transferCheck(
        tr("Keep guide lengths"),
        tr("Guides turn with the new head but keep their lengths (off: they scale with it)"),
        "transferKeepLengths");
    fitSizeBox_ = transferCheck(
        tr("Fit groom to the new scalp's size"),
        tr("The new scalp taken as the old one resized: the groom's scale grows with its area "
           "(lengths, widths and clumps follow, the strand count stays, guides scale about their "
           "roots). Off: the groom keeps the size shown"),
        "transferFitSize");
    projectMapsBox_ = transferCheck(tr("Project painted maps"),
                                    tr("Vertex and texture maps carried onto the new mesh by the "
                                       "same method (a texture map's new image goes beside the "
                                       "groom)"),
                                    "transferProjectMaps");
    // The only one of the three options that starts switched on.
    projectMapsBox_->setChecked(true);
    for (QCheckBox* box : {keepLengthsBox_, fitSizeBox_, projectMapsBox_})
        options->addWidget(box);
    options->addStretch();
    layout->addLayout(options);

    auto* undoNote = new QLabel(tr("A transfer cannot be undone: save first"));
    undoNote->setObjectName("transferUndoNote");
    undoNote->setStyleSheet(QString("color: %1;").arg(theme::yellow().name()));
    layout->addWidget(undoNote);

    // A widget of its own rather than a bare layout, so that the whole row can be hidden while the
    // question about unsaved changes takes its place.
    runRow_ = new QWidget;
    auto* bottom = new QHBoxLayout(runRow_);
    bottom->setContentsMargins(0, 0, 0, 0);
    statusLabel_ = new QLabel;
    statusLabel_->setObjectName("transferStatus");
    bottom->addWidget(statusLabel_, 1);
    transferButton_ = transferButton(tr("Transfer"), QString(), "transferRun");
    // Makes the sheet's "QPushButton:default" rule apply, which paints this button blue.
    transferButton_->setDefault(true);
    bottom->addWidget(transferButton_);
    QPushButton* close = transferButton(tr("Close"), QString(), "transferClose");
    bottom->addWidget(close);
    layout->addWidget(runRow_);

    messageLabel_ = new QLabel;
    messageLabel_->setObjectName("transferMessage");
    messageLabel_->setWordWrap(true);
    layout->addWidget(messageLabel_);
    buildUnsavedPrompt(layout);

    connect(undoButton_, &QPushButton::clicked, this, [this] { undoMarkers(); });
    connect(redoButton_, &QPushButton::clicked, this, [this] { redoMarkers(); });
    connect(clearButton_, &QPushButton::clicked, this, [this] { clearMarkers(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { browseMarkers(); });
    // The same button starts a transfer and, while one runs in the background, cancels it;
    // transferring_ decides which at the click.
    connect(transferButton_, &QPushButton::clicked, this, [this] {
        if (transferring_)
            host_.cancelBusy();
        else
            transfer();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(methodBox_, &QComboBox::currentIndexChanged, this, [this] { methodChanged(); });
    // Binds a key to one of the window's own methods. The window context lets it work whichever
    // child has the focus, as long as this window is the active one.
    auto shortcut = [this](const QKeySequence& keys, void (TransferWindow::*command)()) {
        auto* key = new QShortcut(keys, this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, command);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &TransferWindow::undoMarkers);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &TransferWindow::redoMarkers);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TransferWindow::redoMarkers);

    setFont(theme::uiFont(13, 500));
    // A subclass of QWidget paints the background from its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(transferWindowSheet());
    resize(1000, 660);
    // Index 0 became current when the first item was added, before methodChanged was connected. No
    // change signal fires here, so the loop below sets the starting enabled states by hand.
    methodBox_->setCurrentIndex(0);
    for (QWidget* widget : std::initializer_list<QWidget*>{keepLengthsBox_, symmetryBox_,
                                                           clearButton_, importButton_, hintLabel_})
        widget->setEnabled(false);
    // Needs the views, headers, status label and buttons to exist, so it runs after all of them
    // are built.
    refresh();
    connect(&host_.lender(), &SessionLender::documentReplaced, this, [this] {
        // The groom, or its session, the question named is gone, even at the same address.
        if (unsavedPromptShown())
            withdrawUnsavedPrompt();
        // Leaves messageLabel_ alone, so the reason given for withdrawing the question stays
        // readable.
        refresh();
    });
}

// Left to QWidget, the child views would be deleted only after this class's members, rhi_
// included.
TransferWindow::~TransferWindow() {
    // The views render with rhi_: their GPU objects go first, then the views themselves.
    for (MarkerView*& view : views_) {
        view->releaseResources();
        delete view;
        view = nullptr;
    }
}

// Reloads everything that belongs to the groom: the left mesh, the markers and the highlight.
// newMesh_ and the right view are not touched, so another groom can be moved onto the same mesh.
// Without a groom the left view gets no mesh and the editor no pairs.
void TransferWindow::refresh() {
    GroomDocument* document = host_.document();
    views_[0]->setMesh(document ? document->scene->file().scalp : nullptr);
    editor_.restore(document ? document->markers() : std::vector<MarkerPair>());
    highlight_.reset();
    headers_[0]->setText(tr("Groom's scalp"));
    // Passes false because the markers have just come from the document and need no writing back.
    markersChanged(false);
}

// The undo and redo buttons are missing from this list because refreshStatus, reached through
// markersChanged, sets them from the history as well as the method.
void TransferWindow::methodChanged() {
    const bool enabled = markersEnabled();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{symmetryBox_, clearButton_, importButton_, hintLabel_})
        widget->setEnabled(enabled);
    // Keeping lengths is offered for every method but the closest point one.
    keepLengthsBox_->setEnabled(selectedMethod() != TransferMethod::closest);
    markersChanged(false);
}

void TransferWindow::repaintViews() {
    for (MarkerView* view : views_)
        view->update();
}

// Joins the marker summary and whatever prevents a transfer. With a groom open, the closest point
// method and no mesh chosen, it reads "Markers are used by the marker methods  —  Pick the new
// scalp (New Scalp...)".
void TransferWindow::refreshStatus() {
    const QString problem = transferProblem();
    QString status = markersEnabled() ? QString::fromStdString(editor_.markers().summaryOrNone())
                                      : tr("Markers are used by the marker methods");
    if (!problem.isEmpty())
        status += QString::fromUtf8("  \u2014  ") + problem;
    statusLabel_->setText(status);
    // Stays enabled during a transfer whatever the problem text says, because the button is then
    // the way to cancel.
    transferButton_->setEnabled(transferring_ || problem.isEmpty());
    if (transferring_)
        transferButton_->setToolTip(tr("Stop the transfer; the groom stays as it was (Esc)"));
    else
        transferButton_->setToolTip(problem.isEmpty() ? tr("Move the groom onto the new mesh")
                                                      : problem);
    undoButton_->setEnabled(markersEnabled() && editor_.canUndo());
    redoButton_->setEnabled(markersEnabled() && editor_.canRedo());
}

// Returns the first obstacle found, or an empty text when a transfer can start. The groom is
// checked first, so callers that get an empty text may rely on document() not being null.
QString TransferWindow::transferProblem() const {
    if (!host_.document())
        return tr("No groom open to transfer");
    if (!newMesh_)
        return tr("Pick the new scalp (New Scalp...)");
    return QString::fromStdString(markerStatus(selectedMethod(), editor_.markers().pairCount()));
}

// The row stays in the layout but hidden until transfer() shows it. Save and Discard first check
// through takeUnsavedAnswer that the question still applies; Cancel only brings the Transfer row
// back.
void TransferWindow::buildUnsavedPrompt(QVBoxLayout* layout) {
    unsavedPrompt_ = new QWidget;
    unsavedPrompt_->setObjectName("transferUnsaved");
    auto* row = new QHBoxLayout(unsavedPrompt_);
    row->setContentsMargins(0, 0, 0, 0);
    unsavedText_ = new QLabel;
    unsavedText_->setWordWrap(true);
    row->addWidget(unsavedText_, 1);
    QPushButton* save = transferButton(tr("Save"), QString(), "transferUnsavedSave");
    QPushButton* discard = transferButton(tr("Discard"), QString(), "transferUnsavedDiscard");
    QPushButton* cancel = transferButton(tr("Cancel"), QString(), "transferUnsavedCancel");
    for (QPushButton* button : {save, discard, cancel})
        row->addWidget(button);
    connect(save, &QPushButton::clicked, this, [this] {
        if (!takeUnsavedAnswer())
            return;
        // save() returns no result, so the modified flag afterwards tells whether the groom was
        // written.
        host_.save();
        // Not saved, or the save dialog was cancelled: the transfer waits.
        if (host_.document() && !host_.document()->modified)
            transferNow();
    });
    // Only ever the groom the question named: any other was not asked about.
    connect(discard, &QPushButton::clicked, this, [this] {
        if (!takeUnsavedAnswer())
            return;
        transferNow();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { answerUnsavedPrompt(); });
    unsavedPrompt_->hide();
    layout->addWidget(unsavedPrompt_);
}

// Swaps the Transfer row back in. The remembered groom and path stay set, but they are compared
// only in answer to a question, and transfer() sets them anew before showing the next one.
void TransferWindow::answerUnsavedPrompt() {
    unsavedPrompt_->hide();
    runRow_->show();
}

// Asks isHidden rather than isVisible, which would also be false while the whole window is closed;
// a question left open in a closed window still counts as shown.
bool TransferWindow::unsavedPromptShown() const { return !unsavedPrompt_->isHidden(); }

// Closes the question either way. True means that the caller may act on the answer; false means
// that it came too late, and the message line already says so.
bool TransferWindow::takeUnsavedAnswer() {
    if (!unsavedPromptHolds()) {
        withdrawUnsavedPrompt();
        return false;
    }
    answerUnsavedPrompt();
    return true;
}

// The groom must be the same object, under the same path and still modified. Saving it under
// another name, for instance, ends the question. askedGroom_ is only compared, never dereferenced,
// because the groom it points to may be gone.
bool TransferWindow::unsavedPromptHolds() const {
    const GroomDocument* document = host_.document();
    return document && document == askedGroom_ && document->filePath == askedPath_ &&
           document->modified;
}

// To be called when the groom may have been saved or renamed without being replaced, a case
// documentReplaced does not cover. It does nothing when no question is open.
void TransferWindow::recheckUnsavedPrompt() {
    if (unsavedPromptShown() && !unsavedPromptHolds())
        withdrawUnsavedPrompt();
}

// The message is set after the rows are swapped and tells the user why the question disappeared
// without a transfer.
void TransferWindow::withdrawUnsavedPrompt() {
    answerUnsavedPrompt();
    messageLabel_->setText(tr("The groom asked about was saved or replaced before an answer: "
                              "nothing was transferred"));
}

void TransferWindow::transfer() {
    // The transfer replaces the groom without an undo step: unsaved changes get the way back of
    // a save first, as every command that could lose them offers.
    const GroomDocument* document = host_.document();
    // The order matters: an empty problem text proves that there is a groom, and only then is
    // document->modified read. With a problem the test fails and transferNow reports it. A run
    // that is not interactive is never asked, since nobody could answer.
    if (transferProblem().isEmpty() && host_.interactive() && document->modified) {
        const QString name = document->filePath.empty()
                                 ? tr("The groom")
                                 : QFileInfo(QString::fromStdString(document->filePath)).fileName();
        unsavedText_->setText(tr("%1 has changes that are not saved, and a transfer cannot be "
                                 "undone. Save them before transferring?")
                                  .arg(name));
        // Remembered so that the answer can be checked against the groom it was asked about.
        askedGroom_ = document;
        askedPath_ = document->filePath;
        // In the place of the Transfer row, so that the window needs no more room.
        runRow_->hide();
        messageLabel_->clear();
        unsavedPrompt_->show();
        return;
    }
    transferNow();
}

// Checks the problem again, because an answer to the question can arrive long after transfer()
// made its own check.
void TransferWindow::transferNow() {
    if (const QString problem = transferProblem(); !problem.isEmpty()) {
        messageLabel_->setText(problem);
        return;
    }
    // The main window reads the mesh again from its path: it must still be what the markers
    // were placed on.
    const QFileInfo file(newMeshPath_);
    // Compares against the size and time recorded by loadNewScalp. An edit that keeps the size
    // still shows in the time, and a missing file fails at once.
    if (!file.exists() || file.size() != newMeshSize_ || file.lastModified() != newMeshModified_) {
        messageLabel_->setText(tr("The new scalp changed on disk since it was loaded: load it "
                                  "again (New Scalp...)"));
        return;
    }
    TransferOptions options;
    options.method = selectedMethod();
    options.keepGuideLengths = keepLengthsBox_->isChecked();
    options.fitToScalpSize = fitSizeBox_->isChecked();
    // For a method that does not use markers the options carry none, even if points have been
    // placed.
    if (markersEnabled())
        options.markers = editor_.markers().pairs();
    // Prepared before the call, because a background transfer shows it at its end, when the method
    // box may already say something else.
    transferredText_ = transferredText(file.fileName(), options.method);
    if (!host_.transferGroom(newMeshPath_, options, projectMapsBox_->isChecked())) {
        messageLabel_->setText(host_.lastMessage());
        return;
    }
    // A background transfer says its end through transferEnded.
    if (transferring_)
        return;
    // Reached only when no background transfer is running, so the groom has already been moved
    // when the call returns.
    messageLabel_->setText(transferredText_);
    refresh();
}

// Sets the flag before refreshStatus, which uses it to keep the button enabled and to give it the
// tooltip for stopping. transferNow reads the same flag to learn that the work goes on in the
// background.
void TransferWindow::transferStarted() {
    transferring_ = true;
    transferButton_->setText(tr("Cancel"));
    messageLabel_->setText(tr("Transferring... The groom stays as it is until the moved one is "
                              "ready; Cancel (or Esc) stops it"));
    refreshStatus();
}

// `moved` tells whether the groom was replaced. After a failure or a cancel the groom and its
// markers are unchanged, so refreshing the status, which resets the button's state, is enough.
void TransferWindow::transferEnded(bool moved) {
    // An end without a recorded start leaves the message and the button's text alone.
    if (transferring_) {
        transferring_ = false;
        transferButton_->setText(tr("Transfer"));
        messageLabel_->setText(moved ? transferredText_ : host_.lastMessage());
    }
    if (moved)
        refresh();
    else
        refreshStatus();
}

void TransferWindow::browseNewScalp() {
    const QString path = host_.fileAsk().pathToOpen(tr("New Scalp"), tr("Meshes (*.obj *.abc)"));
    // An empty path means that the user chose no file.
    if (!path.isEmpty())
        loadNewScalp(path);
}

// Reads into a local pointer first, so a file that cannot be read leaves the previous mesh, its
// path and the markers in place. Returns false in that case, with the reason in the message line.
bool TransferWindow::loadNewScalp(const QString& path) {
    std::shared_ptr<const ScalpMesh> mesh;
    try {
        mesh = readMeshFile(path.toStdString());
    } catch (const std::exception& error) {
        messageLabel_->setText(
            tr("Cannot read the mesh %1: %2").arg(path, QString::fromUtf8(error.what())));
        return false;
    }
    const QFileInfo file(path);
    newMesh_ = std::move(mesh);
    newMeshPath_ = path;
    // Size and time identify the file as loaded; transferNow refuses to run when either has
    // changed.
    newMeshSize_ = file.size();
    newMeshModified_ = file.lastModified();
    views_[1]->setMesh(newMesh_);
    headers_[1]->setText(tr("New scalp: %1").arg(file.fileName()));
    messageLabel_->clear();
    // Passes true although no point was edited: the stored pairs are worked out against both
    // meshes, and one of them is new.
    markersChanged(true);
    return true;
}

void TransferWindow::browseMarkers() {
    const QString path = host_.fileAsk().pathToOpen(tr("Marker Pairs"), tr("Markers (*.json)"));
    if (!path.isEmpty())
        importMarkers(path);
}

// Reads into a separate list, so a failed read leaves the editor's points as they were. On success
// the imported pairs replace them and are stored in the document.
bool TransferWindow::importMarkers(const QString& path) {
    std::vector<MarkerPair> pairs;
    if (!host_.readMarkers(path, pairs)) {
        messageLabel_->setText(tr("Cannot read the markers file %1").arg(path));
        return false;
    }
    editor_.setMarkers(pairs);
    highlight_.reset();
    markersChanged(true);
    // %n takes the number of pairs and lets the translation choose the right plural form.
    messageLabel_->setText(tr("Imported %n marker pairs", nullptr, int(pairs.size())));
    return true;
}

// Returns early when there is nothing to undo. Otherwise the highlight is cleared, since its index
// may no longer exist, and the pairs are stored again, so the document follows the history.
void TransferWindow::undoMarkers() {
    if (!editor_.undo())
        return;
    highlight_.reset();
    markersChanged(true);
}

void TransferWindow::redoMarkers() {
    if (!editor_.redo())
        return;
    highlight_.reset();
    markersChanged(true);
}

void TransferWindow::clearMarkers() {
    editor_.clearMarkers();
    highlight_.reset();
    markersChanged(true);
}

// Copies the editor's pairs into the groom. When both meshes are present they first pass through
// markerPointPairs; if that throws, they are stored as they stand. Does nothing without a groom.
void TransferWindow::syncMarkers() {
    GroomDocument* document = host_.document();
    if (!document)
        return;
    std::vector<MarkerPair> pairs = editor_.markers().pairs();
    const std::shared_ptr<const ScalpMesh> oldMesh = meshOf(0), newMesh = meshOf(1);
    if (oldMesh && newMesh && !pairs.empty()) {
        try {
            pairs = markerPointPairs(pairs, *oldMesh, *newMesh);
        } catch (const std::exception&) {
            // The pairs as clicked.
        }
    }
    // With nothing to store and nothing stored, the document is not touched.
    if (pairs.empty() && document->markers().empty())
        return;
    // setMarkers answers with the reason for a refusal, or an empty text on success.
    if (const std::string refused = document->setMarkers(std::move(pairs)); !refused.empty()) {
        // The pairs go back to what the groom keeps.
        editor_.restore(document->markers());
        highlight_.reset();
        messageLabel_->setText(QString::fromStdString(refused));
    }
}

// Data that names no known method makes the parser throw, and the closest point method is used
// instead.
TransferMethod TransferWindow::selectedMethod() const {
    try {
        return parseTransferMethod(methodBox_->currentData().toString().toStdString());
    } catch (const std::invalid_argument&) {
        return TransferMethod::closest;
    }
}

// Taken from the view, so markers snap to exactly the mesh the user sees.
std::shared_ptr<const ScalpMesh> TransferWindow::meshOf(int side) const {
    return viewOf(side)->mesh();
}

// Any side other than 0 means the new mesh.
MarkerView* TransferWindow::viewOf(int side) const { return views_[side == 0 ? 0 : 1]; }

MarkerPoint TransferWindow::snapToMesh(int side, const Vec3f& position) const {
    // Without a mesh the point is returned like this: the position as given, and a location that
    // starts with -1 because there is no surface to refer to.
    MarkerPoint point{{-1, 0.0f, 0.0f}, position, 0};
    if (const std::shared_ptr<const ScalpMesh> mesh = meshOf(side))
        nearestScalpLocation(*mesh, position, &point);
    return point;
}

// Looks the method up by its exact name and leaves the box alone if it is not listed. A real
// change of the item runs methodChanged through the box's signal.
void TransferWindow::setMethod(TransferMethod method) {
    const int index = methodBox_->findData(QString::fromLatin1(transferMethodName(method)),
                                           Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        methodBox_->setCurrentIndex(index);
}

void TransferWindow::setKeepGuideLengths(bool on) { keepLengthsBox_->setChecked(on); }

void TransferWindow::setProjectMaps(bool on) { projectMapsBox_->setChecked(on); }

void TransferWindow::setSymmetry(bool on) { symmetryBox_->setChecked(on); }

bool TransferWindow::symmetry() const { return symmetryBox_->isChecked(); }

QString TransferWindow::statusText() const { return statusLabel_->text(); }

QString TransferWindow::transferredText(const QString& meshFileName, TransferMethod method) {
    return tr("Transferred the groom onto %1 (%2)")
        .arg(meshFileName, QString::fromLatin1(transferMethodName(method)));
}

// Snaps a bare position onto the side's mesh and then takes the same path as addMarker, symmetry
// included.
std::size_t TransferWindow::addMarkerAt(int side, const Vec3f& position) {
    return addMarker(side, snapToMesh(side, position));
}

void TransferWindow::moveMarkerTo(int side, std::size_t index, const Vec3f& position,
                                  bool startsStep) {
    moveMarker(side, index, snapToMesh(side, position), startsStep);
    // moveMarker only changes the editor and repaints; this call stores the new position and
    // refreshes the status.
    markersChanged(true);
}

// Points pair up by index, so the unmatched ones are those beyond the length of the other side.
// With 5 points on the left and 3 on the right, the left yields indices 3 and 4 and the right
// yields none.
std::vector<MarkerRef> TransferWindow::unmatchedMarkers() const {
    std::vector<MarkerRef> unmatched;
    const MarkerPairs& pairs = editor_.markers();
    for (int side = 0; side < 2; ++side)
        for (std::size_t i = pairs.sides[1 - side].size(); i < pairs.sides[side].size(); ++i)
            unmatched.push_back({side, i});
    return unmatched;
}

const MarkerPairs& TransferWindow::markers() const { return editor_.markers(); }

bool TransferWindow::markersEnabled() const { return usesMarkers(selectedMethod()); }

const std::optional<MarkerRef>& TransferWindow::highlight() const { return highlight_; }

// Skips the repaint when the highlighted marker stays the same.
void TransferWindow::setHighlight(const std::optional<MarkerRef>& next) {
    if (next == highlight_)
        return;
    highlight_ = next;
    repaintViews();
}

// Returns the index the editor gives for the new point. With symmetry on, a mirrored point goes in
// along with it; without a mesh there is no middle to mirror across, so only the single point is
// added.
std::size_t TransferWindow::addMarker(int side, const MarkerPoint& point) {
    std::size_t index = 0;
    const std::shared_ptr<const ScalpMesh> mesh = meshOf(side);
    if (symmetryBox_->isChecked() && mesh) {
        const Box3f box = pointBounds(*mesh);
        // Mirrors across the middle of this side's own bounds, not across x = 0. With x running
        // from -8 to 12, a point at 5 lands at -8 + 12 - 5 = -1: both lie 3 away from the middle
        // at 2.
        const Vec3f mirror{box.min.x + box.max.x - point.position.x, point.position.y,
                           point.position.z};
        // The mirrored position usually lies off the surface, so it is snapped first. The last
        // argument is a thousandth of the box's diagonal and so grows with the mesh: 0.2 for a
        // diagonal of 200.
        index = editor_.placeMarker(side, point, snapToMesh(side, mirror),
                                    0.001f * length(box.max - box.min));
    } else {
        index = editor_.addMarker(side, point);
    }
    markersChanged(true);
    return index;
}

// Returns the indices the editor removed, or an empty list for an index that does not exist. The
// highlight is cleared because it may refer to a deleted point.
std::vector<std::size_t> TransferWindow::removeMarker(int side, std::size_t index) {
    std::vector<std::size_t> removed;
    try {
        removed = editor_.removeMarker(side, index);
    } catch (const std::out_of_range&) {
        return removed;
    }
    highlight_.reset();
    markersChanged(true);
    return removed;
}

// Runs repeatedly during a drag, so it neither stores the pairs nor refreshes the status; a call
// to markersChanged(true) must follow once the move is finished.
void TransferWindow::moveMarker(int side, std::size_t index, const MarkerPoint& point,
                                bool startsStep) {
    try {
        editor_.moveMarker(side, index, point, startsStep);
    } catch (const std::out_of_range&) {
        // An undo during the drag took the marker away.
        return;
    }
    repaintViews();
}

// Every marker change ends here. Storing comes first, because a refusal puts the groom's own pairs
// back into the editor, and the views and the status must then show those. Pass false when the
// points themselves have not changed.
void TransferWindow::markersChanged(bool edited) {
    if (edited)
        syncMarkers();
    repaintViews();
    refreshStatus();
}

// Creates the device on the first request. The flag is set before the attempt, so after a failure
// later calls return null without trying again.
QRhi* TransferWindow::rhi() {
    if (!rhiTried_) {
        rhiTried_ = true;
        rhi_ = createOffscreenRhi();
    }
    return rhi_.get();
}

} // namespace velloran::app
