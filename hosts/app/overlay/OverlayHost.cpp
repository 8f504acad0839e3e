/*
 * Builds the widgets that float over the viewport and the graph view and wires their clicks. The
 * constructor runs the build steps once, then sets `ready_` and puts the controls into their first
 * state through `refreshTitle`, `setMode` and `refreshDocumentState`. Undo, redo, render, frame,
 * graph and presets clicks leave as request signals, and the owner reports back through setters
 * such as `setUndoRedo`; the mode tabs and the panel buttons act on the host directly. A panel's
 * slot number ties its rail button to its entries in `panels_`, `panelTitles_` and `panelColors_`.
 */
#include "app/overlay/OverlayHost.h"

#include "app/graph/NodeGraphView.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/PanelRail.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/IconPixmaps.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ShadowText.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "app/ui/uiIconPath.h"
#include "app/ui/withShortcut.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace velloran::app {

// Qt puts a new child above its older siblings, so the order of creation is the starting stacking
// order: the viewport at the bottom, the graph view next, the controls over both. Moving a build
// step changes what covers what.
OverlayHost::OverlayHost(QWidget* viewport, QWidget* parent)
    : QWidget(parent), viewport_(viewport) {
    setStyleSheet(theme::styleSheet());
    // Reparenting makes the host the viewport's owner and also hides the widget, hence the `show`
    // that follows.
    viewport_->setParent(this);
    viewport_->show();
    graphView_ = new NodeGraphView(this);
    graphView_->hide();
    // The side panels open and close between layouts: the view asks for them at each framing.
    graphView_->setSidePanelSource([this] { return graphSidePanel(); });
    // Both use Escape themselves; a card over them closes first.
    viewport_->installEventFilter(this);
    graphView_->installEventFilter(this);
    buildTopBar();
    buildRails();
    buildBottomControls();
    buildStatusLine();
    buildPromptCard();
    buildEmptyCard();
    setAcceptDrops(true);
    buildStartHint();
    lookCard_ = new LookCard(this);
    lookCard_->setObjectName("lookCard");
    cardsPanel_ = new CardsPanel(this);
    cardsPanel_->setObjectName("cardsPanel");
    exportPanel_ = new ExportPanel(this);
    exportPanel_->setObjectName("exportPanel");
    timeline_ = new Timeline(this);
    timeline_->setObjectName("timeline");
    timeline_->hide();
    // Turns true only after the build steps, so it tells a finished host from one whose later
    // control pointers are still null.
    ready_ = true;
    refreshTitle();
    setMode(Mode::Groom);
    refreshDocumentState();
}

// Nothing is deleted by hand: the widgets behind the raw pointers go with their Qt parent, the
// viewport included since the constructor adopted it.
OverlayHost::~OverlayHost() = default;

// The new button is a child of the host, which owns it; one handed on to `PanelRail::addButton`
// changes its parent there. The object name and the click are left to the caller.
RoundButton* OverlayHost::iconButton(const QString& name, const QColor& color, int diameter,
                                     int iconSize, const QString& toolTip) {
    auto* button = new RoundButton(this);
    button->setIcon(uiIconPath(name), iconSize);
    button->setIconColors(color, QColor(Qt::white));
    button->setDiameter(diameter);
    button->setToolTip(toolTip);
    return button;
}

