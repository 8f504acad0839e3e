/*
 * Draws the backdrop that panels are pictured over and checks the pictures. The backdrop is either
 * plain or covered in writing; the show-through check grabs it in both states with the panel on
 * top and compares the two, while the other check holds a picture against the layout and saves it.
 */
#include "panelScreenshots.h"

#include "../../ui/tests/screenshotChecks.h"
#include "app/ui/themeColors.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

namespace velloran::app::paneltest {

void ViewportStandIn::setWritten(bool written) {
    written_ = written;
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void ViewportStandIn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(52, 56, 64));
    if (!written_)
        return;
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(theme::text());
    const QString row = QStringLiteral("scatter  interpolate  clump  curl  noise  Node List  ");
    // Rows are 22 pixels apart and start at 0, 7 or 14 in turn: y = 16, 38 and 60 give those
    // three, and 82 starts again at 0.
    for (int y = 16; y < height(); y += 22)
        painter.drawText(QPoint((y / 22) % 3 * 7, y), row.repeated(1 + width() / 300));
}

void checkAndSaveScreenshot(const QImage& image, const QWidget* grabbed, const QWidget* shown,
                            const char* name, QPoint origin) {
    expectDrawnWhereLaidOut(image, grabbed, shown, name, origin);
    const QDir folder(QStringLiteral(VELLORAN_PANELS_SCREENSHOTS));
    // Creates the folder with its parents, and also succeeds when it already exists.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name) + ".png")));
}

void expectNothingShowsThrough(ViewportStandIn& host, const QWidget* panel, int radius,
                               const char* name) {
    const QRect area = panel->geometry();
    const QImage bare = host.grab().toImage();
    host.setWritten(true);
    const QImage written = host.grab().toImage();
    // The stand-in alone, without the panel over it.
    QImage uncovered(host.size(), QImage::Format_ARGB32_Premultiplied);
    // Leaving out the DrawChildren flag keeps the panel, a child of the host, out of this picture.
    host.render(&uncovered, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    host.setWritten(false);
    // Guards the next check: if the writing were unreadable even uncovered, finding none of it
    // through the panel would prove nothing.
    EXPECT_GE(contrastInside(uncovered, area), legibleContrast)
        << name << ": the writing reads where no panel covers it";
    EXPECT_LE(shownThrough(written, bare, area, radius), illegibleContrast)
        << name << ": the writing under the panel shows through it";
}

} // namespace velloran::app::paneltest
