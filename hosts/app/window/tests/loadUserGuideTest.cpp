/*
 * Loads Markdown guides into a QTextDocument and checks what a reader would meet there: the title,
 * section links that lead somewhere, and pictures that fit their place. Two helpers walk the
 * document's blocks and fragments to collect pictures, anchor names and links. The tests run them
 * on the real guide, then on a small one written for the purpose, and the last test covers a guide
 * that cannot be read.
 */
#include "app/window/loadUserGuide.h"

#include "../../ui/tests/qtPrinters.h"
#include "testing/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran::app {
namespace {

// A picture as the document lays it out, with its table state kept because the width limit is
// smaller inside a table.
struct Picture {
    QTextImageFormat format;
    bool inTable = false;
};

// Collects the pictures in reading order. Neighbouring pictures with the same format share one
// fragment, with one character for each, so the fragment's length is counted rather than the
// fragment itself.
std::vector<Picture> picturesOf(const QTextDocument& document) {
    std::vector<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int at = 0; at < it.fragment().length(); ++at)
                    pictures.push_back({it.fragment().charFormat().toImageFormat(),
                                        QTextCursor(block).currentTable() != nullptr});
    return pictures;
}

// Every anchor name of the document, and every link to a place in it ("#name").
void anchorsAndLinks(const QTextDocument& document, QSet<QString>& names, QStringList& links) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Qt marks both link sources and link targets as anchors, so one fragment can supply
            // names, a link or both.
            if (!format.isAnchor())
                continue;
            for (const QString& name : format.anchorNames())
                names.insert(name);
            // Links to other places are left out. The "#" is cut off so that the rest can be
            // looked up among the names.
            if (format.anchorHref().startsWith(QLatin1Char('#')))
                links << format.anchorHref().mid(1);
        }
}

QString docsFile(const char* name) {
    return QStringLiteral(VELLORAN_DOCS_DIR "/") + QString::fromUtf8(name);
}

TEST(LoadUserGuide, TheGuideLoadsWithItsTitleEverySectionLinkAndEveryPicture) {
    QTextDocument document;
    ASSERT_EQ(loadUserGuide(document, docsFile("USER_GUIDE.md")), QString());
    const QTextBlock first = document.begin();
    EXPECT_EQ(first.blockFormat().headingLevel(), 1);
    EXPECT_EQ(first.text(), QStringLiteral("Velloran user guide"));

    QSet<QString> names;
    QStringList links;
    anchorsAndLinks(document, names, links);
    // With no links found, the loop below would pass without checking anything.
    ASSERT_FALSE(links.isEmpty());
    for (const QString& link : links)
        EXPECT_TRUE(names.contains(link)) << "no section " << link.toStdString();

    QFile file(docsFile("USER_GUIDE.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Counts the picture marks in the source, so a picture lost in loading shows as a difference.
    // This also means the guide's text cannot use these two characters for anything but a picture.
    const qsizetype written = QString::fromUtf8(file.readAll()).count(QStringLiteral("!["));
    const std::vector<Picture> pictures = picturesOf(document);
    ASSERT_EQ(qsizetype(pictures.size()), written);
    for (const Picture& picture : pictures) {
        const QUrl name(picture.format.name());
        SCOPED_TRACE(name.toString().toStdString());
        // The loader has to turn the guide's relative picture names into file addresses, or they
        // could not be opened from here.
        ASSERT_TRUE(name.isLocalFile());
        const QSize size = QImageReader(name.toLocalFile()).size();
        ASSERT_TRUE(size.isValid());
        // Pictures are at most 240 wide in a table and 720 elsewhere, and are not enlarged past
        // their own width. The height keeps the proportions to within one pixel for rounding.
        EXPECT_LE(picture.format.width(), picture.inTable ? 240 : 720);
        EXPECT_LE(picture.format.width(), size.width());
        EXPECT_NEAR(picture.format.height(), picture.format.width() * size.height() / size.width(),
                    1.0);
    }
    // Asks the document for the picture by name, which is how the image is fetched when the page
    // is painted.
    const QVariant drawn =
        document.resource(QTextDocument::ImageResource, QUrl(pictures.front().format.name()));
    EXPECT_FALSE(drawn.value<QImage>().isNull()) << "read from its file when drawn";
}

TEST(LoadUserGuide, RepeatedHeadingsAreNumberedAndPicturesFitTheirPlace) {
    const QString folder = QString::fromStdString(velloran::test::testFolder().string());
    // Wider than both limits and twice as wide as high, so it comes out as 720 by 360 in the text
    // and 240 by 120 in the table.
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(folder + "/wide.png"));
    QFile guide(folder + "/guide.md");
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    // Holds two equal headings, a picture that is not on disk, and the same wide picture both
    // outside and inside a table.
    guide.write("# Start\n\n## Notes\n\ntext\n\n## Notes\n\n![a](wide.png) ![b](gone.png)\n\n"
                "| A | B |\n|---|---|\n| x | ![c](wide.png) |\n");
    // Closing writes out buffered text, so the loader sees the complete guide.
    guide.close();

    QTextDocument document;
    ASSERT_EQ(loadUserGuide(document, folder + "/guide.md"), QString());
    QSet<QString> names;
    QStringList links;
    anchorsAndLinks(document, names, links);
    // The first "Notes" keeps the plain name and the second gets "-1", so links to the two stay
    // apart.
    EXPECT_EQ(names, QSet<QString>({"start", "notes", "notes-1"}));

    const std::vector<Picture> pictures = picturesOf(document);
    ASSERT_EQ(pictures.size(), 3u);
    // The names are compared as text, so the path is tidied here to match the form expected in the
    // document.
    const QString wideName = QUrl::fromLocalFile(QDir::cleanPath(folder + "/wide.png")).toString();
    // The missing picture keeps the name as written and has no size, while the pictures around it
    // still load.
    const struct {
        QString name;
        double width;
        double height;
        bool inTable;
    } expected[] = {
        {wideName, 720, 360, false},
        {"gone.png", 0, 0, false},
        {wideName, 240, 120, true},
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures[i].format.name(), expected[i].name);
        EXPECT_EQ(pictures[i].format.width(), expected[i].width);
        EXPECT_EQ(pictures[i].format.height(), expected[i].height);
        EXPECT_EQ(pictures[i].inTable, expected[i].inTable);
    }
}

TEST(LoadUserGuide, AGuideThatCannotBeReadSaysWhichAndLeavesTheDocument) {
    const QString path =
        QString::fromStdString(velloran::test::testFolder().string()) + "/missing.md";
    // Starts with text of its own, so that a loader which cleared the document before reading the
    // file would be caught.
    QTextDocument document(QStringLiteral("before"));
    const QString message = loadUserGuide(document, path);
    // Only the start is compared, because the reason after the colon comes from the system and may
    // vary.
    EXPECT_TRUE(message.startsWith("Cannot read the user guide " + path + ": "))
        << message.toStdString();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("before"));
}

} // namespace
} // namespace velloran::app
