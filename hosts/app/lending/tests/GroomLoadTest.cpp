// Grooms made on a worker and handed back on the window's thread: the result, refusal while one
// runs, cancelling that stops the making, one making at a time, and a failed making.
#include "app/lending/GroomLoad.h"

#include "../../document/tests/documentFixtures.h"
#include "app/document/GroomDocument.h"
#include "session/EvaluationResult.h"
#include "strands/StrandSet.h"

#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

using documenttest::TemporaryFolder;

std::string savedGroom(const TemporaryFolder& folder, const std::string& name) {
    const std::string path = folder.file(name);
    documenttest::newSquareGroom()->save(path);
    return path;
}

// A making that waits for `gate` (or its stop flag) before it reads the groom, and counts the
// makings running at once.
struct GatedMaking {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};

    GroomLoad::Make make(const std::string& file) {
        return [this, file](const std::atomic<bool>& stop) -> std::unique_ptr<GroomDocument> {
            ++started;
            const int now = ++running;
            for (int most = mostAtOnce.load();
                 now > most && !mostAtOnce.compare_exchange_weak(most, now);)
                ;
            while (!stop.load() &&
                   opened.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                ;
            std::unique_ptr<GroomDocument> document = GroomDocument::open(file, &stop);
            if (!document)
                ++stopped;
            --running;
            return document;
        };
    }
};

TEST(ConcurrentGroomLoad, HandsTheEvaluatedGroomBackOnTheContextThread) {
    TemporaryFolder folder;
    const std::string path = savedGroom(folder, "a.groom");
    // Outlives the load, whose end waits for the making's worker.
    GatedMaking making;
    QObject context;
    GroomLoad load(&context);
    std::optional<LoadedGroom> landed;
    EvaluationRequest request;
    request.pointBudget = 1234.0;
    ASSERT_TRUE(load.start(making.make(path), request, [&](LoadedGroom loaded) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        landed = std::move(loaded);
    }));
    EXPECT_TRUE(load.running());
    // One at a time: the window shows one groom.
    EXPECT_FALSE(load.start(making.make(path), request, [](LoadedGroom) {}));

    making.gate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed.has_value(); }));
    EXPECT_FALSE(load.running());
    ASSERT_NE(landed->document, nullptr);
    EXPECT_TRUE(landed->error.empty());
    EXPECT_EQ(landed->document->filePath, path);
    ASSERT_NE(landed->result, nullptr);
    ASSERT_NE(landed->result->strands, nullptr);
    EXPECT_GT(landed->result->strands->strandCount(), 0u);
    EXPECT_EQ(landed->request.pointBudget, 1234.0);
}

TEST(ConcurrentGroomLoad, ACancelledMakingStopsAndTheNextRunsAfterIt) {
    TemporaryFolder folder;
    const std::string a = savedGroom(folder, "a.groom");
    const std::string b = savedGroom(folder, "b.groom");
    // Outlives the load, whose end waits for the making's worker.
    GatedMaking makings;
    QObject context;
    GroomLoad load(&context);
    std::vector<std::string> landedPaths;
    const auto record = [&](LoadedGroom loaded) {
        landedPaths.push_back(loaded.document ? loaded.document->filePath : "(none)");
    };
    // Open and Cancel five times while the first making waits, then an open that goes through.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(load.start(makings.make(a), {}, record)) << i;
        load.cancel();
        EXPECT_FALSE(load.running()) << i;
    }
    ASSERT_TRUE(load.start(makings.make(b), {}, record));
    makings.gate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !landedPaths.empty(); }));
    EXPECT_EQ(landedPaths, std::vector<std::string>{b});
    EXPECT_EQ(makings.mostAtOnce.load(), 1);
    // The first making saw its stop; the four cancelled while they waited never started.
    EXPECT_EQ(makings.started.load(), 2);
    EXPECT_EQ(makings.stopped.load(), 1);
}

TEST(ConcurrentGroomLoad, GoingAwayStopsTheMakingWithoutWaitingForItsGate) {
    TemporaryFolder folder;
    const std::string path = savedGroom(folder, "a.groom");
    QObject context;
    GatedMaking making;
    {
        GroomLoad load(&context);
        ASSERT_TRUE(load.start(making.make(path), {}, [](LoadedGroom) {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return making.started.load() == 1; }));
    }
    // Never opened: the stop flag alone ended the making.
    EXPECT_EQ(making.running.load(), 0);
    EXPECT_EQ(making.stopped.load(), 1);
}

TEST(ConcurrentGroomLoad, AFailedMakingLandsItsMessageWithoutADocument) {
    QObject context;
    GroomLoad load(&context);
    std::optional<LoadedGroom> landed;
    ASSERT_TRUE(load.start(
        [](const std::atomic<bool>&) -> std::unique_ptr<GroomDocument> {
            throw std::runtime_error("cannot read 'x.groom': not a groom file");
        },
        {}, [&](LoadedGroom loaded) { landed = std::move(loaded); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed.has_value(); }));
    EXPECT_EQ(landed->document, nullptr);
    EXPECT_EQ(landed->result, nullptr);
    EXPECT_EQ(landed->error, "cannot read 'x.groom': not a groom file");
}

// A set stop flag ends each maker at its first stage, without an error.
TEST(ConcurrentGroomLoad, EachMakerReturnsNullOnceStopped) {
    TemporaryFolder folder;
    const std::string path = savedGroom(folder, "a.groom");
    const std::atomic<bool> stop{true};
    EXPECT_EQ(GroomDocument::open(path, &stop), nullptr);
    EXPECT_EQ(GroomDocument::fromMesh(documenttest::squareScalp(), "square.obj", &stop), nullptr);
    const std::atomic<bool> going{false};
    EXPECT_NE(GroomDocument::open(path, &going), nullptr);
}

} // namespace
} // namespace velloran::app
