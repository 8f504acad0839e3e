#pragma once

#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace velloran::app {

// The column of panel buttons at the right of the viewport. Collapsed it paints nothing but its
// buttons; expanded (pointer over it, or names pinned) it shows each button's name in a glass
// pill to its left, and a click on a pill's row clicks that row's button.
class PanelRail : public QWidget {
    Q_OBJECT
public:
    explicit PanelRail(QWidget* parent = nullptr);
    ~PanelRail() override;

    // Takes the button as a child, below the ones added before.
    void addButton(QWidget* button, const QString& label);
    // The rail's right edge (exclusive) and top in the parent; it grows to the left.
    void setAnchor(int right, int top);
    void setExpanded(bool expanded, bool animate);
    void setLabelsPinned(bool pinned);
    bool labelsPinned() const { return labelsPinned_; }
    int collapsedWidth() const { return 48; }
    int expandedWidth() const { return 48 + labelWidth_ + 34; }
    // The centre y of button i in the parent; the rail's middle for an index out of range.
    int buttonCenterY(int index) const;
    // The name shown beside button i.
    QString label(int index) const { return entries_.at(static_cast<size_t>(index)).label; }
    // The pill of button i's name in the parent, as the fully expanded rail paints it.
    QRect labelRect(int index) const;
    // The parent's area covered by panels above the rail: a name whose pill meets it is not
    // painted, so no name shows through a panel nor peeks out beside one.
    void setCover(const QRegion& cover);
    // Whether the name of button i is painted: the rail is expanded and no panel covers it.
    bool labelShown(int index) const;
    double progress() const { return progress_; }
    int hovered() const { return hovered_; }
    QVariantAnimation* animation() const { return animation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        QWidget* button = nullptr;
        QString label;
    };

    // The row whose button spans the point's y while x lies on the rail, else -1.
    int indexAt(const QPoint& point) const;
    bool labelCovered(size_t index) const;
    void relayout();

    int hovered_ = -1;
    int pressed_ = -1;
    std::vector<Entry> entries_;
    int anchorRight_ = 0;
    int anchorTop_ = 0;
    int labelWidth_ = 0;
    bool expanded_ = false;
    bool labelsPinned_ = false;
    double progress_ = 0.0;
    QRegion cover_;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace velloran::app
