// Save Image's drawing thread on the offscreen platform, where the picture's QRhi is the Null
// back end, which draws frames of nothing: the frames handed over a turn at a time, the stop
// flag read between them, and a run that goes while its frames are drawn. Runs under
// ThreadSanitizer too: what the two threads share unguarded is a report there.
#include "app/viewport/GroomRenderer.h"
#include "app/window/ImageSaveRun.h"
#include "longCommandFixtures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace velloran::app {
namespace {

QString outcomeName(ImageSaveRun::Outcome outcome) {
    return QString::fromLatin1(
        QMetaEnum::fromType<ImageSaveRun::Outcome>().valueToKey(int(outcome)));
}

// A run of `frames` frames of an empty groom into `path`, its events written to `events`.
std::unique_ptr<ImageSaveRun> recordedRun(int frames, const QString& path,
                                          const std::atomic<bool>* stop, QStringList& events) {
    // Lines only: the Null back end copies uploaded images with QPainter, whose worker pool hands
    // them over in Qt's own code, which ThreadSanitizer does not see.
    auto renderer = std::make_unique<GroomRenderer>();
    renderer->setLookdev(false);
    auto run = std::make_unique<ImageSaveRun>(std::move(renderer), OrbitCamera(), QSize(64, 48),
                                              frames, path, stop);
    QObject::connect(run.get(), &ImageSaveRun::frameBegun, run.get(), [&events](int frame) {
        events.push_back(QStringLiteral("begun %1").arg(frame));
    });
    QObject::connect(run.get(), &ImageSaveRun::frameDrawn, run.get(), [&events](int done) {
        events.push_back(QStringLiteral("drawn %1").arg(done));
    });
    QObject::connect(run.get(), &ImageSaveRun::finished, run.get(),
                     [&events](ImageSaveRun::Outcome outcome) {
                         events.push_back(QStringLiteral("finished ") + outcomeName(outcome));
                     });
    return run;
}

TEST(ConcurrentImageSaveRun, EachFrameLandsBeforeTheNextIsHandedOverAndTheStopFlagEndsThem) {
    const struct {
        const char* name;
        int frames;
        int stopAfter; // the frame whose landing sets the stop flag; 0 none
        QStringList events;
    } cases[] = {
        // Nothing is read back from the Null back end: there is no picture to write.
        {"all frames",
         3,
         0,
         {"begun 1", "drawn 1", "begun 2", "drawn 2", "begun 3", "finished noPicture"}},
        {"stopped after the second",
         4,
         2,
         {"begun 1", "drawn 1", "begun 2", "drawn 2", "finished stopped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const windowtest::ScratchFolder folder;
        const QString path = folder.file("out.png");
        std::atomic<bool> stop{false};
        QStringList events;
        const std::unique_ptr<ImageSaveRun> run = recordedRun(c.frames, path, &stop, events);
        QObject::connect(run.get(), &ImageSaveRun::frameDrawn, run.get(),
                         [&, stopAfter = c.stopAfter](int done) {
                             if (done == stopAfter)
                                 stop.store(true);
                         });
        QSignalSpy ended(run.get(), &ImageSaveRun::finished);
        run->start();
        EXPECT_TRUE(events.isEmpty()) << "the first frame follows on the next turn";
        ASSERT_TRUE(ended.wait(60000));
        EXPECT_EQ(events, c.events) << events.join(", ").toStdString();
        EXPECT_EQ(run->framesDrawn(), c.stopAfter ? c.stopAfter : c.frames);
        EXPECT_TRUE(run->image().isNull());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(ConcurrentImageSaveRun, ARunThatGoesWhileItsFramesAreDrawnWaitsForItsThread) {
    const windowtest::ScratchFolder folder;
    const QString path = folder.file("out.png");
    QStringList events;
    { const std::unique_ptr<ImageSaveRun> never = recordedRun(2, path, nullptr, events); }
    std::unique_ptr<ImageSaveRun> run = recordedRun(1000, path, nullptr, events);
    run->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.contains("drawn 2"); }, 60000));
    // Its thread is told to end: the destructor would otherwise wait for 998 more frames.
    run.reset();
    // A frame that landed after the run went is not delivered.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.filter("finished").isEmpty()) << events.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace velloran::app