void OverlayHost::buildTopBar() {
    menuButton_ = iconButton("menu", theme::text(), 36, 18, tr("Menu: files, edit, view, tools"));
    menuButton_->setObjectName("menuButton");
    // `menu_` is read at each click, so `setMenu` may come after construction; while it is null a
    // click does nothing. The menu opens 6 pixels under the button: with a height of 36, 42 pixels
    // below the button's top.
    connect(menuButton_, &RoundButton::clicked, this, [this] {
        if (menu_)
            menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height() + 6)));
    });

    logoLabel_ = new QLabel(this);
    logoLabel_->setObjectName("logo");
    logoLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    logoLabel_->setPixmap(iconPixmap(uiIconPath("logo"), 30, devicePixelRatioF()));
    logoLabel_->setFixedSize(30, 30);

    titleText_ = new ShadowText(this);
    titleText_->setObjectName("documentTitle");
    // Starts with no groom open. This call comes during the build, with `ready_` still false and
    // the controls made later still null, so `setDocumentState` has to cope with both.
    setDocumentState({}, false);

    modeTabs_ = new Segmented(this);
    modeTabs_->setObjectName("modeTabs");
    // The order is that of `Mode`, because the tab's index is cast to it below: tab 2 becomes
    // `Mode::Cards`. Reordering one without the other would switch to the wrong mode.
    modeTabs_->setItems({
        {tr("Groom"), theme::yellow(), theme::ink(),
         tr("Groom (Ctrl+1): brushes, guides and the graph")},
        {tr("Look"), theme::red(), theme::white(),
         tr("Look (Ctrl+2): lighting, the hair material, the surfaces")},
        {tr("Cards"), theme::blue(), theme::white(),
         tr("Cards (Ctrl+3): hair cards for game engines and their bake")},
        {tr("Export"), theme::emerald(), theme::ink(),
         tr("Export (Ctrl+4): Alembic, USD, Unreal, Unity, cards")},
    });
    // Picking a mode while the graph is open also asks for the graph to close; `graphShown_`
    // itself is not changed here.
    connect(modeTabs_, &Segmented::clicked, this, [this](int) {
        if (graphShown_)
            emit graphCloseRequested();
    });
    // `setMode` emits nothing, so the user's choice is announced here, after the switch, when
    // `mode()` already gives the new mode.
    connect(modeTabs_, &Segmented::changed, this, [this](int index) {
        setMode(static_cast<Mode>(index));
        emit modeChanged(mode_);
    });

    undoButton_ = iconButton("undo", theme::text(), 44, 19, tr("Undo"));
    undoButton_->setObjectName("undoButton");
    connect(undoButton_, &RoundButton::clicked, this, &OverlayHost::undoRequested);
    redoButton_ = iconButton("redo", theme::textMuted(), 44, 19, tr("Redo"));
    redoButton_->setObjectName("redoButton");
    connect(redoButton_, &RoundButton::clicked, this, &OverlayHost::redoRequested);

    renderButton_ = new RoundButton(this);
    renderButton_->setObjectName("renderButton");
    renderButton_->setText(tr("Render"));
    renderButton_->setIcon(uiIconPath("play"), 15);
    // The icon and the text take their colour from the accent, so they stay readable when the
    // accent changes.
    const QColor accent = theme::renderAccent();
    const QColor onAccent = theme::readableText(accent);
    renderButton_->setFill(accent, accent);
    renderButton_->setIconColors(onAccent, onAccent);
    renderButton_->setTextColors(onAccent, onAccent);
    renderButton_->setDiameter(44);
    renderButton_->setToolTip(
        tr("Render: the viewport refines the picture from scratch, accumulating frames until it "
           "converges (the refine line at the bottom right counts them)"));
    connect(renderButton_, &RoundButton::clicked, this, &OverlayHost::renderRequested);
}

void OverlayHost::buildRails() {
    brushRail_ = new BrushRail(this);
    brushRail_->setObjectName("brushRail");
    // The pill belongs to the collapsed rail, so each change of expansion decides anew whether it
    // is shown.
    connect(brushRail_, &BrushRail::expansionChanged, this, &OverlayHost::refreshBrushPill);

    brushPill_ = new GlassPanel(this, 10);
    brushPill_->setObjectName("brushPill");
    brushPill_->setColor(theme::sheetFill());
    // Clicks go through the pill to whatever lies under it.
    brushPill_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* pillLayout = new QHBoxLayout(brushPill_);
    pillLayout->setContentsMargins(12, 6, 12, 6);
    brushPillLabel_ = new QLabel(brushPill_);
    brushPillLabel_->setFont(theme::uiFont(13, 700));
    brushPillLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::text().name()));
    pillLayout->addWidget(brushPillLabel_);
    brushPill_->hide();

    // One entry per slot, 0 to 8, made before a panel can be added; a null panel marks an empty
    // slot. The three vectors share the slot as index and must keep the same size.
    panels_.assign(9, nullptr);
    panelTitles_.assign(9, QString());
    panelColors_.assign(9, QColor());

    panelRail_ = new PanelRail(this);
    panelRail_->setObjectName("panelRail");
    struct RailRow {
        const char* icon;
        QColor color;
        QString toolTip;
        QString label;
    };
    // A row's position is its slot number: the first row toggles slot 0, the last slot 5.
    // Inserting a row shifts the slots of those after it, and the loop's bound of 6 has to follow
    // the number of rows.
    const RailRow rows[] = {
        {"groups", theme::emerald(),
         tr("Guide Groups: the groups of guides, shown, hidden, mirrored"), tr("Guide groups")},
        {"layers", theme::blueLight(), tr("Node List: the nodes and their settings"),
         tr("Node List")},
        {"pen", theme::yellow(), tr("Painted maps: make, paint and show them"), tr("Maps")},
        {"wave", theme::red(), tr("Correctives: shot-sculpt layers over the animated groom"),
         tr("Correctives")},
        {"sun", theme::yellow(), tr("Look Settings: lighting, the hair material, the surfaces"),
         tr("Look Settings")},
        {"eye", theme::purple(), tr("Display: density, point budget, strand colors, what is drawn"),
         tr("Display")},
    };
    for (int slot = 0; slot < 6; ++slot) {
        const RailRow& row = rows[slot];
        RoundButton* button = iconButton(row.icon, row.color, 48, 20, row.toolTip);
        button->setObjectName(QStringLiteral("panelButton%1").arg(slot));
        button->setCheckable(true);
        button->setFill(theme::panelFill(), theme::washStrong());
        button->setIconColors(row.color, row.color);
        // `slot` is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(button, &RoundButton::clicked, this, [this, slot] { togglePanel(slot); });
        railButtons_.push_back(button);
        // The rail becomes the button's parent and places it from here on; the host moves the
        // rail, not the button.
        panelRail_->addButton(button, row.label);
    }
    // An action and not a toggle, so it is not checkable. It lands at index 6 of `railButtons_`,
    // after the six whose index equals their slot, and has nothing to do with panel slot 6.
    RoundButton* frame = iconButton("frame", theme::text(), 48, 19,
                                    withShortcut(tr("Frame the groom"), "view.frame"));
    frame->setObjectName("frameButton");
    connect(frame, &RoundButton::clicked, this, &OverlayHost::frameAllRequested);
    railButtons_.push_back(frame);
    panelRail_->addButton(frame, tr("Frame all"));
}

