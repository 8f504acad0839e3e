#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace velloran::app {

// A painted pill or circle button: a tinted (or untinted) icon, the button text as its label, a
// dimmed secondary text, a ring while checked and, on rail buttons, a title faded in to the
// right of the circle. Each colour comes in a pair: unchecked, checked.
class RoundButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoundButton(QWidget* parent = nullptr);

    // A resource path such as ":/velloran/icons/ui_close.svg" (empty: no icon), and its edge.
    void setIcon(const QString& path, int size);
    void setIconColors(const QColor& normal, const QColor& checked);
    void setFill(const QColor& normal, const QColor& checked);
    void setTextColors(const QColor& normal, const QColor& checked);
    // The height, and the width of a button without text.
    void setDiameter(int diameter);
    void setDimText(const QString& text);
    // A title painted from x on, at the opacity; 0 hides it.
    void setTitle(const QString& text, int x, double opacity);
    // Draws the icon in its own colours.
    void setIconUntinted(bool untinted);
    // Negative: half the height, a pill or circle.
    void setRadius(double radius);
    // Drawn while checked when the width is above 0.
    void setCheckedRing(const QColor& color, double width);
    void setPadding(int padding);
    void setFontSize(int pixelSize);
    void setFontWeight(int weight);

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString iconPath_;
    int iconSize_ = 20;
    QColor iconColor_;
    QColor iconColorChecked_;
    QColor fill_;
    QColor fillChecked_;
    QColor textColor_;
    QColor textColorChecked_;
    int diameter_ = 44;
    int padding_ = 20;
    int fontWeight_ = 700;
    int fontSize_ = 15;
    QString dimText_;
    bool iconUntinted_ = false;
    bool hovered_ = false;
    double radius_ = -1;
    QColor ringColor_;
    double ringWidth_ = 0;
    QString title_;
    int titleX_ = 0;
    double titleOpacity_ = 0;
};

} // namespace velloran::app
