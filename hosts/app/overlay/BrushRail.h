#pragma once

#include "app/ui/GlassPanel.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QVariantAnimation;

namespace velloran::app {

class RoundButton;

// The strip of round tool buttons at the left of the viewport: the brush catalogue's tools and
// the guide selection, a divider between groups. It widens into named pills while the pointer
// is over it or its names are pinned. A click only asks for a tool; which button is checked
// follows `setCurrent` alone, so the rail shows the tool the owner really uses.
class BrushRail : public GlassPanel {
    Q_OBJECT
public:
    explicit BrushRail(QWidget* parent = nullptr);
    ~BrushRail() override;

    // Checks the selection button when selectActive, else the button of that mode (none for an
    // empty or unknown mode).
    void setCurrent(const std::string& mode, bool selectActive);
    // Sizes and stacks the buttons; the same values again lay nothing out.
    void setMetrics(int buttonSize, int gap, int groupGap);
    void setExpanded(bool expanded, bool animate);
    void setLabelsPinned(bool pinned);
    bool labelsPinned() const { return labelsPinned_; }

    int collapsedWidth() const { return railWidth_; }
    int expandedWidth() const { return railWidth_ + labelWidth_ + 26; }
    // The checked button in the parent's coordinates; null when none is checked.
    QRect currentButtonRect() const;
    int itemCount() const { return static_cast<int>(items_.size()); }
    int groupBreakCount() const;
    // The y of the divider below item i, in rail coordinates (meaningful for group ends).
    int dividerY(int index) const;
    bool endsGroup(int index) const;
    double progress() const { return progress_; }
    QVariantAnimation* animation() const { return animation_; }
    RoundButton* button(int index) const;

signals:
    void brushChosen(const std::string& mode);
    void selectChosen();
    void expansionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Item {
        RoundButton* button = nullptr;
        std::string mode; // empty: the selection tool
        QString label;
        bool groupEnd = false;
    };

    void addItem(const std::string& mode, const QString& label, const QString& iconPath,
                 const QColor& iconColor, const QColor& checkedFill, const QString& toolTip);
    void clickItem(int index);
    void relayout();

    std::vector<Item> items_;
    int buttonSize_ = 44;
    int gap_ = 4;
    int groupGap_ = 9;
    bool laidOut_ = false;
    int railWidth_ = 56;
    int labelWidth_ = 0;
    int currentIndex_ = -1;
    std::string currentMode_;
    bool selectActive_ = false;
    bool expanded_ = false;
    bool labelsPinned_ = false;
    double progress_ = 0.0;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace velloran::app
