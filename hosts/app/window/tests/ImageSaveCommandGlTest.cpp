// Saving the view as an image: its size in device pixels, the frames per mode drawn while the
// window answers, between them and while each is drawn, Escape, a failed write over an old
// picture, and a dressed head (a prop and an eye under the fixture groom) as a person sees it.
#include "../../../../core/strands/tests/fullDisk.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "propObjFixtures.h"
#include "windowFixtures.h"

#include "../../ui/tests/qtPrinters.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace velloran::app {

// Failures name the outcome.
void PrintTo(ImageSaveRun::Outcome outcome, std::ostream* out) {
    *out << QMetaEnum::fromType<ImageSaveRun::Outcome>().valueToKey(int(outcome));
}

namespace {

// The fixture groom in a shown window whose viewport has the size, on the plain path: software
// GL redraws the shown look-dev view without end in the Look mode.
void showAtViewSize(MainWindow& window, QSize view) {
    // Set before the window is shown, so that the look-dev view never gets to draw on the screen.
    window.parts().viewSettings.setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    window.views().viewport->setFixedSize(view);
    // Leaves room around the fixed viewport for the rest of the window: a 160x120 view gives a
    // window of 760x420.
    window.resize(view + QSize(600, 300));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the layout settle before the size is checked, since the sizes of the saved images are
    // worked out from it.
    QTest::qWait(50);
    ASSERT_EQ(window.views().viewport->size(), view);
}

// Save Image as the window runs it: started, then its turns until it ends; its outcome, or none
// when it did not start (or did not end within two minutes, a hang).
std::optional<ImageSaveRun::Outcome> savedImage(MainWindow& window, const QString& path) {
    if (!window.parts().imageSave.save(path))
        return std::nullopt;
    // save() returns with the run begun but not ended, so a spy made here, before any events are
    // handled, cannot miss the finish.
    QSignalSpy ended(window.parts().imageSave.run(), &ImageSaveRun::finished);
    if (!ended.wait(120000))
        return std::nullopt;
    // Read from the spy's copy of the signal's argument, because run() is null again once the save
    // has ended.
    return ended.at(0).at(0).value<ImageSaveRun::Outcome>();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // The marker makes an unreadable file fail a comparison with the expected bytes, and keeps it
    // apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file closes as the helper returns, so the bytes are written out before the caller starts
    // its save.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(MainWindowSaveImageGl, AHiddenViewSavesTheFallbackSizeAndAnUnwritableSuffixLeavesNoFile) {
    const QTemporaryDir folder;
    {
        // Never shown, so there is no view size to go by and the image takes 1280x720.
        MainWindow hidden;
        hidden.parts().viewSettings.setLookdev(false);
        hidden.setDocument(windowtest::fixtureGroom());
        const QString path = QDir(folder.path()).filePath("hidden.png");
        ASSERT_EQ(savedImage(hidden, path), ImageSaveRun::Outcome::written)
            << hidden.lastMessage().toStdString();
        EXPECT_EQ(hidden.lastMessage(), QStringLiteral("Saved the image hidden.png (1280x720)"));
        EXPECT_EQ(QImage(path).size(), QSize(1280, 720));
    }
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    // One path has a suffix no image is written for, the other a folder that does not exist. Both
    // are refused by save() itself, before a run begins.
    for (const QString& bad :
         {QDir(folder.path()).filePath("out.xyz"), QDir(folder.path()).filePath("no/out.png")}) {
        EXPECT_FALSE(window.parts().imageSave.save(bad));
        // A refusal names the whole path, while the message of a good save above names only the
        // file and its size.
        EXPECT_EQ(window.lastMessage(), QStringLiteral("Cannot write the image %1").arg(bad));
        EXPECT_FALSE(QFileInfo::exists(bad)) << bad.toStdString();
    }
}

TEST(MainWindowSaveImageGl, TheLookModeAccumulatesThirtyTwoFramesTheOthersOne) {
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    const struct {
        const char* mode;
        int frames;
    } cases[] = {{"look", 32}, {"groom", 1}, {"cards", 1}, {"export", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(window.showMode(c.mode)) << window.lastMessage().toStdString();
        const QString path = QDir(folder.path()).filePath(QStringLiteral("%1.jpg").arg(c.mode));
        ASSERT_EQ(savedImage(window, path), ImageSaveRun::Outcome::written)
            << window.lastMessage().toStdString();
        // The reading counts the frames of the latest save and not a running total: after the 32
        // of the look mode, the groom mode must read 1.
        EXPECT_EQ(window.refreshReadings().offscreenFrames, c.frames) << c.mode;
        const qreal ratio = window.views().viewport->devicePixelRatioF();
        // The file is in device pixels: at a ratio of 1.5 a 160x120 view would give 240x180. JPEG
        // will do here, as only the size is compared.
        EXPECT_EQ(QImage(path).size(), QSize(qRound(160 * ratio), qRound(120 * ratio))) << c.mode;
    }
}

TEST(MainWindowSaveImageGl, TheLookModesFramesLeaveTheWindowAnsweringAndMakeThePictureOfOneGo) {
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    ASSERT_TRUE(window.showMode("look"));
    const qreal ratio = window.views().viewport->devicePixelRatioF();
    // The reference picture, drawn in a single blocking call with the size and frame count the
    // save is going to use, so the two can be compared pixel by pixel.
    const QImage oneGo =
        window.parts().offscreen.render(QSize(qRound(160 * ratio), qRound(120 * ratio)), 32,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_FALSE(oneGo.isNull());

    // PNG, because the comparison at the end needs the pixels back without loss.
    const QString path = QDir(folder.path()).filePath("look.png");
    // The menu command asks for a path only in an interactive run; a scripted one gets a refusal
    // instead.
    window.setInteractive(true);
    // Answers in place of the file dialog, which would otherwise wait for a person.
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        return path;
    };
    QStringList events;
    // Must return with the run only begun. The connections below are made before any events are
    // handled, so they see the first frame too.
    window.findChild<QAction*>(QStringLiteral("saveImage"))->trigger();
    ImageSaveRun* run = window.parts().imageSave.run();
    ASSERT_NE(run, nullptr) << window.lastMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path)) << "the menu command returned before the frames";
    EXPECT_TRUE(window.lender().command().busy());
    QObject::connect(run, &ImageSaveRun::frameDrawn, &window, [&](int done, int total) {
        events.push_back(
            QStringLiteral("frame %1 of %2").arg(QString::number(done), QString::number(total)));
        // A queued call runs only when the event loop gets its turn, so its place in the list
        // shows when the window could answer.
        if (done == 1)
            QMetaObject::invokeMethod(
                &window, [&] { events.push_back(QStringLiteral("answered")); },
                Qt::QueuedConnection);
    });
    // Posted as the second frame is handed over: it runs before that frame lands.
    QObject::connect(run, &ImageSaveRun::frameBegun, &window, [&](int frame) {
        if (frame == 2)
            QMetaObject::invokeMethod(
                &window, [&] { events.push_back(QStringLiteral("answered during frame 2")); },
                Qt::QueuedConnection);
    });
    QSignalSpy ended(run, &ImageSaveRun::finished);
    QObject::connect(run, &ImageSaveRun::finished, &window,
                     [&] { events.push_back(QStringLiteral("finished")); });
    ASSERT_TRUE(ended.wait(120000));
    EXPECT_EQ(ended.at(0).at(0).value<ImageSaveRun::Outcome>(), ImageSaveRun::Outcome::written);

