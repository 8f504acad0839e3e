#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace velloran::app::paneltest {

// A dark stand-in for the 3D viewport the panels float over. Written on, it shows rows of
// bright text, as the graph's node names or a rail's labels lie under a panel.
class ViewportStandIn : public QWidget {
public:
    void setWritten(bool written);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool written_ = false;
};

// Checks that the picture shows every control of `shown` where its layout puts it (a picture
// of `grabbed` taken at `origin` of it) and writes it as "<name>.png" into the screenshot
// folder, for a person to look at.
void checkAndSaveScreenshot(const QImage& image, const QWidget* grabbed, const QWidget* shown,
                            const char* name, QPoint origin = QPoint());

// Expects the stand-in written on under `panel`, its child, to show nowhere through the panel's
// rounded shape of `radius`, while the writing reads clearly where nothing covers it.
void expectNothingShowsThrough(ViewportStandIn& host, const QWidget* panel, int radius,
                               const char* name);

} // namespace velloran::app::paneltest
