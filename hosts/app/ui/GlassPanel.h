#pragma once

#include <QColor>
#include <QWidget>

namespace velloran::app {

// A rounded translucent panel in the theme's panel fill, painted without the platform style.
class GlassPanel : public QWidget {
    Q_OBJECT

public:
    explicit GlassPanel(QWidget* parent = nullptr, double radius = 24);

    void setColor(const QColor& color);
    void setRadius(double radius);
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor color_;
};

} // namespace velloran::app
