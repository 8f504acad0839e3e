/*
 * Runs update checks against feeds held in data URLs or served by a local server, and judges the
 * answers passed to the callback. A ScopedTestFeedUrl redirects the feed while it lives, and a
 * ScopedEnvironment fixes the variable that switches checks off, so the surrounding environment
 * cannot change a result. Apart from a switched-off check, answers arrive through the event loop,
 * so tests wait for one and then often a little longer, to catch a second.
 */
#include "ScopedEnvironment.h"
#include "feedServer.h"
#include "qtPrinters.h"

#include "app/ui/UpdateChecker.h"
#include "app/ui/updateFeed.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velloran::app {
namespace {

// Base64 keeps quotes, spaces and line breaks in the body from being read as part of the URL's
// syntax.
QString dataUrl(const QByteArray& body) {
    return QStringLiteral("data:application/json;base64,") + QString::fromLatin1(body.toBase64());
}

// Every outcome one check reported.
struct CheckRun {
    std::vector<UpdateInfo> answers;
    bool answeredBeforeReturn = false;
};

// Runs one check against the feed and waits for its answer (and a while longer for a second).
CheckRun runCheck(const QString& feedUrl, const QString& version = QStringLiteral("0.19.0")) {
    // Must outlive the waiting below, since its destructor puts the previous feed back.
    const ScopedTestFeedUrl feed(feedUrl);
    UpdateChecker checker;
    // Shared with the callback: this pointer is declared after the checker and goes first, so the
    // callback's own reference keeps the answers alive as long as the checker may hold it.
    auto run = std::make_shared<CheckRun>();
    checker.check(version, [run](const UpdateInfo& info) { run->answers.push_back(info); });
    // Read before any event is processed, so it is true only if check() called back directly.
    run->answeredBeforeReturn = !run->answers.empty();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run->answers.empty(); }, 20000)) << "no answer";
    // Gives a second answer time to arrive; callers assert that there is exactly one.
    QTest::qWait(50);
    return *run;
}

