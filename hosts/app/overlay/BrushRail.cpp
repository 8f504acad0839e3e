/*
 * Builds one button per usable catalogue tool and lays them out as a column whose width follows
 * `progress_`, from 0 (icons only) to 1 (full names). Hovering or pinning goes through
 * `setExpanded`, which either jumps or runs the animation; both ways end in `relayout`, the one
 * place that turns `progress_` into widths. `setMetrics` fixes the vertical positions and must run
 * after the items and the label width exist. Clicks leave as signals, and the checked state is
 * then rewritten from the stored tool.
 */
#include "app/overlay/BrushRail.h"

#include "app/overlay/railFont.h"
#include "app/ui/RoundButton.h"
#include "app/ui/brushColors.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"
#include "brush/brushToolCatalog.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

QString toolIconPath(const std::string& icon) {
    return QStringLiteral(":/velloran/icons/velloran_%1.svg").arg(QString::fromStdString(icon));
}

} // namespace

BrushRail::BrushRail(QWidget* parent) : GlassPanel(parent, 28) {
    const std::vector<BrushToolInfo>& catalogue = brushToolCatalog();
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const BrushToolInfo& tool = catalogue[i];
        // The size before the branches tells whether this tool got a button; a catalogue key that
        // is neither "select" nor a known brush adds none and must not mark the previous item
        // again.
        const size_t before = items_.size();
        if (tool.key == "select") {
            addItem({}, QString::fromStdString(tool.label), toolIconPath("select"), theme::text(),
                    theme::white(),
                    tr("Select guides (S): click or box; Shift toggles, Ctrl deselects"));
        } else if (const theme::BrushListEntry* brush = theme::findBrush(tool.key)) {
            addItem(brush->mode, theme::brushLabel(brush->mode), toolIconPath(brush->icon),
                    theme::brushColor(brush->group), theme::brushKindColor(brush->group),
                    QString::fromStdString(brush->tip));
        }
        // A group ends where the next catalogue entry has another group, so the last entry never
        // gets a divider below it.
        if (items_.size() > before && i + 1 < catalogue.size() &&
            catalogue[i + 1].group != tool.group)
            items_.back().groupEnd = true;
    }
    // The widest name sets the expanded width for the whole rail, so it must be measured in the
    // font the names are meant for.
    const QFontMetrics metrics(railFont());
    for (const Item& item : items_)
        labelWidth_ = std::max(labelWidth_, metrics.horizontalAdvance(item.label));

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(150);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step only stores the progress and lays out again, so a running animation and
    // a direct jump give the same geometry for the same progress.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        relayout();
    });
    // Comes last because it places the items and uses `labelWidth_`. These values equal the member
    // defaults; `laidOut_` is still false, so the first call is not skipped.
    setMetrics(44, 4, 9);
}

BrushRail::~BrushRail() = default;

void BrushRail::addItem(const std::string& mode, const QString& label, const QString& iconPath,
                        const QColor& iconColor, const QColor& checkedFill,
                        const QString& toolTip) {
    auto* button = new RoundButton(this);
    button->setIcon(iconPath, 20);
    QColor checkedIcon;
    // The icon must stand out from the checked fill: the glass theme uses ink on white and white
    // on any other fill, while other themes derive the colour from the fill.
    if (theme::glass())
        checkedIcon = checkedFill == theme::white() ? theme::ink() : QColor(Qt::white);
    else
        checkedIcon = theme::readableText(checkedFill);
    button->setIconColors(iconColor, checkedIcon);
    button->setFill(QColor(0, 0, 0, 0), checkedFill);
    button->setCheckable(true);
    button->setToolTip(toolTip);
    // The handler keeps an index rather than a pointer to the item, since later `push_back` calls
    // may move the items. Items are only appended, so the index keeps its meaning.
    const int index = static_cast<int>(items_.size());
    items_.push_back({button, mode, label, false});
    connect(button, &RoundButton::clicked, this, [this, index] { clickItem(index); });
}

void BrushRail::clickItem(int index) {
    const std::string mode = items_[static_cast<size_t>(index)].mode;
    if (!mode.empty())
        emit brushChosen(mode);
    else
        emit selectChosen();
    // The receivers may have set the new tool already; re-applying the stored one undoes the
    // toggle the click made when nobody did.
    setCurrent(currentMode_, selectActive_);
}

void BrushRail::setCurrent(const std::string& mode, bool selectActive) {
    currentMode_ = mode;
    selectActive_ = selectActive;
    // Stays -1 when no item matches, which `currentButtonRect` answers with a null rectangle.
    currentIndex_ = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const bool checked =
            selectActive ? item.mode.empty() : (!mode.empty() && item.mode == mode);
        item.button->setChecked(checked);
        if (checked)
            currentIndex_ = static_cast<int>(i);
    }
}

