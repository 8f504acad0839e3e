/*
 * Builds the window for lining up photos with the groom's scalp, wires its controls and supplies
 * the mesh view with markers, highlight and drawing device. Tabs choose the current photo, the
 * mode buttons decide which kind of edit applies, and undo and redo step through that photo's own
 * history. A mode change repaints both views, while a history step goes through markersChanged
 * with storing on. The photo view is side 0 and the mesh view side 1, and both show the one shared
 * highlight.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/lending/SessionLender.h"
#include "app/render/createOffscreenRhi.h"
#include "app/tools/MarkerView.h"
#include "app/tools/PhotoView.h"
#include "app/tools/ToolWindowHost.h"
#include "app/tools/markerSideColor.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtGui/private/qrhi_p.h>

#include <array>

namespace velloran::app {

namespace {

// Holds untranslated source text; tr() turns it into the user's language when the buttons are
// filled.
struct ReferenceModeText {
    const char* label;
    const char* tooltip;
};

// The order must match the ReferenceMode values, because a row's index is what its button hands to
// setMode: row 2, "Hair", sets mode 2. The translation context must stay the class's qualified
// name, or tr() would not find the marked strings.
const std::array<ReferenceModeText, 4> referenceModeTexts{{
    {QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow", "Landmarks"),
     QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                       "Click a feature on the photo, then the same feature on the mesh (either "
                       "order). Drag a point to adjust it; Ctrl+click deletes it and its "
                       "partner.")},
    {QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow", "Flow"),
     QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                       "Drag along the hair from root to tip: a flow arrow the guides follow. "
                       "Ctrl+drag erases.")},
    {QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow", "Hair"),
     QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                       "Paint where the photo shows hair the mask missed (Ctrl: backdrop)")},
    {QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow", "Backdrop"),
     QT_TRANSLATE_NOOP("velloran::app::ReferenceWindow",
                       "Paint where the mask took backdrop for hair (Ctrl: hair)")},
}};

// Gives the "#rrggbb" form a style sheet accepts; an alpha value in the colour is dropped.
QString sheetColorName(const QColor& color) { return color.name(QColor::HexRgb); }

} // namespace

// A dialog window, which the window manager keeps above its parent: X11 marks only dialogs and
// tool windows transient, and a tool window would share its parent's shortcuts.
ReferenceWindow::ReferenceWindow(ToolWindowHost& toolHost, QWidget* parent)
    : QWidget(parent, Qt::Dialog), host(toolHost) {
    setWindowTitle(tr("Guides from Photos"));
    setObjectName("referenceWindow");

    // Every widget exists before the first call into the window below.
    tabBar = new QTabBar;
    removeButton = new QPushButton(tr("Remove"));
    // One empty button for each row of texts, so the modeButtons index equals the mode number.
    for (std::size_t m = 0; m < referenceModeTexts.size(); ++m)
        modeButtons.push_back(new QToolButton);
    // Created without a parent, like the other widgets here; adding them to a layout of the window
    // later gives them one, and with it an owner.
    photoView = new PhotoView(this, nullptr);
    meshView = new MarkerView(this, 1, nullptr);
    meshLabel = new QLabel;
    undoButton = new QPushButton(tr("Undo"));
    redoButton = new QPushButton(tr("Redo"));
    modeHelpLabel = new QLabel;
    photoSummaryLabel = new QLabel;
    messageLabel = new QLabel;
    auto* sideContent = new QWidget;
    // The panel is filled while still detached and is put into its scroll area further down.
    buildSidePanel(sideContent);

    // The look is the content's, which fills the window: a style sheet on the window itself
    // would reach its child windows too, and darken the file dialog and hide its icons.
    auto* content = new QWidget;
    // The style sheet's "QWidget#referenceContent" rule finds the widget by this name, so the two
    // must change together.
    content->setObjectName("referenceContent");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(content);
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);

    auto* top = new QHBoxLayout;
    tabBar->setObjectName("referencePhotoTabs");
    tabBar->setExpanding(false);
    tabBar->setDrawBase(false);
    tabBar->setUsesScrollButtons(true);
    top->addWidget(tabBar, 1);
    // A change to the index already held in currentIndex is ignored, so a tab bar that is merely
    // brought in line with the window does not select the photo a second time.
    connect(tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index != currentIndex)
            selectPhoto(index);
    });
    auto* importButton = new QPushButton(tr("Import Photo..."));
    importButton->setObjectName("referenceImportPhoto");
    importButton->setToolTip(
        tr("A photo of the groom: its landmarks, arrows and camera are kept with the groom"));
    top->addWidget(importButton, 0);
    connect(importButton, &QPushButton::clicked, this, [this] { askImportPhoto(); });
    removeButton->setToolTip(tr("Forget this photo (its file stays on disk)"));
    top->addWidget(removeButton, 0);
    // currentIndex is read at the click, not captured now, so the button removes the photo shown
    // at that moment.
    connect(removeButton, &QPushButton::clicked, this, [this] { removePhoto(currentIndex); });
    root->addLayout(top, 0);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    auto* photoColumn = new QVBoxLayout;
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(4);
    auto* modeGroup = new QButtonGroup(this);
    // Checking one button unchecks the others, which is why setMode only has to check the new one.
    modeGroup->setExclusive(true);
    for (std::size_t m = 0; m < modeButtons.size(); ++m) {
        QToolButton* button = modeButtons[m];
        button->setText(tr(referenceModeTexts[m].label));
        button->setCheckable(true);
        button->setToolTip(tr(referenceModeTexts[m].tooltip));
        button->setObjectName(QString("referenceMode%1").arg(m));
        modeGroup->addButton(button);
        modeRow->addWidget(button, 0);
        // Listens to clicked, which setChecked does not emit, so setMode can check a button
        // without calling itself again.
        connect(button, &QToolButton::clicked, this, [this, m] { setMode(static_cast<int>(m)); });
    }
    // Matches the initial value of mode, Landmarks, without running setMode and its repaint and
    // status refresh.
    modeButtons[0]->setChecked(true);
    modeRow->addStretch(1);
    auto* fitButton = new QToolButton;
    fitButton->setText(tr("Fit"));
    fitButton->setToolTip(
        tr("Fit the photo in its view (F). The wheel zooms, the middle button or Alt+drag pans."));
    modeRow->addWidget(fitButton, 0);
    // With the photo view as context object, the connection ends when that view is destroyed.
    connect(fitButton, &QToolButton::clicked, photoView, [this] { photoView->fitPhoto(); });
    photoColumn->addLayout(modeRow, 0);
    photoColumn->addWidget(photoView, 1);
    body->addLayout(photoColumn, 1);

    auto* meshColumn = new QVBoxLayout;
    auto* heading = new QHBoxLayout;
    meshLabel->setStyleSheet(
        QString("color: %1; font-weight: bold;").arg(sheetColorName(markerSideColor(1))));
    heading->addWidget(meshLabel, 1);
    auto* frameButton = new QPushButton(tr("Frame"));
    heading->addWidget(frameButton, 0);
    connect(frameButton, &QPushButton::clicked, meshView, [this] { meshView->frameMesh(); });
    meshColumn->addLayout(heading, 0);
    meshView->setObjectName("referenceMeshView");
    meshColumn->addWidget(meshView, 1);
    body->addLayout(meshColumn, 1);

    auto* side = new QScrollArea;
    side->setWidgetResizable(true);
    side->setFrameShape(QFrame::NoFrame);
    // The content is resized to the area's width, so the panel scrolls only vertically.
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->setMinimumWidth(250);
    side->setMaximumWidth(340);
    side->setWidget(sideContent);
    body->addWidget(side, 0);
    root->addLayout(body, 1);

    modeHelpLabel->setWordWrap(true);
    root->addWidget(modeHelpLabel, 0);

    auto* bottom = new QHBoxLayout;
    photoSummaryLabel->setWordWrap(true);
    bottom->addWidget(photoSummaryLabel, 1);
    bottom->addWidget(undoButton, 0);
    connect(undoButton, &QPushButton::clicked, this, [this] { undo(); });
    bottom->addWidget(redoButton, 0);
    connect(redoButton, &QPushButton::clicked, this, [this] { redo(); });
    auto* closeButton = new QPushButton(tr("Close"));
    bottom->addWidget(closeButton, 0);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    root->addLayout(bottom, 0);

    messageLabel->setWordWrap(true);
    root->addWidget(messageLabel, 0);

    // The flag is true for redo: Ctrl+Z undoes, while Ctrl+Y and Ctrl+Shift+Z both redo.
    const std::array<std::pair<QKeySequence, bool>, 3> shortcuts{{
        {QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true},
    }};
    for (const auto& [keys, redoes] : shortcuts) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The flag is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        connect(shortcut, &QShortcut::activated, this, [this, redoes = redoes] {
            if (redoes)
                redo();
            else
                undo();
        });
    }

    content->setFont(theme::uiFont(13, 500));
    // The window's own rules follow the shared sheet, so where both match equally well the later
    // ones here win. The colours are numbered %1 sheet, %2 text, %3 raised, %4 hover, %5 muted and
    // %6 blue.
    content->setStyleSheet(
        theme::styleSheet() +
        QString("QWidget#referenceContent { background: %1; } QLabel, QCheckBox { color: %2; }"
                "QPushButton, QToolButton { color: %2; background: %3; border: none; "
                "border-radius: 8px; padding: 5px 12px; }"
                "QPushButton:hover, QToolButton:hover { background: %4; } "
                "QPushButton:disabled { color: %5; }"
                "QToolButton:checked { background: %6; color: white; }"
                "QPushButton:default { background: %6; color: white; }")
            .arg(sheetColorName(theme::sheetFill()), sheetColorName(theme::text()),
                 sheetColorName(theme::raisedFill()), sheetColorName(theme::hoverFill()),
                 sheetColorName(theme::textMuted()), sheetColorName(theme::blue())));
    content->setAttribute(Qt::WA_StyledBackground);
    resize(1240, 720);
    // Comes after every widget has been made and laid out, since it fills them. Later replacements
    // of the groom run the same method through the signal below.
    refreshMesh();
    connect(&host.lender(), &SessionLender::documentReplaced, this, [this] { refreshMesh(); });
}

// The view is deleted by hand because QWidget would delete its children only after this class's
// members, offscreenRhi among them, are already gone.
ReferenceWindow::~ReferenceWindow() {
    meshView->releaseResources();
    delete meshView;
    meshView = nullptr;
}

// `next` must be a ReferenceMode value from 0 to 3, as it indexes modeButtons unchecked. The
// highlight is dropped because markers are enabled in Landmarks mode only.
void ReferenceWindow::setMode(int next) {
    mode = next;
    modeButtons[static_cast<std::size_t>(next)]->setChecked(true);
    highlighted.reset();
    repaintViews();
    refreshStatus();
}

// Does nothing without an editable photo or when its history has no step to take. The highlight is
// cleared first, as the landmark it refers to may not exist after the step; markersChanged then
// stores the result.
void ReferenceWindow::undo() {
    PhotoRecord* photo = editablePhoto();
    if (!photo || !photo->state.undo())
        return;
    highlighted.reset();
    markersChanged(true);
}

// Mirrors undo, with the same early return and the same clearing of the highlight.
void ReferenceWindow::redo() {
    PhotoRecord* photo = editablePhoto();
    if (!photo || !photo->state.redo())
        return;
    highlighted.reset();
    markersChanged(true);
}

void ReferenceWindow::repaintViews() {
    photoView->update();
    meshView->update();
}

// Returns a reference in both cases, so the empty set for "no photo" is a member rather than a
// temporary. A reference into a photo must not be kept once the list or the current photo changes.
const MarkerPairs& ReferenceWindow::markers() const {
    const PhotoRecord* photo = currentPhoto();
    return photo ? photo->state.annotations().landmarks : noLandmarks;
}

// A photo whose readError is set still supplies its landmarks through markers(), but they cannot
// be edited.
bool ReferenceWindow::markersEnabled() const {
    const PhotoRecord* photo = currentPhoto();
    return mode == Landmarks && photo && photo->readError.isEmpty();
}

const std::optional<MarkerRef>& ReferenceWindow::highlight() const { return highlighted; }

// The comparison spares both views a repaint when the pointer moves without reaching another
// marker.
void ReferenceWindow::setHighlight(const std::optional<MarkerRef>& next) {
    if (next == highlighted)
        return;
    highlighted = next;
    repaintViews();
}

// Made on the first call. The flag is set before the attempt, so a failed creation is not repeated
// on later calls: they get the same null.
QRhi* ReferenceWindow::rhi() {
    if (!rhiRequested) {
        rhiRequested = true;
        offscreenRhi = createOffscreenRhi();
    }
    return offscreenRhi.get();
}

// The side is ignored, because the window has a mesh view on one side only.
QString ReferenceWindow::emptyText(int) const { return tr("The groom has no scalp"); }

} // namespace velloran::app