TEST(UpdateCheckerTest, TheSwitchReadsAnIntegerAsQtDoes) {
    // A prefix of 0x means hexadecimal and a leading 0 octal, so 0x10 is 16 and 010 is 8. Any
    // number but zero switches checks off, including -1; text that is no number, or empty, counts
    // as zero and leaves them on.
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {{nullptr, true}, {"", true},     {"0", true},   {"abc", true}, {"1", false},
                 {"0x10", false}, {"010", false}, {"-1", false}, {"0x0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const ScopedEnvironment environment("VELLORAN_NO_UPDATES", c.value);
        EXPECT_EQ(updateChecksEnabled(), c.enabled);
    }
}

TEST(UpdateCheckerTest, ChecksSwitchedOffAnswerAtOnceWithoutTheNetwork) {
    for (const char* value : {"1", "0x10"}) {
        SCOPED_TRACE(value);
        const ScopedEnvironment environment("VELLORAN_NO_UPDATES", value);
        UpdateChecker checker;
        std::vector<UpdateInfo> answers;
        checker.check(QStringLiteral("0.19.1"),
                      [&answers](const UpdateInfo& info) { answers.push_back(info); });
        // No event has been processed yet, so the answer must have come from within check().
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(answers[0].ok);
        EXPECT_FALSE(answers[0].newer);
        EXPECT_EQ(answers[0].currentVersion, QStringLiteral("0.19.1"));
        EXPECT_EQ(answers[0].message,
                  QStringLiteral("Update checks are off (VELLORAN_NO_UPDATES)"));
        // The checker's network manager is its child object; finding none shows that the network
        // was not touched.
        EXPECT_EQ(checker.findChild<QNetworkAccessManager*>(), nullptr);
        QTest::qWait(20);
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST(UpdateCheckerTest, ZeroOrAWordLeavesChecksOnTheNetwork) {
    for (const char* value : {"0", "abc"}) {
        SCOPED_TRACE(value);
        const ScopedEnvironment environment("VELLORAN_NO_UPDATES", value);
        const ScopedTestFeedUrl feed(dataUrl(R"({"version": "0.19.1"})"));
        UpdateChecker checker;
        int answers = 0;
        checker.check(QStringLiteral("0.19.1"), [&answers](const UpdateInfo&) { ++answers; });
        // With checks on, the answer is still to come when check() returns, while the network
        // manager already exists.
        EXPECT_EQ(answers, 0);
        EXPECT_NE(checker.findChild<QNetworkAccessManager*>(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 20000));
    }
}

TEST(UpdateCheckerTest, FeedsOfDataUrlsAreJudgedByTheirBodies) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    // A version that is not a string counts as missing, so the check fails. A string that is no
    // version, such as banana, passes as a valid answer that is not newer. The long body is valid
    // JSON, since spaces may follow the object, so only its length can make it fail.
    const struct {
        const char* name;
        QByteArray body;
        const char* version;
        bool ok;
        bool newer;
        const char* message;
    } cases[] = {
        {"latest", R"({"version": "0.19.1"})", "0.19.1", true, false,
         "Velloran 0.19.1 is the latest version"},
        {"newer", R"({"version": "0.19.1", "url": "u", "notes": "\n n \n"})", "0.19.0", true, true,
         "Velloran 0.19.1 is available (this is 0.19.0)"},
        {"a number", R"({"version": 1})", "0.19.0", false, false,
         "The update feed named no version"},
        {"empty", "{}", "0.19.0", false, false, "The update feed named no version"},
        {"a word", R"({"version": "banana"})", "0.19.0", true, false,
         "Velloran 0.19.0 is the latest version"},
        // Whole at once, and still longer than a feed may be.
        {"too long", QByteArray(R"({"version": "9.0"})") + QByteArray((1 << 20) + 1, ' '), "0.19.0",
         false, false, "The update feed named no version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckRun run = runCheck(dataUrl(c.body), QString::fromLatin1(c.version));
        // Even a data URL, which needs no connection, must not answer from within check().
        EXPECT_FALSE(run.answeredBeforeReturn);
        ASSERT_EQ(run.answers.size(), 1u);
        const UpdateInfo& info = run.answers[0];
        EXPECT_EQ(info.ok, c.ok);
        EXPECT_EQ(info.newer, c.newer);
        EXPECT_EQ(info.currentVersion, QString::fromLatin1(c.version));
        EXPECT_EQ(info.message, QString::fromLatin1(c.message));
    }
}

TEST(UpdateCheckerTest, ALoopbackFeedIsAskedWithTheVersionAndRead) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    FeedServer server("200 OK", R"({"version": "0.20.0", "notes": "  Faster brushes. "})");
    const CheckRun run = runCheck(server.url(), QStringLiteral("0.19.1"));
    ASSERT_EQ(run.answers.size(), 1u);
    EXPECT_TRUE(run.answers[0].ok);
    EXPECT_TRUE(run.answers[0].newer);
    EXPECT_EQ(run.answers[0].latestVersion, QStringLiteral("0.20.0"));
    // The spaces around the notes in the feed are trimmed.
    EXPECT_EQ(run.answers[0].notes, QStringLiteral("Faster brushes."));
    EXPECT_TRUE(server.received().startsWith("GET /app/latest.json HTTP/1.1\r\n"))
        << server.received().toStdString();
    // The line breaks on both sides make this match the whole header line, not just the start of a
    // longer value.
    EXPECT_TRUE(server.received().contains("\r\nUser-Agent: Velloran-App/0.19.1\r\n"));
}

TEST(UpdateCheckerTest, UnreachableFeedsSayWhyInQtsWords) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    FeedServer missing("404 Not Found", "{}");
    // One feed answers with an error status, the other refuses the connection. The 404 reply has a
    // readable body, yet the message must report the failed request and not a missing version.
    for (const QString& url : {missing.url(), refusedFeedUrl()}) {
        SCOPED_TRACE(url.toStdString());
        const CheckRun run = runCheck(url);
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_FALSE(run.answers[0].ok);
        EXPECT_FALSE(run.answers[0].newer);
        EXPECT_TRUE(run.answers[0].latestVersion.isEmpty());
        EXPECT_TRUE(
            run.answers[0].message.startsWith(QStringLiteral("Couldn't reach the update feed: ")))
            << run.answers[0].message.toStdString();
        // The fixed beginning is 32 characters long, so a longer message has a reason after it.
        EXPECT_GT(run.answers[0].message.size(), 32);
    }
}

TEST(UpdateCheckerTest, AReplyLongerThanOneMebibyteIsCutOffAndNamesNoVersion) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    const QByteArray feed = R"({"version": "9.0"})";
    // The sizes count the JSON and its padding together. Exactly 1 << 20 bytes are still accepted;
    // twice that is cut off, although the version stands at the very start.
    const struct {
        qsizetype size;
        bool ok;
    } cases[] = {{1 << 20, true}, {2 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FeedServer server("200 OK", feed + QByteArray(c.size - feed.size(), ' '));
        const CheckRun run = runCheck(server.url());
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_EQ(run.answers[0].ok, c.ok);
        EXPECT_EQ(run.answers[0].message,
                  c.ok ? QStringLiteral("Velloran 9.0 is available (this is 0.19.0)")
                       : QStringLiteral("The update feed named no version"));
    }
}

// Without the bound this reply would still be arriving when the wait gives up.
TEST(UpdateCheckerTest, AReplyThatNeverEndsIsCutOffAfterOneMebibyte) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    // The request's transfer time-out does not help here, as it runs out only when no bytes
    // arrive.
    FeedServer server("200 OK", R"({"version": "9.0"})", FeedServer::Reply::endless);
    const CheckRun run = runCheck(server.url());
    ASSERT_EQ(run.answers.size(), 1u);
    EXPECT_FALSE(run.answers[0].ok);
    EXPECT_EQ(run.answers[0].message, QStringLiteral("The update feed named no version"));
}

