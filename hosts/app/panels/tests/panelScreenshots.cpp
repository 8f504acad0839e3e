#include "panelScreenshots.h"

#include <QDir>

#include <gtest/gtest.h>

#include <set>

namespace velloran::app::paneltest {

void checkAndSaveScreenshot(const QImage& image, const char* name) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 40u) << name << ": more than a background";
    const QDir folder(QStringLiteral(VELLORAN_PANELS_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name) + ".png")));
}

} // namespace velloran::app::paneltest
