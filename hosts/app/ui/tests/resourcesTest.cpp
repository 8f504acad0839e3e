/*
 * Checks the files built into the program under :/velloran and what Qt makes of them in the test
 * process: which files exist, how the icons draw, how the fonts register and which glyphs they
 * supply. It also checks two image formats and the platform the tests run on. Folder contents come
 * through filesIn, and the icon and brush tests open the files by their resource paths.
 * Application fonts are state of the whole process, so the registration test needs the three theme
 * fonts to be the first ones registered.
 */
#include "themeFixtures.h"

#include "app/ui/styleSheet.h"
#include "app/ui/themeChoice.h"
#include "app/ui/themeFonts.h"

#include "brush/brushToolCatalog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QOpenGLContext>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velloran::app {
namespace {

// Gives bare names without the folder, sorted by name, so a test can compare the whole list at
// once: a missing file and an extra one both break the equality.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(resourcesTest, TheTreesHoldTheIconsFontsAndThemes) {
    QStringList icons;
    for (const char* glyph :
         {"cards",        "close",        "export", "eye",    "falloff_hard", "falloff_linear",
          "falloff_soft", "frame",        "graph",  "groups", "layers",       "logo",
          "menu",         "more",         "pause",  "pen",    "play",         "redo",
          "skip_back",    "skip_forward", "sun",    "undo",   "wave"})
        icons << QStringLiteral("ui_%1.svg").arg(QLatin1StringView(glyph));
    for (const char* brush :
         {"attract", "clump",  "comb",   "curl",   "cut",        "direction", "draw",    "erase",
          "flow",    "freeze", "length", "lift",   "noise",      "paint",     "part",    "place",
          "select",  "shape",  "slide",  "smooth", "straighten", "twist",     "unfreeze"})
        icons << QStringLiteral("velloran_%1.svg").arg(QLatin1StringView(brush));
    // The list was filled in two groups, while the folder listing comes back in name order.
    // Without this sort equal sets could compare as different.
    icons.sort();
    // 23 interface glyphs and 23 brush icons make 46, so a name dropped from either list above is
    // noticed here before the folder is compared.
    EXPECT_EQ(icons.size(), 46);
    EXPECT_EQ(filesIn(QStringLiteral(":/velloran/icons")), icons);
    EXPECT_EQ(
        filesIn(QStringLiteral(":/velloran/fonts")),
        (QStringList{QStringLiteral("Figtree[wght].ttf"), QStringLiteral("JetBrainsMono[wght].ttf"),
                     QStringLiteral("VelloranSymbols.ttf")}));
    EXPECT_EQ(filesIn(QStringLiteral(":/velloran/style")),
              (QStringList{QStringLiteral("arrow_down.svg"), QStringLiteral("arrow_up.svg")}));
    EXPECT_EQ(filesIn(QStringLiteral(":/velloran/themes")),
              (QStringList{QStringLiteral("charcoal.json"), QStringLiteral("playful.json"),
                           QStringLiteral("polar.json"), QStringLiteral("studio.json")}));
}

TEST(resourcesTest, EveryBrushToolHasItsIcon) {
    for (const BrushToolInfo& tool : brushToolCatalog()) {
        // The path is built from the tool's icon, while its key only labels the failure. An icon
        // value of "comb" opens velloran_comb.svg.
        QFile icon(QStringLiteral(":/velloran/icons/velloran_%1.svg")
                       .arg(QString::fromStdString(tool.icon)));
        EXPECT_TRUE(icon.open(QIODevice::ReadOnly)) << tool.key;
    }
}

// Tinting recolours every pixel and keeps its coverage: an icon must be one colour on
// transparency, and must not touch the edge of its 24 px box (a stroke cut off there).
TEST(resourcesTest, IconsAreSingleColourStrokesInsideTheirBox) {
    for (const QString& name : filesIn(QStringLiteral(":/velloran/icons"))) {
        SCOPED_TRACE(name.toStdString());
        QSvgRenderer renderer(QStringLiteral(":/velloran/icons/") + name);
        ASSERT_TRUE(renderer.isValid());
        // With the default size and the view box both 24 by 24, one unit of the drawing is one
        // pixel of the image below, so the edge test in pixels is also a test in icon units.
        EXPECT_EQ(renderer.defaultSize(), QSize(24, 24));
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it must be cleared before anything is drawn
        // over it.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is converted and replaced.
            QPainter painter(&image);
            renderer.render(&painter);
        }
        // The straight format stores colour without the coverage multiplied in: white at alpha 128
        // is held as 128, 128, 128 when premultiplied and as 255, 255, 255 here.
        image = image.convertToFormat(QImage::Format_ARGB32);
        int covered = 0;
        bool touchesEdge = false;
        bool oneColour = true;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                // This comes before the alpha limit of 128 on purpose: even a faint antialiased
                // pixel in row or column 0 or 23 means the stroke reaches the border.
                touchesEdge |= x == 0 || y == 0 || x == 23 || y == 23;
                // Colour is judged only where coverage is at least about half. Dividing by a small
                // alpha magnifies rounding: at alpha 3 a premultiplied channel has just the steps
                // 0 to 3.
                if (qAlpha(pixel) < 128)
                    continue;
                ++covered;
                // The one colour is white, with room for rounding: a channel of 253 passes and 252
                // fails.
                oneColour &= std::abs(qRed(pixel) - 255) <= 2 &&
                             std::abs(qGreen(pixel) - 255) <= 2 &&
                             std::abs(qBlue(pixel) - 255) <= 2;
            }
        // An empty drawing would pass both checks below, because touchesEdge and oneColour keep
        // their starting values when no pixel is covered.
        EXPECT_GE(covered, 20);
        EXPECT_FALSE(touchesEdge);
        EXPECT_TRUE(oneColour);
    }
}