TEST(UpdateCheckerTest, ChecksAtOnceEachAnswerTheirOwnCallback) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    FeedServer server("200 OK", R"({"version": "0.19.1"})");
    const ScopedTestFeedUrl feed(server.url());
    UpdateChecker checker;
    std::vector<QString> first;
    std::vector<QString> second;
    // Both checks start before any event is processed, so they are under way together. Their
    // different versions lead to different messages, which shows whether each callback got its own
    // answer.
    checker.check(QStringLiteral("0.19.0"),
                  [&first](const UpdateInfo& info) { first.push_back(info.message); });
    checker.check(QStringLiteral("0.19.1"),
                  [&second](const UpdateInfo& info) { second.push_back(info.message); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first.empty() && !second.empty(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(first, std::vector<QString>{
                         QStringLiteral("Velloran 0.19.1 is available (this is 0.19.0)")});
    EXPECT_EQ(second,
              std::vector<QString>{QStringLiteral("Velloran 0.19.1 is the latest version")});
    // Both checks share one network manager.
    EXPECT_EQ(checker.findChildren<QNetworkAccessManager*>().size(), 1);
}

TEST(UpdateCheckerTest, ACheckerDestroyedWhileWaitingNeverAnswers) {
    const ScopedEnvironment environment("VELLORAN_NO_UPDATES", nullptr);
    FeedServer server("200 OK", "{}", FeedServer::Reply::silent);
    const ScopedTestFeedUrl feed(server.url());
    auto checker = std::make_unique<UpdateChecker>();
    int answers = 0;
    checker->check(QStringLiteral("0.19.1"), [&answers](const UpdateInfo&) { ++answers; });
    // Waits until the request has reached the server, so that the checker is destroyed with a
    // reply really outstanding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requested(); }, 20000));
    checker.reset();
    // Lets the event loop run, so that a callback left behind would show up in the count.
    QTest::qWait(100);
    EXPECT_EQ(answers, 0);
}

TEST(UpdateCheckerTest, TheRequestCarriesTheVersionAndTheTimeOut) {
    const QNetworkRequest request = feedRequest(QStringLiteral("0.19.1-ré"));
    // The é shows that the version goes into the header as UTF-8.
    EXPECT_EQ(request.rawHeader("User-Agent"), QStringLiteral("Velloran-App/0.19.1-ré").toUtf8());
    EXPECT_EQ(request.transferTimeout(), 15000);
    // The built-in feed: HTTPS, at the path the download host serves.
    const QUrl builtIn(updateFeedUrl());
    EXPECT_EQ(builtIn.scheme(), QStringLiteral("https"));
    EXPECT_EQ(builtIn.path(), QStringLiteral("/app/latest.json"));
    EXPECT_EQ(request.url(), builtIn);
}

TEST(UpdateCheckerTest, TestFeedsAreLoopbackOrDataAndNest) {
    const QString original = updateFeedUrl();
    // Each differs from an accepted feed in one way or more: another host, no port, a loopback
    // address that is only the user name before the real host, a host name instead of the address,
    // another loopback address, another scheme.
    for (const char* url : {"https://example.com/app/latest.json", "http://127.0.0.1/app",
                            "http://127.0.0.1:1@example.com/app", "http://localhost:80/app",
                            "http://127.0.0.2:80/app", "file:///etc/hosts"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(ScopedTestFeedUrl{QString::fromLatin1(url)}, std::invalid_argument);
        // A constructor that throws gets no destructor call to restore the feed, so it must refuse
        // the URL before changing anything.
        EXPECT_EQ(updateFeedUrl(), original);
    }
    {
        const ScopedTestFeedUrl outer(QStringLiteral("http://127.0.0.1:8/app/latest.json"));
        {
            const ScopedTestFeedUrl inner(dataUrl("{}"));
            EXPECT_EQ(feedRequest(QStringLiteral("1")).url(), QUrl(dataUrl("{}")));
        }
        // The inner scope puts back the feed it found, which is the outer one and not the built-in
        // one. This relies on scopes ending in the reverse order of their start.
        EXPECT_EQ(updateFeedUrl(), QStringLiteral("http://127.0.0.1:8/app/latest.json"));
    }
    EXPECT_EQ(updateFeedUrl(), original);
}

} // namespace
} // namespace velloran::app
