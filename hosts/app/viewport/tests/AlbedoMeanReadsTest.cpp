// Albedo map colours read aside, once per map file as it stands.
#include "app/viewport/AlbedoMeanReads.h"

#include "app/viewport/albedoMapMean.h"
#include "testing/TestFolder.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

void writeMap(const std::string& path, QColor color, int size) {
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

TEST(ConcurrentAlbedoMeanReads, AMapIsReadAsideAndAgainOnceRewritten) {
    const std::string path = (test::testFolder() / "map.png").string();
    writeMap(path, QColor(200, 30, 30), 8);
    AlbedoMeanReads reads;
    reads.request(path, 0.5f);
    reads.wait();
    EXPECT_FALSE(reads.running());
    const AlbedoMeanReads::Mean red = reads.request(path, 0.5f);
    ASSERT_TRUE(red.ended) << "an ended read answers at once";
    ASSERT_TRUE(red.mean.has_value());
    EXPECT_EQ(*red.mean, *albedoMapMean(path, 0.5f));

    // Rewritten at another size (the key holds the file's size and time), it is read anew.
    writeMap(path, QColor(10, 10, 220), 16);
    reads.request(path, 0.5f);
    reads.wait();
    const AlbedoMeanReads::Mean blue = reads.request(path, 0.5f);
    ASSERT_TRUE(blue.ended);
    ASSERT_TRUE(blue.mean.has_value());
    EXPECT_GT(blue.mean->z, blue.mean->x);

    const std::string missing = (test::testFolder() / "missing.png").string();
    reads.request(missing, 0.5f);
    reads.wait();
    const AlbedoMeanReads::Mean none = reads.request(missing, 0.5f);
    EXPECT_TRUE(none.ended);
    EXPECT_FALSE(none.mean.has_value());
}

} // namespace
} // namespace velloran::app
