/*
 * Builds the fixed widgets of the node panel once, decides when the parameter rows may be
 * replaced, and works out the panel's heights. A rebuild request goes from scheduleRebuild through
 * a zero timer to runScheduledRebuild, which calls rebuildRows, drops the request during a
 * gesture, or marks it due for rebuildIfDue to queue again. setDocument and setNode skip that
 * queue, so they end a running drag or live edit first.
 */
#include "app/panels/ParamPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/messageWrapWidth.h"
#include "app/ui/RoundButton.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velloran::app {

namespace {

// The label's height at the wrap width while it shows a text, else 0.
int messageHeight(const QLabel* label, int wrapWidth) {
    // isHidden is true only for a label hidden itself, so a label still counts while the panel
    // around it has not been shown yet.
    return !label->isHidden() && !label->text().isEmpty() ? label->heightForWidth(wrapWidth) : 0;
}

} // namespace

ParamPanel::ParamPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    title_ = new QLabel(tr("No node"), this);
    title_->setObjectName(QStringLiteral("nodeTitle"));
    title_->setStyleSheet(QStringLiteral("font-weight: bold"));
    title_->hide();
    header->addWidget(title_, 1);
    upgradeButton_ = new RoundButton(this);
    upgradeButton_->setObjectName(QStringLiteral("upgradeNode"));
    upgradeButton_->setText(tr("Upgrade"));
    upgradeButton_->setDiameter(22);
    upgradeButton_->setRadius(8);
    upgradeButton_->setPadding(10);
    upgradeButton_->setFontSize(11);
    upgradeButton_->setFontWeight(700);
    const QColor accent = theme::accent(theme::yellow());
    const QColor accentText = theme::accentText(theme::ink());
    upgradeButton_->setFill(accent, accent);
    upgradeButton_->setTextColors(accentText, accentText);
    upgradeButton_->hide();
    header->addWidget(upgradeButton_);
    presetsButton_ = new RoundButton(this);
    presetsButton_->setObjectName(QStringLiteral("simulatePresets"));
    presetsButton_->setText(tr("Presets"));
    presetsButton_->setDiameter(22);
    presetsButton_->setRadius(8);
    presetsButton_->setPadding(10);
    presetsButton_->setFontSize(11);
    presetsButton_->setToolTip(
        tr("Set this node's motion settings to a preset (bend, twist, damping, drag, root "
           "stiffness and its profile, inertia, iterations); gravity, wind, collisions and water "
           "stay as they are"));
    presetsButton_->hide();
    header->addWidget(presetsButton_);
    layout->addLayout(header);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("nodeError"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLabel_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                                   .arg(theme::errorColor().name(QColor::HexRgb)));
    errorLabel_->hide();
    layout->addWidget(errorLabel_);

    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("nodeDescription"));
    description_->setWordWrap(true);
    description_->setStyleSheet(detail::colorStyle(theme::textMuted()));
    description_->hide();
    layout->addWidget(description_);

    noteLabel_ = new QLabel(this);
    noteLabel_->setObjectName(QStringLiteral("nodeNote"));
    noteLabel_->setWordWrap(true);
    noteLabel_->setStyleSheet(detail::colorStyle(theme::graphNote()));
    noteLabel_->hide();
    layout->addWidget(noteLabel_);

    bypassBox_ = new QCheckBox(tr("Bypass"), this);
    bypassBox_->setObjectName(QStringLiteral("nodeBypass"));
    bypassBox_->setEnabled(false);
    bypassBox_->hide();
    layout->addWidget(bypassBox_);

    evaluationBox_ = new QComboBox(this);
    evaluationBox_->setObjectName(QStringLiteral("nodeEvaluation"));
    // The second argument is item data, which stays the same whatever language the visible text is
    // translated to.
    evaluationBox_->addItem(tr("Evaluate: Always"), QStringLiteral("always"));
    evaluationBox_->addItem(tr("Evaluate: Viewport Only"), QStringLiteral("viewportOnly"));
    evaluationBox_->addItem(tr("Evaluate: Render Only"), QStringLiteral("renderOnly"));
    evaluationBox_->setToolTip(
        tr("Viewport Only: exports and renders skip the node (a fast stand-in). Render Only: the "
           "viewport skips it (a heavy node kept for the final strands)."));
    evaluationBox_->hide();
    layout->addWidget(evaluationBox_);

    placeholder_ = new QLabel(tr("No node selected: click one in the list or the graph"), this);
    placeholder_->setObjectName(QStringLiteral("nodePlaceholder"));
    placeholder_->setWordWrap(true);
    placeholder_->setStyleSheet(detail::colorStyle(theme::textMuted()));
    layout->addWidget(placeholder_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("paramScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("paramRows"));
    // Ignored lets the scroll area give the rows its own width even when their hint is wider; with
    // the horizontal bar off, anything beyond that width could not be reached.
    content_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rowsLayout_ = new QVBoxLayout(content_);
    rowsLayout_->setContentsMargins(0, 0, 8, 0);
    rowsLayout_->setSpacing(8);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_, 1);

    // Connected last: the first addItem moves the combo box from index -1 to 0, which would
    // otherwise call evaluationChosen during construction.
    connect(upgradeButton_, &RoundButton::clicked, this, &ParamPanel::upgradeClicked);
    connect(presetsButton_, &RoundButton::clicked, this, &ParamPanel::presetsClicked);
    connect(bypassBox_, &QCheckBox::toggled, this, &ParamPanel::bypassToggled);
    connect(evaluationBox_, &QComboBox::currentIndexChanged, this, &ParamPanel::evaluationChosen);
}

