#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace velloran::app::paneltest {

// A dark stand-in for the 3D viewport the panels float over.
class ViewportStandIn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(52, 56, 64)); }
};

// Checks that a grabbed panel shows more than a background and writes it as "<name>.png" into
// the screenshot folder, for a person to look at.
void checkAndSaveScreenshot(const QImage& image, const char* name);

} // namespace velloran::app::paneltest