TEST(resourcesTest, TheFontsRegisterOnceUnderTheirFamilies) {
    EXPECT_TRUE(theme::loadFonts());
    // Asking for fonts again and again must not register the files again. If it did, the ids after
    // 2 would be in use and the check of id 3 would fail.
    for (int i = 0; i < 100; ++i) {
        theme::uiFont(13, 600);
        theme::monoFont(12, 500);
    }
    // Application fonts are numbered from 0 in this process: a fourth registration would take 3.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(0).contains(theme::uiFamily()));
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(1).contains(theme::monoFamily()));
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(2).contains(theme::symbolFamily()));
    // Qt returns an empty list for an id that was never given out.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(3).isEmpty());

    const QFont ui = theme::uiFont(13, 600);
    // QFontInfo reports the font that was really matched, whereas QFont only repeats the request.
    // A font that failed to load would show up here as a substitute family.
    EXPECT_EQ(QFontInfo(ui).family(), QStringLiteral("Figtree"));
    EXPECT_EQ(ui.pixelSize(), 13);
    EXPECT_EQ(ui.weight(), QFont::Weight(600));
    EXPECT_EQ(ui.styleHint(), QFont::SansSerif);
    const QFont mono = theme::monoFont(12, 800);
    EXPECT_EQ(QFontInfo(mono).family(), QStringLiteral("JetBrains Mono"));
    EXPECT_EQ(mono.weight(), QFont::Weight(800));
    EXPECT_EQ(mono.styleHint(), QFont::Monospace);
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
}

// The signs the panels write ("ⓘ" notes, "⚠" warnings, section arrows) are in neither text
// font: each must come out as a real glyph of the symbol font, never as a missing-glyph box.
TEST(resourcesTest, TheSignsTheInterfaceWritesHaveGlyphs) {
    const QString signs = QStringLiteral("ⓘ⚠▸▾←");
    QLabel styled;
    styled.setStyleSheet(theme::styleSheet());
    // Applies the style sheet without showing the label, so that styled.font() below returns the
    // font the sheet chooses.
    styled.ensurePolished();
    for (const QFont& font : {theme::uiFont(13, 500), theme::monoFont(12, 500), styled.font()}) {
        SCOPED_TRACE(font.families().join(u',').toStdString());
        // The leading letter puts ordinary text and signs on one line, so the signs are found by
        // fallback from the text font.
        QTextLayout layout(QStringLiteral("a") + signs, font);
        layout.beginLayout();
        // The layout has no glyph runs until a line has been created in it.
        layout.createLine();
        layout.endLayout();
        qsizetype symbolGlyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const bool symbols = run.rawFont().familyName() == theme::symbolFamily();
            for (const quint32 glyph : run.glyphIndexes()) {
                // Index 0 is the missing-glyph box in a font.
                EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
                symbolGlyphs += symbols ? 1 : 0;
            }
        }
        // Each sign is a single UTF-16 unit, so signs.size() is 5. The letter "a" must not add to
        // the count, which would make it 6 if the symbol font drew it too.
        EXPECT_EQ(symbolGlyphs, signs.size());
    }
}

TEST(resourcesTest, TgaAndTiffImagesCanBeRead) {
    // The list depends on the image plugins Qt finds when it runs. TGA and TIFF come from such
    // plugins and not from Qt's core image code.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    EXPECT_TRUE(formats.contains("tga"));
    EXPECT_TRUE(formats.contains("tiff"));
}

TEST(resourcesTest, OffscreenTestsGetNoOpenGlContext) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // The environment must already hold this value when the test runs, since the test reads it and
    // does not set it.
    EXPECT_EQ(qgetenv("QT_QPA_OFFSCREEN_NO_GLX"), QByteArray("1"));
    QOpenGLContext context;
    EXPECT_FALSE(context.create());
}

} // namespace
} // namespace velloran::app
