// Grooms made on a worker and handed back on the window's thread: the result, refusal while one
// runs, cancelling, and a failed making.
#include "app/window/GroomLoad.h"
#include "app/document/GroomDocument.h"
#include "session/EvaluationResult.h"
#include "strands/StrandSet.h"
#include "windowFileFixtures.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// A making that waits for `open` before it reads the groom, and says when it returned.
struct GatedMaking {
    std::promise<void> gate;
    // Shared, so that more than one making can wait on the same gate; get_future() may be called
    // only once on a promise. It is built from `gate` and so has to be declared after it.
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> returned{false};

    GroomLoad::Make make(const QString& path) {
        // The closure keeps `this` but its own copy of the path: this object must outlive the
        // worker that runs it, while the QString may go.
        return [this, file = path.toStdString()] {
            opened.wait();
            auto document = GroomDocument::open(file);
            // Set only after open() has returned, so a throw there leaves it false.
            returned = true;
            return document;
        };
    }
};

TEST(GroomLoad, HandsTheEvaluatedGroomBackOnTheContextThread) {
    WindowFiles files;
    const QString path = files.savedGroom("a.groom");
    QObject context;
    GroomLoad load(&context);
    GatedMaking making;
    std::optional<LoadedGroom> landed;
    EvaluationRequest request;
    // An odd value, so the request that comes back with the groom can be told from a default one.
    request.pointBudget = 1234.0;
    ASSERT_TRUE(load.start(making.make(path), request, [&](LoadedGroom loaded) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        landed = std::move(loaded);
    }));
    // The gate is still shut, so the worker cannot have ended and this check does not race with
    // it.
    EXPECT_TRUE(load.running());
    // One at a time: the window shows one groom.
    EXPECT_FALSE(load.start(making.make(path), request, [](LoadedGroom) {}));

    making.gate.set_value();
    // qWaitFor runs this thread's events, which gives the callback its chance to run here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed.has_value(); }));
    EXPECT_FALSE(load.running());
    ASSERT_NE(landed->document, nullptr);
    EXPECT_TRUE(landed->error.empty());
    EXPECT_EQ(landed->document->filePath, path.toStdString());
    ASSERT_NE(landed->result, nullptr);
    ASSERT_NE(landed->result->strands, nullptr);
    EXPECT_GT(landed->result->strands->strandCount(), 0u);
    EXPECT_EQ(landed->request.pointBudget, 1234.0);
}

TEST(GroomLoad, ACancelledGroomNeverLandsAndFreesTheWayForTheNext) {
    WindowFiles files;
    const QString a = files.savedGroom("a.groom");
    const QString b = files.savedGroom("b.groom");
    QObject context;
    GroomLoad load(&context);
    GatedMaking first;
    std::vector<std::string> landedPaths;
    const auto record = [&](LoadedGroom loaded) {
        landedPaths.push_back(loaded.document->filePath);
    };
    ASSERT_TRUE(load.start(first.make(a), {}, record));
    load.cancel();
    // Not running as soon as it is cancelled, though its worker still waits at the gate.
    EXPECT_FALSE(load.running());

    // The next load lands while the cancelled one still waits, and the cancelled one, let go
    // after, is dropped.
    GatedMaking second;
    // Opened before the start, so this making never waits.
    second.gate.set_value();
    ASSERT_TRUE(load.start(second.make(b), {}, record));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !landedPaths.empty(); }));
    first.gate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.returned.load(); }));
    // `returned` is set just before the document leaves the closure; the extra turns give a wrong
    // landing time to show in the list.
    QTest::qWait(50);
    EXPECT_EQ(landedPaths, std::vector<std::string>{b.toStdString()});
}

TEST(GroomLoad, AFailedMakingLandsItsMessageWithoutADocument) {
    QObject context;
    GroomLoad load(&context);
    std::optional<LoadedGroom> landed;
    // The return type is spelled out because a lambda that only throws would deduce void.
    ASSERT_TRUE(load.start(
        []() -> std::unique_ptr<GroomDocument> {
            throw std::runtime_error("cannot read 'x.groom': not a groom file");
        },
        {}, [&](LoadedGroom loaded) { landed = std::move(loaded); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed.has_value(); }));
    EXPECT_EQ(landed->document, nullptr);
    EXPECT_EQ(landed->result, nullptr);
    EXPECT_EQ(landed->error, "cannot read 'x.groom': not a groom file");
}

TEST(GroomLoad, GoingAwayWaitsForARunningWorker) {
    WindowFiles files;
    const QString path = files.savedGroom("a.groom");
    QObject context;
    GatedMaking making;
    {
        GroomLoad load(&context);
        ASSERT_TRUE(load.start(making.make(path), {}, [](LoadedGroom) {}));
        // Without this the worker would never end, and the wait at the end of the block would
        // hang.
        making.gate.set_value();
    }
    // Read with no wait of its own: the load's destructor must already have seen the worker
    // through. `making` is declared outside the block so that it outlives the load.
    EXPECT_TRUE(making.returned.load());
}

} // namespace
} // namespace velloran::app
