// A prop's maps read through the program's decoder: one it refuses (a damaged JPEG, a PGM whose
// maximum sample value is 0) shows the decoder's message on the shown window's status line.
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "propObjFixtures.h"
#include "windowFixtures.h"

#include "../../tools/tests/imageFileFixtures.h"
#include "../../ui/tests/qtPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

using toolstest::decoderMessage;

class ScenePropsMapsShownGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window.views().viewport->renderer().setLookdev(false);
        window.resize(900, 640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString file(const char* name) const { return QDir(folder.path()).filePath(name); }
    void writeBytes(const char* name, const QByteArray& bytes) const {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // head.obj, whose material library gives it the albedo map `map` of the folder.
    QString propWithAlbedoMap(const char* map) const {
        windowtest::writeTextFile(file("head.mtl").toStdString(),
                                  std::string("newmtl skin\nKd 1 1 1\nmap_Kd ") + map + "\n");
        windowtest::writeTextFile(file("head.obj").toStdString(),
                                  "mtllib head.mtl\nusemtl skin\n" +
                                      windowtest::sphereObj("head", {0, 1, 0}, 1.0f, 8, 16));
        return file("head.obj");
    }
    // The status line as the window shows it.
    QString status() const {
        const auto* label = window.views().overlay->findChild<QLabel*>("statusLabel");
        return label && label->isVisibleTo(&window) ? label->text() : QString();
    }

    QTemporaryDir folder;
    MainWindow window;
};

TEST_F(ScenePropsMapsShownGl, AnAlbedoMapTheDecoderRefusesIsShownWithItsMessage) {
    const QByteArray jpegHeader("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01"
                                "\x00\x00",
                                20);
    writeBytes("damaged.jpg", jpegHeader + QByteArray(64, '\x5a'));
    writeBytes("flat.pgm", QByteArray("P5\n2 2\n0\n") + QByteArray(4, '\0'));
    const QString triangles = QString::number(windowtest::sphereObjTriangles(8, 16));
    for (const char* map : {"damaged.jpg", "flat.pgm"}) {
        SCOPED_TRACE(map);
        const QString prop = propWithAlbedoMap(map);
        ASSERT_TRUE(window.parts().props.addProp(prop, QString(), 0))
            << window.lastMessage().toStdString();
        EXPECT_EQ(status(),
                  "Loaded the prop " + prop + " (" + triangles +
                      " triangles), but not its albedo map: " + decoderMessage(file(map)) +
                      ". Pick another map in Look Settings > Surfaces.");
        // The path stays, so the file, once mended, shows.
        EXPECT_EQ(window.shown().surfaces.back()->material.albedoMap, file(map).toStdString());
    }

    // A map the decoder reads adds the prop without a word on the status line.
    ASSERT_TRUE(QImage(QSize(4, 4), QImage::Format_RGB32).save(file("skin.png")));
    const QString readable = propWithAlbedoMap("skin.png");
    const QString before = status();
    ASSERT_TRUE(window.parts().props.addProp(readable, QString(), 0));
    EXPECT_EQ(window.lastMessage(),
              "Loaded the prop " + readable + " (" + triangles + " triangles)");
    EXPECT_EQ(status(), before);

    // Set by name, a map the decoder refuses is refused with its message.
    const QString setting = "albedoMap=" + file("flat.pgm");
    EXPECT_FALSE(window.parts().props.setPropSetting(setting));
    EXPECT_EQ(status(), "Cannot set " + setting +
                            " on head: its albedo map: " + decoderMessage(file("flat.pgm")));
    EXPECT_EQ(window.shown().surfaces.back()->material.albedoMap, file("skin.png").toStdString());
    EXPECT_TRUE(window.parts().props.setPropSetting("roughness=0.3"))
        << window.lastMessage().toStdString();

    // Picked in Look Settings > Surfaces, the same map says why it does not show.
    SurfaceMaterial picked = window.shown().surfaces.back()->material;
    picked.albedoMap = file("flat.pgm").toStdString();
    emit window.views().lookPanel->surfaceChanged(int(window.shown().surfaces.size()), picked);
    EXPECT_EQ(status(), "Cannot read the albedo map: " + decoderMessage(file("flat.pgm")));
}

} // namespace
} // namespace velloran::app
