/*
 * Checks the user guide's window against the real guide from the docs folder, and against a path
 * with no readable guide. Most tests build a ShownGuide, which loads the guide, shows the window
 * and looks up its text and status labels by object name; they then send keys, clicks or links and
 * read back the scroll position, the block at the top and the status line. UrlCatcher objects
 * collect the addresses that would go to the desktop, by scheme, for as long as they live.
 * Failures are expected twice, in the status label and as the window's message signal.
 */
#include "app/window/GuideWindow.h"

#include "../../ui/tests/qtPrinters.h"
#include "UrlCatcher.h"
#include "testing/TestFolder.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using windowtest::UrlCatcher;

const QString guidePath = QStringLiteral(VELLORAN_DOCS_DIR "/USER_GUIDE.md");

// The guide's window shown on the screen, its guide loaded.
struct ShownGuide {
    ShownGuide() {
        // showGuide() returns the error text, empty on success. On a failure `exposed` stays
        // false, so the tests stop at their first ASSERT before they use the null pointers below.
        if (!window.showGuide(guidePath).isEmpty())
            return;
        window.resize(700, 500);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        text = window.findChild<QTextBrowser*>(QStringLiteral("guideText"));
        status = window.findChild<QLabel*>(QStringLiteral("guideStatus"));
    }
    // The heading the text shows at its top.
    QTextBlock topBlock() const { return text->cursorForPosition(QPoint(8, 8)).block(); }
    // Owns the two widgets the pointers below refer to; they last as long as this window.
    GuideWindow window;
    bool exposed = false;
    QTextBrowser* text = nullptr;
    QLabel* status = nullptr;
};

// Where the link to that place shows, in the text's viewport.
QPoint linkAt(const QTextBrowser& text, const QString& href) {
    const QTextDocument& document = *text.document();
    // A link is kept as the character format of a text fragment, so the search goes through every
    // block and its fragments until one has this href.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor cursor(text.document());
                // One past the fragment's start puts the cursor between the link's first two
                // characters, not on its edge: a link at position 40 gives 41.
                cursor.setPosition(it.fragment().position() + 1);
                return text.cursorRect(cursor).center();
            }
    // A null point says that no such link was found; the caller has to check it before clicking.
    return {};
}

TEST(GuideWindow, OpensOnTheGuidesFirstHeading) {
    ShownGuide guide;
    ASSERT_TRUE(guide.exposed);
    ASSERT_NE(guide.text, nullptr);
    EXPECT_EQ(guide.window.guidePath(), guidePath);
    EXPECT_EQ(guide.text->verticalScrollBar()->value(), 0);
    const QTextBlock top = guide.topBlock();
    EXPECT_EQ(top.blockFormat().headingLevel(), 1);
    EXPECT_EQ(top.text(), QStringLiteral("Velloran user guide"));
    EXPECT_TRUE(guide.status->isHidden());
}

TEST(GuideWindow, EscapeClosesItAsItClosesADialog) {
    ShownGuide guide;
    ASSERT_TRUE(guide.exposed);
    // The text has the focus, as after a click in it; it has no use for Escape.
    guide.text->setFocus();
    // Sent to the text and not to the window, since the widget with the focus gets the key first.
    QTest::keyClick(guide.text, Qt::Key_Escape);
    EXPECT_FALSE(guide.window.isVisible());
    // Other keys stay the text's: shown again, a key moves within it and closes nothing.
    guide.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&guide.window));
    QTest::keyClick(guide.text, Qt::Key_PageDown);
    EXPECT_TRUE(guide.window.isVisible());
    // Proves that the key reached the text, which starts at 0, and was not just swallowed.
    EXPECT_GT(guide.text->verticalScrollBar()->value(), 0);
}

TEST(GuideWindow, AClickOnASectionLinkMovesWithinTheGuide) {
    ShownGuide guide;
    ASSERT_TRUE(guide.exposed);
    const UrlCatcher browser("https");
    const UrlCatcher files("file");
    const QPoint link = linkAt(*guide.text, QStringLiteral("#presets"));
    ASSERT_FALSE(link.isNull());
    // The click goes to the viewport because cursorRect() gives its coordinates in the viewport.
    QTest::mouseClick(guide.text->viewport(), Qt::LeftButton, {}, link);
    EXPECT_GT(guide.text->verticalScrollBar()->value(), 0);
    // The heading must come to the very top; scrolling it merely into view would leave another
    // block there.
    EXPECT_EQ(guide.topBlock().text(), QStringLiteral("Presets"));
    EXPECT_EQ(guide.topBlock().blockFormat().headingLevel(), 2);
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(files.opened.isEmpty());
    EXPECT_TRUE(guide.status->isHidden());
}

TEST(GuideWindow, OtherLinksGoToTheDesktopAndOneThatOpensNowhereSaysSo) {
    ShownGuide guide;
    ASSERT_TRUE(guide.exposed);
    QSignalSpy messages(&guide.window, &GuideWindow::message);
    {
        const UrlCatcher browser("https");
        const UrlCatcher files("file");
        guide.window.openLink(QUrl("https://velloran.org/docs/app"));
        // A relative link is resolved against the guide's own folder, hence the full file address
        // expected below.
        guide.window.openLink(QUrl("notes.txt"));
        EXPECT_EQ(browser.opened, QList<QUrl>({QUrl("https://velloran.org/docs/app")}));
        EXPECT_EQ(
            files.opened,
            QList<QUrl>({QUrl::fromLocalFile(QStringLiteral(VELLORAN_DOCS_DIR "/notes.txt"))}));
        EXPECT_TRUE(guide.status->isHidden());
        EXPECT_EQ(messages.count(), 0);
    }
    // The offscreen platform opens no address.
    guide.window.openLink(QUrl("https://velloran.org/docs/app"));
    const QString said =
        QStringLiteral("Nothing on this system opens https://velloran.org/docs/app");
    EXPECT_FALSE(guide.status->isHidden());
    EXPECT_EQ(guide.status->text(), said);
    // The two links that opened sent no message, so the single one here belongs to the failed
    // link.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.front().front().toString(), said);
}

TEST(GuideWindow, TheOnlineGuideIsALinkOnlyWhenOffered) {
    GuideWindow window;
    auto* online = window.findChild<QLabel*>(QStringLiteral("guideOnline"));
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(online->isHidden());
    window.setOnlineAddress(QStringLiteral("https://velloran.org/docs/app"));
    EXPECT_FALSE(online->isHidden());
    EXPECT_TRUE(online->text().contains("href=\"https://velloran.org/docs/app\""))
        << online->text().toStdString();
    EXPECT_TRUE(online->text().contains(">velloran.org/docs/app</a>"))
        << online->text().toStdString();
    window.setOnlineAddress({});
    EXPECT_TRUE(online->isHidden());
}

TEST(GuideWindow, AGuideThatCannotBeReadIsSaidInTheWindow) {
    GuideWindow window;
    QSignalSpy messages(&window, &GuideWindow::message);
    const QString path =
        QString::fromStdString(velloran::test::testFolder().string()) + "/USER_GUIDE.md";
    const QString message = window.showGuide(path);
    // Only the start is compared; what follows the path is left open.
    EXPECT_TRUE(message.startsWith("Cannot read the user guide " + path)) << message.toStdString();
    auto* status = window.findChild<QLabel*>(QStringLiteral("guideStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), message);
    EXPECT_EQ(messages.count(), 1);
    // A guide that failed to load is not taken over as the current one.
    EXPECT_EQ(window.guidePath(), QString());
}

} // namespace
} // namespace velloran::app
