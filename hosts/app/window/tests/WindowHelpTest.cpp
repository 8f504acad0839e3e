// The help panel's pages (shortcuts, about, updates), the docs with their local folders and the
// support page.
#include "../../ui/tests/qtPrinters.h"
#include "UrlCatcher.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/ShortcutTable.h"
#include "app/ui/UpdateChecker.h"
#include "app/ui/themeColors.h"
#include "app/ui/updateFeed.h"
#include "app/window/GuideWindow.h"
#include "app/window/MainWindow.h"
#include "app/window/aboutPageHtml.h"
#include "app/window/helpAddresses.h"
#include "app/window/shortcutsPageHtml.h"
#include "app/window/updatePageHtml.h"
#include "windowFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace velloran::app {
namespace {

using windowtest::UrlCatcher;

// The overlay's index for the help panel. The title lookup and the visibility checks below both go
// through it.
constexpr int helpSlot = 8;

// Addresses as a packager sets them; the tests catch every one before a browser could open it.
const HelpAddresses offered = {"https://velloran.org/docs/app", "https://velloran.org/donate",
                               "https://code.velloran.org/velloran",
                               "https://chat.velloran.org/invite"};

// The title the help panel shows now.
QString helpTitle(const MainWindow& window) {
    const FloatingPanel* panel = window.views().overlay->panel(helpSlot);
    // An empty string stands for "no panel", so a comparison with an expected title fails instead
    // of following a null pointer.
    if (!panel)
        return {};
    // The title has no accessor here, so it is found by elimination: the first label with text
    // that is neither the page's label nor inside it. Another label with text placed ahead of the
    // title in the panel would be returned instead.
    for (const QLabel* label : panel->findChildren<QLabel*>())
        if (label != window.views().helpLabel && !window.views().helpLabel->isAncestorOf(label) &&
            !label->text().isEmpty())
            return label->text();
    return {};
}

// No program on the path that could open an address, so the desktop has no browser.
class NoBrowser {
public:
    // The old values are read in the initialiser list, before the body changes the environment.
    NoBrowser() : path_(qgetenv("PATH")), browser_(qgetenv("BROWSER")) {
        // An existing but empty folder as the whole path means that no opener program can be found
        // by name.
        qputenv("PATH", empty_.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~NoBrowser() {
        qputenv("PATH", path_);
        // qgetenv gives an empty array for a variable that isn't set, so BROWSER is put back only
        // if it held something and otherwise stays unset.
        if (!browser_.isEmpty())
            qputenv("BROWSER", browser_);
    }

private:
    // The folder exists as long as PATH points at it: the destructor's body restores PATH before
    // the members are destroyed.
    QTemporaryDir empty_;
    QByteArray path_;
    QByteArray browser_;
};

// Sets the application's version for one scope. The version belongs to the whole process, so
// without the restoring destructor it would leak into the tests that run later.
class ScopedVersion {
public:
    explicit ScopedVersion(const QString& version)
        : previous_(QCoreApplication::applicationVersion()) {
        QCoreApplication::setApplicationVersion(version);
    }
    ~ScopedVersion() { QCoreApplication::setApplicationVersion(previous_); }

private:
    QString previous_;
};

// Turns update checks off through the environment for as long as the object lives.
class ScopedNoUpdates {
public:
    ScopedNoUpdates() { qputenv("VELLORAN_NO_UPDATES", "1"); }
    ~ScopedNoUpdates() { qunsetenv("VELLORAN_NO_UPDATES"); }
};

TEST(MainWindowHelp, APageNameIsMatchedExactly) {
    MainWindow window;
    // A marker text: if a refused name touched the page, the label would no longer read "before".
    window.views().helpLabel->setText("before");
    // The capitalised names differ from valid ones only in case, and the empty name is refused
    // like any other, with empty quotes in the message.
    for (const QString page : {"Shortcuts", "About", "help", ""}) {
        EXPECT_FALSE(window.parts().help.showHelp(page));
        EXPECT_EQ(window.lastMessage(), QString("No help page '%1' (shortcuts, about)").arg(page));
    }
    EXPECT_EQ(window.views().helpLabel->text(), "before");
    EXPECT_FALSE(window.views().overlay->panelVisible(helpSlot));
}

TEST(MainWindowHelp, TheShortcutsPageListsTheApplicationsRowsUnderTheirHeadings) {
    MainWindow window;
    ASSERT_TRUE(window.parts().help.showHelp("shortcuts"));
    EXPECT_TRUE(window.views().overlay->panelVisible(helpSlot));
    EXPECT_EQ(helpTitle(window), "Keyboard Shortcuts");
    const QString page = window.views().helpLabel->text();
    // Only shortcut rows begin this way; a heading's cell carries a colspan. A shortcut added to
    // or taken from the application's table changes this number.
    EXPECT_EQ(page.count("<tr><td><b>"), 39);
    // The placeholder for the link colour must not survive into the text that the label shows.
    EXPECT_EQ(page.count("@link@"), 0);
    const QString muted = theme::textMuted().name(QColor::HexRgb);
    QStringList headings;
    // Captures the colour and the text of each heading row. Matches come in page order, so the
    // list below checks the order of the groups as well as their names.
    const QRegularExpression heading(
        "<tr><td colspan='2' style='padding-top:8px; color:(#[0-9a-f]{6})'><b>([^<]*)</b>");
    for (const QRegularExpressionMatch& match : heading.globalMatch(page)) {
        EXPECT_EQ(match.captured(1), muted);
        headings << match.captured(2);
    }
    EXPECT_EQ(headings, QStringList({"File", "Modes", "Brush", "Viewport", "Graph"}));
    EXPECT_TRUE(page.contains("<tr><td><b>Ctrl+Z / Ctrl+Y</b></td><td>Undo / redo (Ctrl+Shift+Z "
                              "redoes too)</td></tr>"));
    EXPECT_FALSE(page.contains("Y + click")) << "a row of another host";
}

TEST(MainWindowHelp, TheShortcutTableEscapesKeysAndDescriptions) {
    // The second field is the group. Neighbouring rows of one group share a heading, so three rows
    // give two headings: one for both "A&B" rows and one for "C".
    const std::vector<ShortcutRow> rows = {
        {"a", "A&B", "Ctrl+<", "less <b>than</b>", 2, false},
        {"b", "A&B", "Shift+>", "x & y", 2, false},
        {"c", "C", "&", "amp", 2, false},
    };
    // A colour with different channels shows that they keep their order: (1, 2, 3) must come out
    // as #010203.
    const QString page = shortcutsPageHtml(rows, QColor(1, 2, 3));
    EXPECT_EQ(page,
              "<table cellspacing='0' cellpadding='3'>"
              "<tr><td colspan='2' style='padding-top:8px; color:#010203'><b>A&amp;B</b></td></tr>"
              "<tr><td><b>Ctrl+&lt;</b></td><td>less &lt;b&gt;than&lt;/b&gt;</td></tr>"
              "<tr><td><b>Shift+&gt;</b></td><td>x &amp; y</td></tr>"
              "<tr><td colspan='2' style='padding-top:8px; color:#010203'><b>C</b></td></tr>"
              "<tr><td><b>&amp;</b></td><td>amp</td></tr>"
              "</table>");
}

TEST(MainWindowHelp, TheAboutPageNamesADevelopmentBuildAndColoursEveryLink) {
    MainWindow window(HelpSources{offered, {}});
    const QString link = theme::linkColor().name(QColor::HexRgb);
    {
        // An empty version is what makes the page say "development build". The page is built
        // inside showHelp, so it keeps that text after the scope has restored the old version.
        const ScopedVersion version("");
        ASSERT_TRUE(window.parts().help.showHelp("about"));
    }
    EXPECT_EQ(helpTitle(window), "About Velloran");
    const QString page = window.views().helpLabel->text();
    EXPECT_TRUE(page.startsWith("<p><b>Velloran</b> (development build)</p>"))
        << page.toStdString();
    // Counts all anchors and then those that open with the link colour; equal counts mean that no
    // link was left in the label's default colour.
    EXPECT_EQ(page.count("<a "), page.count(QString("<a style='color:%1'").arg(link)));
    EXPECT_EQ(page.count("@link@"), 0);
    EXPECT_TRUE(page.contains("href='https://velloran.org/donate'"));
    EXPECT_TRUE(page.contains(
        "href='https://code.velloran.org/velloran'>code.velloran.org/velloran</a></p>"));
    EXPECT_TRUE(page.contains("THIRD_PARTY_NOTICES.txt"));

    const ScopedVersion version("0.19.1");
    // Asking for the page again rebuilds it, so the version set just above replaces the
    // development build's text.
    ASSERT_TRUE(window.parts().help.showHelp("about"));
    EXPECT_TRUE(window.views().helpLabel->text().startsWith("<p><b>Velloran</b> 0.19.1</p>"));
}

TEST(AboutPageHtml, OffersOnlyTheAddressesSetAndLinksTheNoticesWhereTheyAre) {
    const QString folder = QString::fromStdString(velloran::test::testFolder().string());
    const QString notices = folder + "/THIRD_PARTY_NOTICES.txt";
    QFile file(notices);
    // Opening for writing creates the file. It stays empty, because the page depends on its being
    // there and not on its contents.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder "elsewhere" is never created, so this path names a file that can't exist.
    const QString missing = folder + "/elsewhere/THIRD_PARTY_NOTICES.txt";
    // The last two fields say which sentences the page must hold. The addresses are given in the
    // order docs, donate, source, community, so "only the source" fills the third place.
    const struct {
        const char* name;
        HelpAddresses addresses;
        QString noticesFile;
        bool donate, source;
    } cases[] = {
        {"all set", offered, notices, true, true},
        {"none set", {}, notices, false, false},
        {"only the source", {"", "", offered.source, ""}, notices, false, true},
        {"notices missing", {"", offered.donate, "", ""}, missing, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = aboutPageHtml("1.0", c.addresses, c.noticesFile);
        EXPECT_EQ(page.contains("support its development"), c.donate) << page.toStdString();
        EXPECT_EQ(page.contains("Source code: "), c.source);
        // An address that isn't set has to take its whole sentence with it; a link with an empty
        // target would be the sign that only the address was dropped.
        EXPECT_FALSE(page.contains("href=''"));
        EXPECT_TRUE(page.contains("Figtree, JetBrains Mono and Velloran Symbols"));
        if (c.noticesFile == notices) {
            EXPECT_TRUE(page.contains(QString("href='%1'>THIRD_PARTY_NOTICES.txt</a> beside the "
                                              "program")
                                          .arg(QUrl::fromLocalFile(notices).toString())));
        } else {
            // With the notices missing there is no file link, and the text names the folder that
            // was searched rather than the file's full path.
            EXPECT_FALSE(page.contains("href='file:"));
            EXPECT_TRUE(page.contains("THIRD_PARTY_NOTICES.txt, which should be beside the program "
                                      "but is missing from " +
                                      folder + "/elsewhere"));
        }
    }
    // The version goes into HTML as well, so it has to be escaped like the other texts.
    EXPECT_TRUE(aboutPageHtml("<1>", {}, notices).startsWith("<p><b>Velloran</b> &lt;1&gt;</p>"));
}

// An address needs the https scheme and a host that could belong to a real site. Reserved names
// count in any case and as whole labels at the end of the host: "chat.velloran.INVALID" is
// refused, but "exampleco.com" and "example.com.velloran.org" pass, since they only contain a
// reserved name. Loopback numbers and an empty host are refused too.
TEST(HelpAddresses, OnlyAnHttpsAddressOnARealHostIsOffered) {
    const struct {
        const char* address;
        bool real;
    } cases[] = {
        {"https://velloran.org/docs/app", true},
        {"https://chat.velloran.app/invite?code=a1", true},
        {"", false},
        {"velloran.org/docs/app", false},
        {"http://velloran.org/docs/app", false},
        {"ftp://velloran.org/x", false},
        {"https://velloran.invalid/docs/app", false},
        {"https://chat.velloran.INVALID/invite", false},
        {"https://example.com/donate", false},
        {"https://www.example.org/x", false},
        {"https://donate.example.net", false},
        {"https://velloran.example/x", false},
        {"https://velloran.test/x", false},
        {"https://localhost/docs/app", false},
        {"https://app.localhost/x", false},
        {"https://127.0.0.1/x", false},
        {"https://[::1]/x", false},
        {"https:///docs/app", false},
        {"https://exampleco.com/x", true},
        {"https://example.com.velloran.org/x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isRealAddress(c.address), c.real);
    }
}

TEST(HelpAddresses, OnlyTheRealOnesAreOfferedEachInItsPlace) {
    // A refused address becomes empty in its own field. If the kept ones moved up instead, the
    // community address would turn up as the donation link.
    const HelpAddresses kept =
        offeredOnly({offered.docs, "https://velloran.invalid/donate", "", offered.community});
    EXPECT_EQ(kept.docs, offered.docs);
    EXPECT_EQ(kept.donate, "");
    EXPECT_EQ(kept.source, "");
    EXPECT_EQ(kept.community, offered.community);
    // The reverse pattern: the outer two are refused and the inner two kept, so across both calls
    // each field is seen once kept and once emptied.
    const HelpAddresses swapped =
        offeredOnly({"https://example.com/docs", offered.donate, offered.source, "http://x.org"});
    EXPECT_EQ(swapped.docs, "");
    EXPECT_EQ(swapped.donate, offered.donate);
    EXPECT_EQ(swapped.source, offered.source);
    EXPECT_EQ(swapped.community, "");
}

// Help › Docs, chosen in the window's menu.
void chooseDocs(const MainWindow& window) {
    for (const QAction* entry : window.menuActions().menu->actions())
        if (entry->menu() && entry->text() == "&Help")
            for (QAction* help : entry->menu()->actions())
                if (help->text() == "&Docs") {
                    // Triggers the action as a click would and returns at once, so the failure
                    // below is reached only when the menu has no such entry.
                    help->trigger();
                    return;
                }
    ADD_FAILURE() << "no Help > Docs";
}

TEST(MainWindowHelp, TheDocsOpenTheFirstGuideFoundInAWindowOfTheirOwn) {
    const QString root = QString::fromStdString(velloran::test::testFolder().string());
    const QString withGuide = root + "/withGuide";
    const QString withoutGuide = root + "/withoutGuide";
    ASSERT_TRUE(QDir().mkpath(withGuide));
    ASSERT_TRUE(QDir().mkpath(withoutGuide));
    // Only one of the two folders gets a guide, so the cases can place it first or second in the
    // search.
    QFile guide(withGuide + "/USER_GUIDE.md");
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("# The guide\n\nText.\n");
    guide.close();

    // In the second case the search has to pass a folder without a guide, and the path it then
    // finds contains "..". The tidied path is expected in the window and in the message.
    const struct {
        QStringList folders;
        HelpAddresses addresses;
    } cases[] = {
        {{withGuide, withoutGuide}, offered},
        {{withoutGuide, withGuide + "/../withGuide"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders.join(", ").toStdString());
        MainWindow window(HelpSources{c.addresses, c.folders});
        // Catchers for both schemes are in place before the entry is chosen, so a guide handed to
        // the desktop, as a web page or as a file, would be recorded here.
        const UrlCatcher browser("https");
        const UrlCatcher files("file");
        chooseDocs(window);
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_TRUE(files.opened.isEmpty());
        GuideWindow* shown = window.views().guideWindow;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->guidePath(), withGuide + "/USER_GUIDE.md");
        const auto* text = shown->findChild<QTextBrowser*>("guideText");
        ASSERT_NE(text, nullptr);
        // The file's first line is "# The guide". A first block without the hash shows that the
        // text was read as Markdown and not as plain text.
        EXPECT_EQ(text->document()->begin().text(), "The guide");
        const auto* online = shown->findChild<QLabel*>("guideOnline");
        ASSERT_NE(online, nullptr);
        // The hint about the online docs appears only if there is an address for it, which the
        // second case lacks.
        EXPECT_EQ(online->isHidden(), c.addresses.docs.isEmpty());
        EXPECT_EQ(window.lastMessage(), "Opened the user guide " + withGuide + "/USER_GUIDE.md");

        // Choosing the entry again must reuse the window: the same pointer means that no second
        // one was made.
        chooseDocs(window);
        EXPECT_EQ(window.views().guideWindow, shown) << "one guide window";
    }
}

TEST(MainWindowHelp, WithoutAGuideTheOnlineDocsOpenOrTheMessageSaysWhereItLooked) {
    const QString root = QString::fromStdString(velloran::test::testFolder().string());
    // Neither folder is created, so the search for a local guide fails in every case.
    const QStringList folders = {root + "/a", root + "/b"};
    const QString missing = "No USER_GUIDE.md in " + root + "/a or " + root + "/b";
    // In force for the whole test. The cases with a catcher still work, because QDesktopServices
    // passes an address to a registered handler before it turns to the system.
    const NoBrowser noBrowser;
    const struct {
        const char* name;
        HelpAddresses addresses;
        bool browser;
        QString message;
    } cases[] = {
        {"online", offered, true, "Opened the docs at velloran.org/docs/app"},
        {"no browser", offered, false,
         missing + ", and no browser opened the docs at https://velloran.org/docs/app"},
        {"no address", {}, true, missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(HelpSources{c.addresses, folders});
        // Optional, so that a case can run without a handler for https; the address then goes to
        // the desktop, which has no browser to open it.
        std::optional<UrlCatcher> browser;
        if (c.browser)
            browser.emplace("https");
        chooseDocs(window);
        EXPECT_EQ(window.lastMessage(), c.message);
        EXPECT_EQ(window.views().guideWindow, nullptr);
        if (browser) {
            // In the "no address" case the catcher is present but must receive nothing: the
            // message alone tells the user where the guide was looked for.
            EXPECT_EQ(browser->opened.size(), c.addresses.docs.isEmpty() ? 0 : 1);
        }
    }
}

TEST(MainWindowHelp, TheSupportPageThanksOrSaysWhereToGo) {
    MainWindow window(HelpSources{offered, {}});
    {
        // The block ends the catcher's life before the next part. Were it still registered, it
        // would take the address there and the failure message would never appear.
        const UrlCatcher browser("https");
        windowtest::chooseEntry(window, "supportVelloran");
        EXPECT_EQ(browser.opened, QList<QUrl>({QUrl("https://velloran.org/donate")}));
        EXPECT_EQ(window.lastMessage(),
                  "Opened https://velloran.org/donate: thank you for supporting Velloran");
    }
    {
        const NoBrowser noBrowser;
        windowtest::chooseEntry(window, "supportVelloran");
        EXPECT_EQ(window.lastMessage(),
                  "No browser opened: support Velloran at https://velloran.org/donate");
    }
    // Only the donation address is emptied, so the other addresses show that none of them is
    // opened in its place.
    HelpAddresses withoutDonate = offered;
    withoutDonate.donate.clear();
    MainWindow noDonation(HelpSources{withoutDonate, {}});
    const UrlCatcher browser("https");
    windowtest::chooseEntry(noDonation, "supportVelloran");
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(noDonation.lastMessage(), "This build of Velloran names no donation page");
}

// Packs a feed's body into a data URL, so the checker gets a fixed answer without a server. Base64
// spares the JSON's quotes and spaces from URL escaping.
QString dataFeed(const QByteArray& body) {
    return "data:application/json;base64," + QString::fromLatin1(body.toBase64());
}

// A loopback port nothing listens on.
QString refusedFeed() {
    // Listening without a port number makes the system pick a free one. The number has to be read
    // before close(), since a closed server reports port 0.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return QString("http://127.0.0.1:%1/app/latest.json").arg(port);
}

// Waits for the check's answer to replace "Checking for updates...".
QString answeredPage(MainWindow& window) {
    const QString checking = "<p>Checking for updates...</p>";
    // Runs the event loop for up to 20 seconds, as the answer arrives asynchronously. On a timeout
    // the text is still returned, so the caller's checks fail with "Checking for updates..." in
    // view.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.views().helpLabel->text() != checking; }, 20000));
    return window.views().helpLabel->text();
}

TEST(MainWindowUpdates, ChecksTurnedOffAnswerAtOnce) {
    // Set before the window exists, so the checks are already off whenever the window or its
    // checker reads the variable.
    const ScopedNoUpdates off;
    MainWindow window;
    windowtest::chooseEntry(window, "checkForUpdates");
    // Read straight after the choice, with no wait: with checks off there must be no passing
    // "Checking for updates..." page.
    EXPECT_EQ(window.views().helpLabel->text(),
              "<p>Update checks are off (VELLORAN_NO_UPDATES).</p>");
    EXPECT_EQ(helpTitle(window), "Updates");
    EXPECT_TRUE(window.views().overlay->panelVisible(helpSlot));
    EXPECT_EQ(window.lastMessage(), "Update checks are off (VELLORAN_NO_UPDATES)");
    EXPECT_NE(window.views().updateChecker, nullptr);
    // The window is the checker's parent and so deletes it; nothing else may delete it while the
    // window still uses it.
    EXPECT_EQ(window.views().updateChecker->parent(), &window);
}

TEST(MainWindowUpdates, ThePageOfANewerVersionEscapesTheFeedsTexts) {
    UpdateInfo info;
    info.ok = true;
    info.newer = true;
    info.latestVersion = "1.0<b>";
    info.url = "https://example.invalid/v?a=1&b=2";
    info.message = "Velloran 1.0<b> is available (this is 0.19.1)";
    info.notes = "Faster <curls> & braids\nA second line";
    // Every text of the feed is escaped, the "&" inside the link included, and a line break in the
    // notes becomes <br>. The message gains its full stop here. "@link@" stays in, because the
    // colour is filled in only when the page is shown.
    EXPECT_EQ(updatePageHtml(info),
              "<p>Velloran 1.0&lt;b&gt; is available (this is 0.19.1).</p>"
              "<p><b>What's new</b><br>Faster &lt;curls&gt; &amp; braids<br>A second line</p>"
              "<p><a style='color:@link@' href='https://example.invalid/v?a=1&amp;b=2'>Download "
              "Velloran 1.0&lt;b&gt;</a>, close Velloran and unzip it in place of this folder "
              "(your settings are kept).</p>");

    // Without notes the "What's new" paragraph goes altogether, heading included, while the
    // download link stays.
    info.notes.clear();
    const QString withoutNotes = updatePageHtml(info);
    EXPECT_FALSE(withoutNotes.contains("What's new"));
    EXPECT_TRUE(withoutNotes.contains("Download Velloran"));

    // A feed whose link was not an https address offers none.
    info.url.clear();
    EXPECT_EQ(updatePageHtml(info),
              "<p>Velloran 1.0&lt;b&gt; is available (this is 0.19.1).</p>"
              "<p>The update feed gave no https link to download Velloran 1.0&lt;b&gt;.</p>");

    // The link and the notes are still empty here, but with nothing newer the page is the message
    // alone and doesn't complain about the missing link.
    info.newer = false;
    info.message = "Velloran 0.19.1 is the latest version";
    EXPECT_EQ(updatePageHtml(info), "<p>Velloran 0.19.1 is the latest version.</p>");
}

TEST(MainWindowUpdates, TheFeedsAnswerBecomesThePageInTheLinkColour) {
    MainWindow window;
    const ScopedVersion version("");
    // The feed is replaced before the check is chosen, because choosing the entry starts the
    // request.
    const ScopedTestFeedUrl feed(
        dataFeed(R"({"version": "9.0.0", "url": "https://example.invalid/9", "notes": "New"})"));
    windowtest::chooseEntry(window, "checkForUpdates");
    const QString page = answeredPage(window);
    // An empty version asks as "0".
    EXPECT_TRUE(page.startsWith("<p>Velloran 9.0.0 is available (this is 0).</p>"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("<p><b>What's new</b><br>New</p>"));
    EXPECT_TRUE(
        page.contains(QString("<a style='color:%1'").arg(theme::linkColor().name(QColor::HexRgb))));
    // The shown page has the real colour where updatePageHtml left its placeholder.
    EXPECT_EQ(page.count("@link@"), 0);
    EXPECT_EQ(helpTitle(window), "Updates");
    EXPECT_EQ(window.lastMessage(), "Velloran 9.0.0 is available (this is 0)");
}

TEST(MainWindowUpdates, ARefusedConnectionLeavesOneParagraph) {
    MainWindow window;
    const ScopedTestFeedUrl feed(refusedFeed());
    // Puts another page up first, so the next checks show that the text and the title are both
    // replaced before any answer arrives.
    window.parts().help.showHelp("shortcuts");
    windowtest::chooseEntry(window, "checkForUpdates");
    // At once, in place of the shortcuts.
    EXPECT_EQ(window.views().helpLabel->text(), "<p>Checking for updates...</p>");
    EXPECT_EQ(helpTitle(window), "Updates");

    const QString page = answeredPage(window);
    // The rest of the sentence is the network's own wording, which varies by system, so only the
    // beginning and the end are compared.
    EXPECT_TRUE(page.startsWith("<p>Couldn't reach the update feed: ")) << page.toStdString();
    EXPECT_TRUE(page.endsWith(".</p>"));
    EXPECT_EQ(page.count("<p>"), 1);
    // Cuts off the 3 characters of "<p>" and the 4 of "</p>", 7 in all. For "<p>ab.</p>", 10 long,
    // mid(3, 3) leaves "ab.". The status message is the same sentence without its full stop.
    EXPECT_EQ(window.lastMessage() + ".", page.mid(3, page.size() - 7));
}

} // namespace
} // namespace velloran::app