    ASSERT_EQ(events.size(), 34) << events.join(", ").toStdString();
    EXPECT_EQ(events.front(), "frame 1 of 32");
    EXPECT_EQ(events.back(), "finished");
    const qsizetype answered = events.indexOf("answered");
    // indexOf() gives -1 for an entry that is missing, so this fails for a call that never ran as
    // well as for one that ran before the first frame.
    EXPECT_GT(answered, 0) << events.join(", ").toStdString();
    EXPECT_LT(answered, events.indexOf("frame 31 of 32")) << "the window answered between frames";
    const qsizetype during = events.indexOf("answered during frame 2");
    // The first frame stands at index 0, so a missing entry, at -1, fails here too.
    EXPECT_GT(during, events.indexOf("frame 1 of 32")) << events.join(", ").toStdString();
    EXPECT_LT(during, events.indexOf("frame 2 of 32"))
        << "the window answered while a frame was drawn";
    EXPECT_FALSE(window.lender().command().busy());
    // The run is let go when it ends, and later code must not keep the pointer taken above.
    EXPECT_EQ(window.parts().imageSave.run(), nullptr);
    EXPECT_EQ(window.refreshReadings().offscreenFrames, 32);
    const QImage saved(path);
    // Images of different pixel formats never compare equal, and a loaded PNG may have another one
    // than the render; converting leaves only the pixels to decide.
    EXPECT_EQ(saved.convertToFormat(oneGo.format()), oneGo) << "the same picture as in one go";
}

