/*
 * Reads a Markdown file into the document, then edits the result in two passes: headings get
 * anchor names that links can jump to, and pictures get full file addresses and a width that fits.
 * Both passes work on the parsed blocks, so they must follow the Markdown step. An empty return
 * means success; if the file cannot be opened, the document is left untouched.
 */
#include "app/window/loadUserGuide.h"

#include "app/window/guideAnchorName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

void nameHeadings(QTextDocument& document) {
    std::map<QString, int> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text().isEmpty())
            continue;
        QString name = guideAnchorName(block.text());
        // Repeated headings stay distinct: three called "Setup" become "setup", "setup-1" and
        // "setup-2".
        if (const int earlier = seen[name]++; earlier > 0)
            name += QLatin1Char('-') + QString::number(earlier);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames({name});
        QTextCursor cursor(block);
        // Selects the whole heading, and merging then adds the anchor while keeping the heading's
        // other formatting.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(anchor);
    }
}

// The picture's format with its file's address and a size that fits; unchanged when the file
// cannot be read.
QTextImageFormat placedPicture(QTextImageFormat picture, const QDir& folder, int widest) {
    const QUrl name(picture.name());
    // A picture with a web address keeps its format as it is.
    if (!name.isRelative() && !name.isLocalFile())
        return picture;
    const QString file =
        name.isLocalFile() ? name.toLocalFile() : folder.absoluteFilePath(name.path());
    // Asks the reader for the size alone, without decoding the picture.
    const QSize size = QImageReader(file).size();
    if (!size.isValid() || size.isEmpty())
        return picture;
    // Shrinks but never enlarges: at a widest of 600, a 1200 x 800 picture becomes 600 x 400,
    // while a 300 wide one keeps its size.
    const double scale = std::min(1.0, double(widest) / double(size.width()));
    picture.setName(QUrl::fromLocalFile(file).toString());
    picture.setWidth(std::round(size.width() * scale));
    picture.setHeight(std::round(size.height() * scale));
    return picture;
}

void placePictures(QTextDocument& document, const QDir& folder, const GuidePictureWidths& widths) {
    // Changes are collected first and applied after the walk, because setting formats during it
    // could disturb the fragments being iterated. The positions stay valid since only formats
    // change, not text.
    std::vector<std::pair<int, QTextImageFormat>> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // Pictures inside a table have their own width limit.
            const bool inTable = QTextCursor(block).currentTable() != nullptr;
            const QTextImageFormat placed =
                placedPicture(fragment.charFormat().toImageFormat(), folder,
                              inTable ? widths.table : widths.text);
            // Pictures of one format side by side make one fragment: one character each.
            for (int at = 0; at < fragment.length(); ++at)
                pictures.emplace_back(fragment.position() + at, placed);
        }
    QTextCursor cursor(&document);
    for (const auto& [position, picture] : pictures) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture);
    }
}

} // namespace

QString loadUserGuide(QTextDocument& document, const QString& path,
                      const GuidePictureWidths& widths) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the user guide %1: %2").arg(path, file.errorString());
    const QString text = QString::fromUtf8(file.readAll());
    const QDir folder = QFileInfo(path).absoluteDir();
    // The closing slash marks this as a folder; without it, relative links would resolve against
    // the parent folder.
    document.setBaseUrl(QUrl::fromLocalFile(folder.absolutePath() + QLatin1Char('/')));
    document.setMarkdown(text);
    nameHeadings(document);
    placePictures(document, folder, widths);
    return {};
}

} // namespace velloran::app