// The same pointer is not a shortcut: the node is cleared either way, so a caller that wants one
// shown calls setNode afterwards.
void ParamPanel::setDocument(GroomDocument* document) {
    // The replaced document may be gone already: its gesture records nothing.
    endGesture(false);
    document_ = document;
    node_.clear();
    rebuildRows();
}

// The in-place path needs the same node, at least one row, a description from the document and an
// unchanged rowsKey; it leaves a running gesture alone. A node without rows therefore goes through
// rebuildRows each time.
void ParamPanel::setNode(const std::string& node) {
    if (node == node_ && document_ && !node_.empty() && !rows_.empty()) {
        if (const std::shared_ptr<const nlohmann::json> description = document_->nodeSpec(node_);
            description && rowsKey(*description) == rowsKey_) {
            showHeader(*description);
            refreshValues(*description);
            return;
        }
    }
    // Must come before node_ changes: finishGesture is handed just the parameter name, so node_
    // still has to name the node that was being edited.
    endGesture(true);
    node_ = node;
    rebuildRows();
}

void ParamPanel::endGesture(bool record) {
    if (!dragActive_ && !liveEditActive_)
        return;
    // Both flags drop before finishGesture runs, so a call back into endGesture returns at once
    // and scheduleRebuild no longer refuses because of this gesture.
    const bool dragged = std::exchange(dragActive_, false);
    liveEditActive_ = false;
    if (record && document_ && !node_.empty())
        finishGesture(gestureParam_);
    // Cleared on the unrecorded path too, so a refusal does not carry over into the next gesture.
    gestureRefused_ = false;
    // A live edit that was no drag ends without this signal, matching the drag-only meaning of
    // dragging.
    if (dragged)
        emit dragging(false);
}

void ParamPanel::scheduleRebuild() {
    if (!document_ || node_.empty() || liveEditActive_ || dragActive_ || rebuildPending_)
        return;
    rebuildPending_ = true;
    // The zero timer fires from the event loop, and with the panel as its context it is dropped if
    // the panel is destroyed first.
    QTimer::singleShot(0, this, &ParamPanel::runScheduledRebuild);
}

void ParamPanel::runScheduledRebuild() {
    // Cleared before the early returns; left set, it would make scheduleRebuild refuse each later
    // request.
    rebuildPending_ = false;
    if (liveEditActive_ || dragActive_)
        return;
    // A menu's nested event loop runs this under the handler that opened the menu, which may
    // belong to a row the rebuild would delete.
    // The rows read the groom's notes from its session, which a command may hold.
    if (menusRunning_ > 0 || (document_ && document_->sessionLent())) {
        // Remembered rather than queued again, since a zero timer would keep firing for as long as
        // the menu is open or the session is lent.
        rebuildDue_ = true;
        return;
    }
    rebuildRows();
}

// While a menu is open the test stops before the exchange, so the due mark survives. Once taken,
// the request passes scheduleRebuild's checks again, and a session still lent simply marks it due
// once more.
void ParamPanel::rebuildIfDue() {
    if (menusRunning_ > 0 || !std::exchange(rebuildDue_, false))
        return;
    scheduleRebuild();
}

QAction* ParamPanel::runMenu(QMenu& menu, const QPoint& globalPosition) {
    // A count, not a flag: with two menus nested, closing the inner one leaves 1 and rebuildIfDue
    // does nothing; closing the outer one reaches 0 and queues the rebuild.
    ++menusRunning_;
    QAction* chosen = menu.exec(globalPosition);
    --menusRunning_;
    rebuildIfDue();
    // Null when the menu was dismissed. The rebuild is only queued at this point, so the caller's
    // row still exists when it acts on the choice.
    return chosen;
}

// The pointer leads into rows_, so it must not be kept across a rebuild.
const ParamPanel::Row* ParamPanel::findRow(const std::string& name) const {
    for (const Row& row : rows_)
        if (row.name == name)
            return &row;
    return nullptr;
}

ParamPanel::Row* ParamPanel::rowNamed(const std::string& name) {
    for (Row& row : rows_)
        if (row.name == name)
            return &row;
    return nullptr;
}

// The minimum keeps the layout from squeezing wrapped text; a hidden or empty label gets 0 and
// reserves nothing.
void ParamPanel::fitMessageHeights() {
    const int wrap = messageWrapWidth(width());
    for (QLabel* label : {description_, noteLabel_, errorLabel_})
        label->setMinimumHeight(messageHeight(label, wrap));
}

QSize ParamPanel::sizeHint() const {
    const int wrap = messageWrapWidth(width());
    // 12 is the layout's top and bottom margins, and each 6 added below is its spacing. With a
    // placeholder 16 high and rows 100 high, the hint is 12 + 22 + 106 = 140.
    int height = 12;
    for (const QWidget* widget :
         std::initializer_list<const QWidget*>{title_, bypassBox_, evaluationBox_, placeholder_})
        if (widget->isVisibleTo(this))
            height += widget->sizeHint().height() + 6;
    for (const QLabel* label : {errorLabel_, description_, noteLabel_})
        if (label->isVisibleTo(this) && !label->text().isEmpty())
            height += label->heightForWidth(wrap) + 6;
    // Asks the rows themselves, because a scroll area caps its own size hint.
    if (scroll_->isVisibleTo(this))
        height += content_->sizeHint().height() + 6;
    return QSize(300, height);
}

QSize ParamPanel::minimumSizeHint() const { return QSize(200, 120); }

// The word-wrapped labels would make the layout report height-for-width; false keeps a parent
// layout from sizing the panel that way, and fitMessageHeights handles the wrapping instead.
bool ParamPanel::hasHeightForWidth() const { return false; }

void ParamPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // width() is already the new width here. The heights set depend on width alone, so the
    // relayout they cause does not feed back into them.
    fitMessageHeights();
}

} // namespace velloran::app