void BrushRail::setMetrics(int buttonSize, int gap, int groupGap) {
    if (laidOut_ && buttonSize == buttonSize_ && gap == gap_ && groupGap == groupGap_)
        return;
    buttonSize_ = buttonSize;
    gap_ = gap;
    groupGap_ = groupGap;
    laidOut_ = true;
    // The rail leaves 6 pixels on both sides of a button but is at most 56 wide: a button of 40
    // gives 52, one of 50 gives 56 with 3 pixels on each side.
    railWidth_ = std::min(buttonSize + 12, 56);
    setRadius(railWidth_ * 0.5);
    int y = 8;
    for (const Item& item : items_) {
        item.button->setDiameter(buttonSize);
        item.button->setGeometry((railWidth_ - buttonSize) / 2, y, buttonSize, buttonSize);
        y += buttonSize + gap;
        if (item.groupEnd)
            y += groupGap;
    }
    // The loop adds a gap after every button, so the last one is taken off again before the bottom
    // margin. Two buttons of 44 in one group with gap 4 end at y = 104, and the height is 104 - 4
    // + 8 = 108.
    setFixedHeight(y - gap + 8);
    // The loop above reset the buttons to squares; this widens them again if the rail is open.
    relayout();
}

// Interpolates between the collapsed and expanded width. With a rail of 56 and a widest label of
// 70, the expanded width is 152; at progress 0.5 the rail is 104 wide and a button of 44 becomes
// 104 - 6 - 6 = 92.
void BrushRail::relayout() {
    const int width =
        railWidth_ + static_cast<int>(std::lround((expandedWidth() - railWidth_) * progress_));
    // Signals only a real change of width, so repeated layouts at the same width do not disturb
    // listeners.
    if (width != this->width()) {
        setFixedWidth(width);
        emit expansionChanged();
    }
    const int inset = (railWidth_ - buttonSize_) / 2;
    for (const Item& item : items_) {
        int w = buttonSize_;
        if (progress_ > 0)
            w = std::max(buttonSize_, width - inset - 6);
        // Only the width changes here; x, y and height stay as `setMetrics` set them.
        const QRect geometry = item.button->geometry();
        if (w != geometry.width())
            item.button->setGeometry(geometry.x(), geometry.y(), w, geometry.height());
    }
    for (const Item& item : items_)
        item.button->setTitle(item.label, railWidth_ - inset + 6, progress_);
    update();
}

void BrushRail::setExpanded(bool expanded, bool animate) {
    const double target = expanded ? 1.0 : 0.0;
    // An animated request for the state already aimed at lets a running animation go on. An
    // unanimated one returns only if the target is reached; otherwise it falls through and
    // finishes the move at once.
    if (expanded == expanded_ && (animate || std::abs(progress_ - target) < 1e-6))
        return;
    expanded_ = expanded;
    animation_->stop();
    if (!animate) {
        progress_ = target;
        relayout();
        return;
    }
    // Starts from the present progress, not from 0 or 1, so a pointer that leaves halfway turns
    // the movement round without a jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

void BrushRail::setLabelsPinned(bool pinned) {
    labelsPinned_ = pinned;
    // Unpinning under the pointer keeps the rail open; the next leave event closes it.
    setExpanded(pinned || underMouse(), false);
}

QRect BrushRail::currentButtonRect() const {
    if (currentIndex_ < 0)
        return {};
    const QPoint corner = items_[static_cast<size_t>(currentIndex_)].button->pos();
    // Uses the square button size even when the button is a wide pill, so the size of the result
    // does not depend on the expansion.
    return QRect(pos() + corner, QSize(buttonSize_, buttonSize_));
}

int BrushRail::groupBreakCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [](const Item& item) { return item.groupEnd; }));
}

int BrushRail::dividerY(int index) const {
    // `QRect::bottom` is the last row inside the button, hence the extra 1. A button at y = 8 with
    // height 44 ends at row 51; with gaps of 4 and 9 the divider is at 51 + 4 + 2 + 1 = 58, the
    // middle of the free rows 52 to 64.
    return items_[static_cast<size_t>(index)].button->geometry().bottom() + groupGap_ / 2 +
           gap_ / 2 + 1;
}

bool BrushRail::endsGroup(int index) const { return items_[static_cast<size_t>(index)].groupEnd; }

RoundButton* BrushRail::button(int index) const {
    return items_[static_cast<size_t>(index)].button;
}

void BrushRail::paintEvent(QPaintEvent* event) {
    GlassPanel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::washSoft(), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 0; i < itemCount(); ++i) {
        if (!endsGroup(i))
            continue;
        const int y = dividerY(i);
        // Centred on the collapsed width, so the 24 pixel line stays under the icon column while
        // the rail widens.
        painter.drawLine(railWidth_ / 2 - 12, y, railWidth_ / 2 + 12, y);
    }
}

void BrushRail::enterEvent(QEnterEvent* event) {
    GlassPanel::enterEvent(event);
    setExpanded(true, true);
}

void BrushRail::leaveEvent(QEvent* event) {
    GlassPanel::leaveEvent(event);
    if (!labelsPinned_)
        setExpanded(false, true);
}

} // namespace velloran::app