// A click the save keeps away says why, and the frames' progress leaves that on show.
TEST(MainWindowSaveImageGl, AClickDuringTheFramesIsRefusedInWordsThatStay) {
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    ASSERT_TRUE(window.showMode("look"));
    window.setInteractive(true);
    const QString path = QDir(folder.path()).filePath("look.png");
    ASSERT_TRUE(window.parts().imageSave.save(path));
    ImageSaveRun* run = window.parts().imageSave.run();
    ASSERT_NE(run, nullptr);
    const auto* status = window.findChild<QLabel*>(QStringLiteral("statusLabel"));
    ASSERT_NE(status, nullptr);
    QString shownAfter;
    // The click comes as frame 2 begins and the label is read as frame 4 begins. Frames 2 and 3
    // land in between, so their progress had two chances to overwrite the refusal.
    QObject::connect(run, &ImageSaveRun::frameBegun, &window, [&](int frame) {
        if (frame == 2)
            QTest::mouseClick(window.views().viewport, Qt::LeftButton);
        else if (frame == 4)
            shownAfter = status->text();
    });
    QSignalSpy ended(run, &ImageSaveRun::finished);
    ASSERT_TRUE(ended.wait(120000));
    EXPECT_EQ(shownAfter,
              "Wait for the image save to finish (or Cancel it) before using the window");
}

TEST(MainWindowSaveImageGl, EscapeOrACloseStopsTheFramesAndLeavesTheOldPicture) {
    const struct {
        const char* name;
        bool close;
    } cases[] = {{"Escape", false}, {"a close", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir folder;
        MainWindow window;
        showAtViewSize(window, QSize(160, 120));
        ASSERT_TRUE(window.showMode("look"));
        const QString path = QDir(folder.path()).filePath("old.png");
        // Not a real image, which does not matter: only its bytes are compared afterwards.
        writeBytes(path, "the previous picture");
        ASSERT_TRUE(window.parts().imageSave.save(path)) << window.lastMessage().toStdString();
        ImageSaveRun* run = window.parts().imageSave.run();
        // The slot takes just the first of the signal's two arguments. Acting on the third of 32
        // frames puts the stop well inside the run.
        QObject::connect(run, &ImageSaveRun::frameDrawn, &window, [&](int done) {
            if (done != 3)
                return;
            if (c.close)
                window.close();
            else
                QTest::keyClick(window.views().viewport, Qt::Key_Escape);
        });
        QSignalSpy ended(run, &ImageSaveRun::finished);
        ASSERT_TRUE(ended.wait(120000));
        // A stop still ends with finished(), under an outcome of its own, so whoever waits for the
        // end is told in either case.
        EXPECT_EQ(ended.at(0).at(0).value<ImageSaveRun::Outcome>(), ImageSaveRun::Outcome::stopped);
        EXPECT_EQ(window.refreshReadings().offscreenFrames, 3) << "no frame after the stop";
        EXPECT_EQ(window.lastMessage(),
                  QStringLiteral("Save Image stopped: old.png was not written"));
        EXPECT_EQ(fileBytes(path), "the previous picture");
        EXPECT_FALSE(window.lender().command().busy());
        // After a close the window goes away only once the run has stopped, so this waits up to
        // ten seconds for it; Escape ends the save alone and leaves the window open.
        if (c.close)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000))
                << "the close waited for the stop";
        else
            EXPECT_TRUE(window.isVisible());
    }
}

TEST(MainWindowSaveImageGl, AFailedWriteOverAnOldPictureKeepsItWhole) {
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    const QString path = QDir(folder.path()).filePath("old.png");
    const QByteArray previous = "the previous picture";
    writeBytes(path, previous);
    std::optional<ImageSaveRun::Outcome> outcome;
    {
        // Lives only as long as the save, so the disk is back to normal when the old picture is
        // read.
        const testkit::FullDisk full;
        outcome = savedImage(window, path);
    }
    // Here the save did start, unlike with a bad path: the failure comes at the writing and is
    // told by the outcome, not by save() returning false.
    EXPECT_EQ(outcome, ImageSaveRun::Outcome::notWritten);
    EXPECT_EQ(window.lastMessage(), QStringLiteral("Cannot write the image %1").arg(path));
    EXPECT_EQ(fileBytes(path), previous);
    // The folder must hold the old picture alone, so a half-written file under any other name
    // fails this.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.png"})
        << "no temporary is left";
    EXPECT_FALSE(window.lender().command().busy());
}