void OverlayHost::buildBottomControls() {
    brushBar_ = new BrushBar(this);
    brushBar_->setObjectName("brushBar");
    brushReadout_ = new ShadowText(this);
    brushReadout_->setObjectName("brushReadout");
    refineReadout_ = new ShadowText(this);
    refineReadout_->setObjectName("refineReadout");

    graphButton_ = new RoundButton(this);
    graphButton_->setObjectName("graphButton");
    graphButton_->setCheckable(true);
    graphButton_->setText(tr("Graph"));
    graphButton_->setIcon(uiIconPath("graph"), 18);
    graphButton_->setIconColors(theme::yellow(), theme::yellow());
    graphButton_->setFill(theme::panelFill(), theme::washStrong());
    graphButton_->setDiameter(44);
    graphButton_->setPadding(18);
    graphButton_->setFontSize(14);
    graphButton_->setToolTip(withShortcut(tr("Graph Editor"), "view.graph"));
    // A checkable button flips its own check mark at the click, while the click itself only asks:
    // `graphShown_` is not touched here.
    connect(graphButton_, &RoundButton::clicked, this, &OverlayHost::graphToggleRequested);

    presetsButton_ = new RoundButton(this);
    presetsButton_->setObjectName("presetsButton");
    presetsButton_->setText(tr("Presets"));
    presetsButton_->setDimText(QStringLiteral("\u25BE"));
    presetsButton_->setFill(theme::panelFill(), theme::washStrong());
    presetsButton_->setDiameter(44);
    presetsButton_->setPadding(18);
    presetsButton_->setFontSize(14);
    presetsButton_->setToolTip(
        tr("Graph presets: a whole look (hair, fur, feathers, motion...), save this graph as one, "
           "or copy and paste the graph as text"));
    connect(presetsButton_, &RoundButton::clicked, this, &OverlayHost::presetsRequested);
    // Hidden from the start, like the close button below and the graph view they go with.
    presetsButton_->hide();

    closeGraphButton_ = iconButton("close", theme::text(), 44, 16,
                                   withShortcut(tr("Close the Graph Editor"), "view.escape"));
    closeGraphButton_->setObjectName("closeGraphButton");
    connect(closeGraphButton_, &RoundButton::clicked, this, &OverlayHost::graphCloseRequested);
    closeGraphButton_->hide();
}

void OverlayHost::setMenu(QMenu* menu) { menu_ = menu; }

// Each call replaces the whole state of both buttons. The icon colour is set together with the
// enabled flag so the two cannot disagree, and an empty tip leaves its button without a tool tip.
void OverlayHost::setUndoRedo(bool canUndo, bool canRedo, const QString& undoTip,
                              const QString& redoTip) {
    undoButton_->setEnabled(canUndo);
    redoButton_->setEnabled(canRedo);
    undoButton_->setIconColors(canUndo ? theme::text() : theme::textMuted(), QColor(Qt::white));
    redoButton_->setIconColors(canRedo ? theme::text() : theme::textMuted(), QColor(Qt::white));
    undoButton_->setToolTip(undoTip);
    redoButton_->setToolTip(redoTip);
}

// The brush rail's flag answers for the host; the panel rail is not asked.
bool OverlayHost::railLabelsPinned() const { return brushRail_->labelsPinned(); }

// In the host's coordinates, as the button is its direct child; a popup placed by it needs
// `mapToGlobal`.
QRect OverlayHost::presetsButtonRect() const { return presetsButton_->geometry(); }

} // namespace velloran::app
