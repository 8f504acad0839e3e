/*
 * Feeds JSON texts to parseUpdateFeed() and checks the UpdateInfo that comes back, then tests the
 * version comparison on its own. A feed succeeds when it names a version as a non-empty string;
 * whether that version is newer is a separate answer. Faults in the link or the notes only leave
 * those fields empty.
 */
#include "qtPrinters.h"

#include "app/ui/isNewerVersion.h"
#include "app/ui/parseUpdateFeed.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace velloran::app {
namespace {

TEST(parseUpdateFeedTest, FeedsAndTheOutcomeTheyGive) {
    // "banana" shows the difference between the two flags: the feed named a version, so ok is
    // true, but it cannot be compared, so newer is false. With 0.18 in the feed and 0.19.0
    // running, latestVersion keeps 0.18 while the message calls 0.19.0 the latest.
    const struct {
        const char* name;
        QByteArray body;
        const char* current;
        bool ok;
        bool newer;
        const char* latest;
        const char* message;
    } cases[] = {
        {"the same version", R"({"version": "0.19.1"})", "0.19.1", true, false, "0.19.1",
         "Velloran 0.19.1 is the latest version"},
        {"a newer one", R"({"version": "0.19.1"})", "0.19.0", true, true, "0.19.1",
         "Velloran 0.19.1 is available (this is 0.19.0)"},
        {"an older one", R"({"version": "0.18"})", "0.19.0", true, false, "0.18",
         "Velloran 0.19.0 is the latest version"},
        {"a word", R"({"version": "banana"})", "0.19.1", true, false, "banana",
         "Velloran 0.19.1 is the latest version"},
        {"a number", R"({"version": 20})", "0.19.1", false, false, "",
         "The update feed named no version"},
        {"an empty object", "{}", "0.19.1", false, false, "", "The update feed named no version"},
        {"an empty version", R"({"version": ""})", "0.19.1", false, false, "",
         "The update feed named no version"},
        {"not JSON", "<html>", "0.19.1", false, false, "", "The update feed named no version"},
        {"an array", R"(["0.20"])", "0.19.1", false, false, "", "The update feed named no version"},
        {"nothing", "", "0.19.1", false, false, "", "The update feed named no version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateInfo info = parseUpdateFeed(c.body, QString::fromLatin1(c.current));
        EXPECT_EQ(info.ok, c.ok);
        EXPECT_EQ(info.newer, c.newer);
        // Filled in for failed feeds too.
        EXPECT_EQ(info.currentVersion, QString::fromLatin1(c.current));
        EXPECT_EQ(info.latestVersion, QString::fromLatin1(c.latest));
        EXPECT_EQ(info.message, QString::fromLatin1(c.message));
    }
}

TEST(parseUpdateFeedTest, UrlAndTrimmedNotesAreKeptAndOtherTypesReadEmpty) {
    // Only the ends of the notes are trimmed; the line break between the two sentences stays. The
    // unknown key "extra" does no harm.
    const UpdateInfo info = parseUpdateFeed(
        R"({"version": "1.0", "url": "https://example.invalid/get", "notes": "\n\n  Faster.\nSafer. \n\n", "extra": 1})",
        QStringLiteral("0.19.1"));
    EXPECT_TRUE(info.newer);
    EXPECT_EQ(info.url, QStringLiteral("https://example.invalid/get"));
    EXPECT_EQ(info.notes, QStringLiteral("Faster.\nSafer."));

    // A wrong type for the link or the notes reads as empty and the feed still succeeds, whereas a
    // version of the wrong type makes it fail.
    const UpdateInfo odd =
        parseUpdateFeed(R"({"version": "1.0", "url": 5, "notes": ["a"]})", QStringLiteral("1"));
    EXPECT_TRUE(odd.ok);
    EXPECT_TRUE(odd.url.isEmpty());
    EXPECT_TRUE(odd.notes.isEmpty());
}

TEST(parseUpdateFeedTest, OnlyAnHttpsLinkIsKept) {
    // Links without a scheme are dropped, and so is "https:get", which has the scheme but no host.
    // An upper-case scheme is accepted and comes back in lower case.
    const struct {
        const char* url;
        const char* kept;
    } cases[] = {
        {"https://example.invalid/get/velloran-1.0.zip",
         "https://example.invalid/get/velloran-1.0.zip"},
        {"HTTPS://example.invalid/get", "https://example.invalid/get"},
        {"http://example.invalid/get", ""},
        {"file:///home/user/.bashrc", ""},
        {"javascript:alert(1)", ""},
        {"//example.invalid/get", ""},
        {"https:get", ""},
        {"/get/velloran.zip", ""},
        {"https://exa mple.invalid/", ""},
        // The page quotes the link with apostrophes: one in the link cannot end the quote.
        {"https://example.invalid/a' href='file:///etc/passwd", ""},
        {"https://example.invalid/it's.zip", "https://example.invalid/it%27s.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Built by Qt's JSON classes, so the feed stays valid JSON whatever characters the link
        // holds.
        const QByteArray body =
            QJsonDocument(QJsonObject{{"version", "1.0"}, {"url", QString::fromUtf8(c.url)}})
                .toJson();
        const UpdateInfo info = parseUpdateFeed(body, QStringLiteral("0.19.1"));
        // A dropped link must not hide the update itself.
        EXPECT_TRUE(info.ok);
        EXPECT_TRUE(info.newer);
        EXPECT_EQ(info.url, QString::fromUtf8(c.kept));
    }
}

TEST(isNewerVersionTest, OnlyAGreaterVersionIsNewer) {
    // The second field decides here, although the last one is smaller, 0 against 9. In the next
    // check a release ranks above its own release candidate.
    EXPECT_TRUE(isNewerVersion(QStringLiteral("0.20.0"), QStringLiteral("0.19.9")));
    EXPECT_TRUE(isNewerVersion(QStringLiteral("1.0.0"), QStringLiteral("1.0.0-rc.2")));
    // Trailing zeros make no difference, so 1.0 is not newer than 1.0.0.
    EXPECT_FALSE(isNewerVersion(QStringLiteral("1.0"), QStringLiteral("1.0.0")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("0.9"), QStringLiteral("1.0")));
    // Not a version on either side: not newer, and nothing thrown.
    EXPECT_FALSE(isNewerVersion(QStringLiteral("banana"), QStringLiteral("1.0")));
    // 2.0 would be greater than 1, so these are false only because the other side does not count
    // as a version; "V1" with its capital V is refused as well.
    EXPECT_FALSE(isNewerVersion(QStringLiteral("2.0"), QStringLiteral("")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("2.0"), QStringLiteral("V1")));
}

} // namespace
} // namespace velloran::app
