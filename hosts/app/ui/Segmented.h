#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace velloran::app {

// A painted strip of segments of which one is current. A press on a segment emits `clicked`
// and, when it was not current, makes it current and emits `changed`; code that sets the items
// or the current segment emits nothing.
class Segmented : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QString label;
        QColor color;     // fill while current, where the theme has no selected fill
        QColor textColor; // text while current, where the theme has no selected text colour
        QString toolTip;  // empty: none
    };

    explicit Segmented(QWidget* parent = nullptr);

    // Keeps `current` within the new items.
    void setItems(std::vector<Item> items);
    // Clamped to the items (0 without items).
    void setCurrent(int index);
    void setBackground(const QColor& color);
    // Every segment equally wide.
    void setStretch(bool stretch);
    void setSegmentHeight(int height);
    // Inset of the segments from the strip's edges.
    void setPadding(int padding);
    // Space on each side of a label in a strip that is not stretched.
    void setSegmentPadding(int padding);
    void setFontSize(int pixelSize);

    int current() const { return current_; }
    // The segments' rectangles in order, 2 px apart, measured afresh on every call.
    std::vector<QRect> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed(int index);
    void clicked(int index);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The first segment that contains the point, else -1.
    int segmentAt(const QPoint& point) const;
    int clampedIndex(int index) const;

    std::vector<Item> items_;
    int current_ = 0;
    QColor background_;
    int segmentHeight_ = 40;
    int padding_ = 4;
    int segmentPadding_ = 20;
    int fontSize_ = 14;
    bool stretch_ = false;
};

} // namespace velloran::app
