#pragma once

#include <QString>

class QTextDocument;

namespace velloran::app {

// The widest a picture of the guide shows, in pixels: in the text, and in a table's cell.
struct GuidePictureWidths {
    int text = 720;
    int table = 240;
};

// Replaces the document by the user guide at `path` (Markdown, UTF-8): each heading an anchor
// under the name its section links give it (a repeated name gets "-1", "-2", ...), each picture
// named by its file's address, resolved from the guide's folder, and sized to fit the widths
// (a picture that cannot be read keeps its name). The pictures are read when drawn. Returns the
// message when the guide cannot be read, the document then left as it was; else empty.
QString loadUserGuide(QTextDocument& document, const QString& path,
                      const GuidePictureWidths& widths = {});

} // namespace velloran::app