TEST(MainWindowSaveImageFromEnvironment, ADevicePixelRatioOfOneAndAHalfSavesDevicePixels) {
    // Qt reads this variable as the application starts, so the test cannot set it for itself and
    // has to be launched with it.
    ASSERT_EQ(qEnvironmentVariable("QT_SCALE_FACTOR"), "1.5") << "runs as its own test entry";
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(800, 600));
    ASSERT_DOUBLE_EQ(window.views().viewport->devicePixelRatioF(), 1.5);
    const QString path = QDir(folder.path()).filePath("out.png");
    ASSERT_EQ(savedImage(window, path), ImageSaveRun::Outcome::written)
        << window.lastMessage().toStdString();
    EXPECT_EQ(window.lastMessage(), QStringLiteral("Saved the image out.png (1200x900)"));
    // 800 x 1.5 = 1200 and 600 x 1.5 = 900.
    EXPECT_EQ(QImage(path).size(), QSize(1200, 900));
}

// Mean brightness of the pixels of a square around the point.
double brightnessAround(const QImage& image, QPoint centre, int half) {
    double sum = 0.0;
    int count = 0;
    // Both ends are included, so a half of 3 covers 7x7 = 49 pixels. Those outside the image count
    // neither in the sum nor in the number, and a square at the edge averages what is left of it.
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
        for (int x = centre.x() - half; x <= centre.x() + half; ++x)
            if (image.rect().contains(x, y)) {
                // valueF() is the HSV value, the largest of red, green and blue, from 0 to 1.
                sum += image.pixelColor(x, y).valueF();
                ++count;
            }
    // A square wholly outside the image gives 0 and not a division by zero.
    return count ? sum / count : 0.0;
}

TEST(MainWindowSaveImageGl, ADressedHeadShowsItsPropAndItsEyeShaded) {
    const QTemporaryDir folder;
    const QString head = QDir(folder.path()).filePath("head.obj");
    windowtest::writeTextFile(head.toStdString(),
                              windowtest::sphereObj("head", {0.5f, -0.6f, 0.5f}, 0.62f, 24, 48));
    MainWindow window;
    showAtViewSize(window, QSize(800, 600));
    ASSERT_TRUE(window.parts().props.addProp(head, "skin", 32))
        << window.lastMessage().toStdString();
    // About 0.60 from the head's centre, just under its radius of 0.62. With a radius of 0.1 the
    // eye stands out of the head by about 0.08.
    const Vec3f eyeCentre{0.72f, -0.55f, 1.06f};
    ASSERT_TRUE(window.parts().props.addEye(eyeCentre, Vec3f{0, 0, 1}, 0.1f, "eye blue", 32));
    window.parts().viewSettings.adjustCamera(-30.0f, -20.0f, 0.0f);
    window.frameAll();
    ASSERT_TRUE(window.showMode("look"));

    // Written to the screenshots folder and not the temporary one, so the picture is still there
    // to look at after the test.
    const QString shot =
        QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS) + QStringLiteral("/props-dressed-head.png");
    QDir().mkpath(QFileInfo(shot).path());
    ASSERT_EQ(savedImage(window, shot), ImageSaveRun::Outcome::written)
        << window.lastMessage().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());

    QPointF headPixel;
    QPointF eyePixel;
    // The head's point nearest to +z: 0.5 + 0.62 = 1.12. The projection uses the window's camera,
    // which must not move between the save and here, and the image's own size, so that the result
    // is a pixel of the file.
    ASSERT_TRUE(window.projectToScreen({0.5f, -0.6f, 1.12f}, image.size(), headPixel));
    ASSERT_TRUE(window.projectToScreen(eyeCentre + Vec3f{0, 0, 0.1f}, image.size(), eyePixel));
    // Taken near a corner, which the framed head is expected to leave free.
    const QColor background = image.pixelColor(2, 2);
    const QColor skin = image.pixelColor(headPixel.toPoint());
    const QColor eye = image.pixelColor(eyePixel.toPoint());
    EXPECT_NE(skin, background) << "the head is drawn";
    EXPECT_GT(skin.redF(), skin.blueF()) << "skin is warm";
    EXPECT_NE(eye, skin) << "the eye is drawn over the head";
    // Shaded, not flat: the head's top faces the light, its underside does not.
    QPointF top;
    QPointF bottom;
    // Both points lie 0.5 above or below the centre and 0.3 in front of it, about 0.58 away, so
    // just under the surface on the side that is seen.
    ASSERT_TRUE(window.projectToScreen({0.5f, -0.1f, 0.8f}, image.size(), top));
    ASSERT_TRUE(window.projectToScreen({0.5f, -1.1f, 0.8f}, image.size(), bottom));
    // Means over 7x7 pixels, so that one stray pixel does not decide; flat colouring would leave
    // the two about equal.
    EXPECT_GT(brightnessAround(image, top.toPoint(), 3) -
                  brightnessAround(image, bottom.toPoint(), 3),
              0.1);
}

} // namespace
} // namespace velloran::app
