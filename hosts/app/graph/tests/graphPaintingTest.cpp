/*
 * Paints small graphs into images and compares chosen pixels with colours worked out separately.
 * Most painting tests build a GraphViewState with stateOf, change a few of its fields, paint it
 * through painted and read single points with pixel. Expected translucent colours are built from
 * the bottom up, starting at sheet and adding layers with over. The helpers for times, labels,
 * message boxes and header shapes are also called directly, and the text cache is tested by the
 * layouts it returns and counts. The current theme is state shared by the painting and the
 * expected colours, so both must be taken under the same theme.
 */
#include "graphFixtures.h"

#include "app/graph/GraphPaintCache.h"
#include "app/graph/graphPainting.h"
#include "app/ui/graphColors.h"
#include "app/ui/tests/widgetImages.h"
#include "app/ui/themeChoice.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using graphtest::nodeItem;
using graphtest::stateOf;

// Paints with neither a cache nor a dirty rectangle, so the result is the plain reference for
// other ways of painting. A new QImage holds undefined pixels; the opaque black fill gives
// translucent paint a known ground, the same one that sheet assumes.
QImage painted(const GraphViewState& state, const QSize& size = QSize(600, 400)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintGraph(painter, state, size);
    return image;
}

// Replaces the colour's own alpha rather than multiplying it. Callers pass 8-bit alphas as
// fractions, such as 220 / 255.0.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The sheet the graph lies on, over the black the images start from.
QColor sheet() { return over(withAlpha(theme::background(), 110 / 255.0), Qt::black); }

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// A node without ports (160 x 62) at (100, 100): its body at (130, 140), its header at
// (220, 126).
NodeItem plainNode(const std::string& name = "n") { return nodeItem(name, {100, 100}, {}, {}); }

TEST(graphPainting, TimesShowOneDecimalBelowTenAndNoneBelowAHundredth) {
    const std::pair<double, const char*> cases[] = {
        {3.456, "3.5 ms"},  {12.6, "13 ms"},
        {0.04, ""},         {9.96, "10.0 ms"},
        {10.0, "10 ms"},    {-1.0, ""},
        {std::nan(""), ""}, {std::numeric_limits<double>::infinity(), ""},
    };
    // The form is chosen by the value before rounding: 9.96 is below ten, so it keeps its decimal
    // and becomes "10.0 ms", while 10.0 itself gives "10 ms". Negative, NaN and infinite times
    // give an empty text.
    for (const auto& [milliseconds, shown] : cases)
        EXPECT_EQ(evaluationTimeText(milliseconds), QString::fromUtf8(shown)) << milliseconds;

    GraphViewState state = stateOf({plainNode()});
    const QImage untimed = painted(state);
    // Whole images are compared here, so a time whose text is empty must leave no mark at all,
    // while 3.456 must change at least one pixel.
    state.nodeStats["n"] = 0.04;
    EXPECT_EQ(painted(state), untimed);
    state.nodeStats["n"] = 3.456;
    EXPECT_NE(painted(state), untimed);
}

// Paints the node plain first, then bypassed with every mark switched on at once. Only the body is
// expected at half alpha over the sheet; the badge, pill and outline must reach their full
// colours, which would fail if the fade covered the whole node with its marks.
TEST(graphPainting, ABypassedNodeFadesButItsMarksStayWhole) {
    GraphViewState state = stateOf({plainNode()});
    EXPECT_TRUE(pixelNear(pixel(painted(state), 130, 140), over(theme::nodeBody(), sheet())));

    state.nodes[0].bypass = true;
    state.nodeMessages["n"] = "broken";
    state.viewNode = "n";
    state.currentNode = "n";
    state.selection = {"n"};
    const QImage image = painted(state);
    EXPECT_TRUE(
        pixelNear(pixel(image, 130, 140), over(withAlpha(theme::nodeBody(), 0.5), sheet())));
    // The "!" badge round the top-right corner (260, 100), the "VIEWING" pill above the node
    // and the current node's outline 1 outside it.
    EXPECT_TRUE(pixelNear(pixel(image, 265, 100), theme::graphError()));
    EXPECT_TRUE(pixelNear(pixel(image, 112, 88), theme::blueLight()));
    EXPECT_TRUE(pixelNear(pixel(image, 180, 98), theme::nodeSelected()));
}

// Both badges want the corner at (260, 100), and the message wins it. The samples lie 5 left of a
// badge's centre: 255 for the one at the corner, 235 for the one moved to 240. A note without a
// message therefore has to show at 255.
TEST(graphPainting, TheNoteBadgeMovesTwentyLeftOfTheMessageBadge) {
    GraphViewState state = stateOf({plainNode()});
    state.nodeNotes["n"] = "reads no map";
    EXPECT_TRUE(pixelNear(pixel(painted(state), 255, 100), theme::graphNote()));
    state.nodeMessages["n"] = "broken";
    const QImage both = painted(state);
    EXPECT_TRUE(pixelNear(pixel(both, 235, 100), theme::graphNote()));
    EXPECT_TRUE(pixelNear(pixel(both, 255, 100), theme::graphError()));
}

// Node b covers y 70 to 132, so (220, 115) is b's body when b is on top and a's header when a is.
// In list order b comes last and hides a, so seeing the header colour there proves that a was
// raised.
TEST(graphPainting, TheCurrentNodeIsDrawnLastWithTheWideOutline) {
    // b lies over a's header; a's category colours its header.
    NodeItem a = plainNode("a");
    a.category = "look";
    NodeItem b = nodeItem("b", {100, 70}, {}, {});
    GraphViewState state = stateOf({a, b});
    const QColor header = theme::nodeCategoryColor("look");
    EXPECT_TRUE(pixelNear(pixel(painted(state), 220, 115), over(theme::nodeBody(), sheet())));

    state.currentNode = "a"; // current but not selected
    const QImage current = painted(state);
    EXPECT_TRUE(pixelNear(pixel(current, 220, 115), header));
    // Row 98 at x 180 also lies within b, so the outline shows here only if it is raised together
    // with its node.
    EXPECT_TRUE(pixelNear(pixel(current, 180, 98), theme::nodeSelected()));

    // Selected but not current: above b still, outlined 1.5 wide, which leaves that row mixed.
    state.currentNode = "";
    state.selection = {"a"};
    const QImage selected = painted(state);
    EXPECT_TRUE(pixelNear(pixel(selected, 220, 115), header));
    EXPECT_FALSE(pixelNear(pixel(selected, 180, 98), theme::nodeSelected()));
}

// A wire entry reads as source node, output, target node, input, so {0, 0, 1, 0} joins a's first
// output to b's first input. Row 185 is sampled because it touches the loop's floor at 186 and is
// clear of both nodes.
TEST(graphPainting, WiresTakeTheirOutputsColourAndAPickedUpWireIsNotDrawn) {
    // Output (160, 45) into an input 10 right of it: a loop whose floor runs at y 186.
    GraphViewState state =
        stateOf({nodeItem("a", {0, 0}, {}, {"Guides"}), nodeItem("b", {170, 100}, {"Guides"}, {})},
                {{0, 0, 1, 0}});
    EXPECT_TRUE(pixelNear(pixel(painted(state), 165, 185),
                          over(withAlpha(theme::portColor("Guides"), 220 / 255.0), sheet())));
    state.selectedWire = 0;
    EXPECT_TRUE(pixelNear(pixel(painted(state), 165, 185), theme::nodeSelected()));
    // A picked-up wire is named by the node and input it was taken from, not by its index. The
    // wire is still the selected one here, so being detached has to win over being selected, and
    // bare sheet remains.
    state.dragMode = DragMode::Wire;
    state.wireDetachedNode = 1;
    state.wireDetachedInput = 0;
    EXPECT_TRUE(pixelNear(pixel(painted(state), 165, 185), sheet()));
}

// The bounds of this path have zero height. Qt treats such a QRectF as empty, and its intersects
// returns false for an empty rectangle, so a visibility test built on bare bounds would drop the
// wire. The second paint, limited to x 200 to 260 and y 20 to 80, holds the sample (230, 45) and
// covers that case.
TEST(graphPainting, AWireBetweenPortsAtOneHeightIsDrawn) {
    // Output (160, 45) straight into the input (300, 45): a curve with no height.
    GraphViewState state =
        stateOf({nodeItem("a", {0, 0}, {}, {"Strands"}), nodeItem("b", {300, 0}, {"Strands"}, {})},
                {{0, 0, 1, 0}});
    const QColor wire = over(withAlpha(theme::portColor("Strands"), 220 / 255.0), sheet());
    EXPECT_TRUE(pixelNear(pixel(painted(state), 230, 45), wire));
    // Also when only a rectangle around it is painted.
    QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        paintGraph(painter, state, QSize(600, 400), nullptr, QRect(200, 20, 60, 60));
    }
    EXPECT_TRUE(pixelNear(pixel(image, 230, 45), wire));
}

// Wires must land where the painter's own transform puts them, and at the resolution of the
// device. The state is the loop whose floor is sampled at (165, 185) elsewhere, so both expected
// positions follow from that point.
TEST(graphPainting, TheWireLayerFollowsThePaintersTransformAndPixelRatio) {
    const GraphViewState state =
        stateOf({nodeItem("a", {0, 0}, {}, {"Guides"}), nodeItem("b", {170, 100}, {"Guides"}, {})},
                {{0, 0, 1, 0}});
    const QColor wire = over(withAlpha(theme::portColor("Guides"), 220 / 255.0), sheet());

    QImage moved(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
    moved.fill(Qt::black);
    {
        QPainter painter(&moved);
        painter.translate(50, 20);
        paintGraph(painter, state, QSize(550, 380));
    }
    // The translation moves the sample to (165 + 50, 185 + 20) = (215, 205). The old place has to
    // be bare sheet, or the wires were drawn without the translation.
    EXPECT_TRUE(pixelNear(pixel(moved, 215, 205), wire));
    EXPECT_TRUE(pixelNear(pixel(moved, 165, 185), sheet()));

    QImage sharp(QSize(1200, 800), QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(2);
    sharp.fill(Qt::black);
    {
        QPainter painter(&sharp);
        paintGraph(painter, state, QSize(600, 400));
    }
    // At ratio 2 the floor at y 186 lies at device row 372, so row 371 is on the wire. Row 380 is
    // 190 in logical units, below the wire. pixelColor counts device pixels, whatever the image's
    // ratio.
    EXPECT_TRUE(pixelNear(pixel(sharp, 330, 371), wire));
    EXPECT_TRUE(pixelNear(pixel(sharp, 330, 380), sheet()));
}

// If each wire were blended straight onto the sheet, the upper one at alpha 220 would let 35/255
// of the lower one through. The expected colour has no part of the lower wire, so on a crossing
// the later wire replaces the earlier one and the alpha is applied once.
TEST(graphPainting, CrossingWiresKeepTheirOrderAndOneAlpha) {
    // A wire runs along y 45 from a to b, and the later one from c up to d crosses it at its
    // middle (280, 45), on top; 3 times magnified both cover the pixels there.
    GraphViewState state = stateOf(
        {nodeItem("a", {0, 0}, {}, {"Guides"}), nodeItem("b", {400, 0}, {"Guides"}, {}),
         nodeItem("c", {0, 200}, {}, {"Strands"}), nodeItem("d", {400, -200}, {"Strands"}, {})},
        {{0, 0, 1, 0}, {2, 0, 3, 0}});
    state.zoom = 3;
    state.pan = QPointF(-500, 0);
    const QImage image = painted(state);
    // The crossing (280, 45) goes to (280 * 3 - 500, 45 * 3) = (340, 135), well inside the image;
    // without the pan it would lie at x 840, outside it.
    const QPointF crossing = state.toView(state.wires[0].path.pointAtPercent(0.5));
    EXPECT_TRUE(pixelNear(pixel(image, int(crossing.x()), int(crossing.y())),
                          over(withAlpha(theme::portColor("Strands"), 220 / 255.0), sheet())));
}

// labelPosition has to agree with Qt's own alignment, so that a label drawn from a kept size does
// not shift against drawText. For a text w wide and h high, right and bottom alignment in this
// rectangle gives (90 - w, 38 - h). The image is never filled, since only measurements are taken
// from it.
TEST(graphPainting, LabelsLandWhereDrawTextPutsThem) {
    QImage image(QSize(200, 100), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(theme::uiFont(11, 600));
    const QRectF rect(10, 20, 80, 18);
    const QString text = QStringLiteral("strands");
    const QSizeF extent = painter.boundingRect(QRectF(), Qt::AlignLeft, text).size();
    for (const int flags :
         {int(Qt::AlignLeft | Qt::AlignVCenter), int(Qt::AlignRight | Qt::AlignVCenter),
          int(Qt::AlignCenter), int(Qt::AlignLeft | Qt::AlignTop),
          int(Qt::AlignRight | Qt::AlignBottom)}) {
        const QPointF expected = painter.boundingRect(rect, flags, text).topLeft();
        const QPointF at = labelPosition(rect, flags, extent);
        EXPECT_NEAR(at.x(), expected.x(), 1e-6) << flags;
        EXPECT_NEAR(at.y(), expected.y(), 1e-6) << flags;
    }
}

// The state mixes port labels, a time, the view pill and a name too long for its node, so cut
// texts are compared as well.
TEST(graphPainting, KeptTextsLookTheSameAsTextsLaidOutForOnePaint) {
    GraphViewState state = stateOf(
        {nodeItem("a", {0, 0}, {}, {"Guides"}),
         nodeItem("tipWidthAndSomeMoreThatIsCut", {170, 100}, {"Guides", "Strands"}, {"Strands"})},
        {{0, 0, 1, 0}});
    state.nodeStats["a"] = 3.5;
    state.viewNode = "a";
    const QImage once = painted(state);
    GraphPaintCache kept;
    // The first run fills the cache and the second draws from it; both must equal the paint
    // without a cache to the last pixel.
    for (int run = 0; run < 2; ++run) {
        QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        paintGraph(painter, state, QSize(600, 400), &kept);
        painter.end();
        EXPECT_EQ(image, once) << run;
    }
    EXPECT_GT(kept.texts.size(), 5u);
}

TEST(graphTextCache, KeepsOneLayoutPerFontAndText) {
    GraphTextCache texts;
    const QFont port = theme::uiFont(11, 600);
    const QFont title = theme::uiFont(13, 800);
    // Addresses are compared, not contents: the same address shows that the stored layout came
    // back and no second one was made.
    const QStaticText* first = &texts.text(port, QStringLiteral("strands"));
    EXPECT_EQ(first->text(), QStringLiteral("strands"));
    EXPECT_EQ(&texts.text(port, QStringLiteral("strands")), first);
    // A font built anew with the same properties must find the same entry, so the lookup goes by
    // the font's value and not by the object passed in.
    EXPECT_EQ(&texts.text(theme::uiFont(11, 600), QStringLiteral("strands")), first);
    texts.text(title, QStringLiteral("strands"));
    texts.text(port, QStringLiteral("guides"));
    EXPECT_EQ(texts.size(), 3u);
    texts.clear();
    EXPECT_EQ(texts.size(), 0u);
}

// The limit counts the texts of one font, not of the whole cache. The port font can hold its full
// limit beside the one title, which gives limit + 1 in total.
TEST(graphTextCache, AFontPastTheLimitStartsAfresh) {
    GraphTextCache texts;
    const QFont port = theme::uiFont(11, 600);
    texts.text(theme::uiFont(13, 800), QStringLiteral("title"));
    for (int i = 0; i < GraphTextCache::limit; ++i)
        texts.text(port, QString::number(i));
    EXPECT_EQ(texts.size(), std::size_t(GraphTextCache::limit) + 1);
    // One text too many drops what the port font had kept and nothing else: the title and the new
    // text remain, hence 2.
    texts.text(port, QStringLiteral("one more"));
    EXPECT_EQ(texts.size(), 2u);
}

// The title band is laid over the body fill instead of replacing it, so its expected colour is
// alpha 120 over the body, itself alpha 46 over the sheet. The outline is looked for at x 49, just
// outside the left edge at 50.
TEST(graphPainting, BackdropsFillTitleBandAndSelectionOutline) {
    GraphViewState state;
    const QColor colour(200, 100, 50);
    state.backdrops.push_back({"Hair", QRectF(50, 50, 300, 200), colour});
    const QImage plain = painted(state);
    const QColor body = over(withAlpha(colour, 46 / 255.0), sheet());
    EXPECT_TRUE(pixelNear(pixel(plain, 200, 150), body));
    EXPECT_TRUE(pixelNear(pixel(plain, 300, 64), over(withAlpha(colour, 120 / 255.0), body)));
    EXPECT_FALSE(pixelNear(pixel(plain, 49, 150), theme::nodeSelected()));
    state.selectedBackdrop = 0;
    EXPECT_TRUE(pixelNear(pixel(painted(state), 49, 150), theme::nodeSelected()));
}

// The box starts 14 right of and below the wire's end and is the text's width plus 20, at most
// 360. In the third case it would span 714 to 934; its right edge is held at 800 - 8 = 792, so it
// moves left to 572.
TEST(graphPainting, TheWireMessageBoxFitsItsTextUpTo360AndEndsEightBeforeTheEdge) {
    EXPECT_EQ(wireMessageBox({100, 100}, 100, 800), QRectF(114, 114, 120, 26));
    EXPECT_EQ(wireMessageBox({100, 100}, 500, 800), QRectF(114, 114, 360, 26));
    EXPECT_EQ(wireMessageBox({700, 100}, 200, 800), QRectF(572, 114, 220, 26));

    const QFontMetricsF metrics(theme::uiFont(12, 700));
    GraphViewState state;
    state.dragMode = DragMode::Wire;
    state.wireEnd = QPointF(20, 20); // the box starts at (34, 34): its middle row is 47
    const QColor fill = over(withAlpha(theme::sheetFill(), 235 / 255.0), sheet());
    state.wireMessage = QStringLiteral("Nope");
    const int right = 34 + int(std::ceil(metrics.horizontalAdvance(state.wireMessage))) + 20;
    const QImage shortBox = painted(state, QSize(800, 200));
    EXPECT_TRUE(pixelNear(pixel(shortBox, right - 4, 47), fill));
    EXPECT_TRUE(pixelNear(pixel(shortBox, right + 2, 47), sheet()));

    const QString longText = QStringLiteral("Strands.scalp takes mesh, Interpolate gives strands, "
                                            "and that is not all there is to say about it");
    // 340 is the cap of 360 less the 20 of padding. The text must be wider than that under the
    // font in use, or neither the cap nor the cut would be reached.
    ASSERT_GT(metrics.horizontalAdvance(longText), 340);
    state.wireMessage = longText;
    const QImage longBox = painted(state, QSize(800, 200));
    EXPECT_TRUE(pixelNear(pixel(longBox, 34 + 360 - 4, 47), fill));
    EXPECT_TRUE(pixelNear(pixel(longBox, 34 + 360 + 2, 47), sheet()));

    // The text drawn is the message elided to 340 by the same font.
    const QString elided = metrics.elidedText(longText, Qt::ElideRight, 340);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    state.wireMessage = elided;
    const QImage elidedBox = painted(state, QSize(800, 200));
    // The copied area ends where the text does, 10 in from the box's left edge plus the text's
    // advance. The right margin is left out because a cut text can be narrower than 340, which
    // makes its own box narrower than the 360 of the long one.
    const QRect text(34, 36, 10 + int(metrics.horizontalAdvance(elided)), 22);
    EXPECT_EQ(longBox.copy(text), elidedBox.copy(text));

    // Near the right edge the box ends 8 pixels before it.
    state.wireMessage = longText;
    state.wireEnd = QPointF(700, 20);
    // The box would begin at 714 and end at 1074, so it is pushed back to end at 792: x 788 is
    // inside it and 794 is past it.
    const QImage atEdge = painted(state, QSize(800, 200));
    EXPECT_TRUE(pixelNear(pixel(atEdge, 788, 47), fill));
    EXPECT_TRUE(pixelNear(pixel(atEdge, 794, 47), sheet()));
}

// Switches the process-wide theme, so it first makes sure of the one it will put back. Under
// "playful" the header is filled and its text is chosen for contrast with the fill; under
// "charcoal" the band is only a tint, and the theme's text colour is used whatever the header
// colour.
TEST(graphPainting, HeaderTextReadsOnFilledHeadersAndTakesTheTextColourOnTintedOnes) {
    ASSERT_EQ(theme::currentTheme(), "playful");
    const QColor yellow(255, 230, 0);
    EXPECT_EQ(headerTextColor(yellow), theme::readableText(yellow));
    EXPECT_EQ(headerTextColor(QColor(20, 20, 80)), QColor(Qt::white));
    ASSERT_TRUE(theme::setTheme(QStringLiteral("charcoal")));
    EXPECT_EQ(headerTextColor(yellow), theme::text());
    // Tinted headers: the band at alpha 34 under a 3-unit strip of the full colour.
    GraphViewState state = stateOf({plainNode()});
    const QImage tinted = painted(state);
    // Theme colours are read after the switch, because the same calls return other values under
    // the other theme.
    const QColor header = theme::nodeCategoryColor("");
    const QColor body = over(theme::nodeBody(), sheet());
    EXPECT_TRUE(pixelNear(pixel(tinted, 220, 126), over(withAlpha(header, 34 / 255.0), body)));
    EXPECT_TRUE(pixelNear(pixel(tinted, 180, 101), header)); // the row under the border line
    // Restores the theme for tests that run later in this process, and lets the last check see the
    // full header colour again.
    theme::setTheme(QStringLiteral("playful"));
    EXPECT_TRUE(pixelNear(pixel(painted(state), 220, 126), theme::nodeCategoryColor("")));
}

// The arguments are the rectangle, the corner radius and the band's height. With radius 14 the
// corner's arc is centred at (14, 14): (1, 1) is about 18.4 away and so outside, while (1, 20)
// lies below the arc and inside the band.
TEST(graphPainting, TheTopBandFollowsTheRoundedCorners) {
    const QRectF node(0, 0, 160, 62);
    const QPainterPath header = roundedTopBand(node, 14, 28);
    EXPECT_TRUE(header.contains(QPointF(80, 10)));
    EXPECT_TRUE(header.contains(QPointF(1, 20)));
    EXPECT_FALSE(header.contains(QPointF(1, 1)));
    EXPECT_FALSE(header.contains(QPointF(80, 30)));
    const QPainterPath strip = roundedTopBand(node, 14, 3);
    EXPECT_TRUE(strip.contains(QPointF(80, 1)));
    // A strip only 3 high still follows the arc of radius 14, not a smaller one fitted to its
    // height: (3, 2) is about 16.3 from the centre.
    EXPECT_FALSE(strip.contains(QPointF(3, 2)));
    EXPECT_FALSE(strip.contains(QPointF(80, 4)));
    EXPECT_NEAR(strip.boundingRect().bottom(), 3, 1e-3);
    // A backdrop shorter than its title band is filled whole, corners and all.
    const QPainterPath shallow = roundedTopBand(QRectF(0, 0, 100, 20), 14, 28);
    // The band of 28 is cut to the rectangle's 20, so its lower corners are the backdrop's own
    // rounded ones and (1, 19) falls outside.
    EXPECT_TRUE(shallow.contains(QPointF(50, 18)));
    EXPECT_FALSE(shallow.contains(QPointF(1, 19)));
    EXPECT_TRUE(roundedTopBand(node, 0, 28).contains(QPointF(0.5, 0.5)));
}

// The rectangles cut through node b and the backdrop, take in only a corner of node a, and lie
// clear of all node bodies, so both kept and skipped items are covered.
TEST(graphPainting, APaintOfADirtyRectangleMatchesTheWholePaintThere) {
    // Nodes in and out of the rectangle, a wire crossing its edge, a backdrop under part of it.
    GraphViewState state = stateOf({nodeItem("a", {20, 20}, {}, {"Strands"}),
                                    nodeItem("b", {330, 160}, {"Strands"}, {"Strands"}),
                                    nodeItem("c", {420, 300}, {"Strands"}, {})},
                                   {{0, 0, 1, 0}, {1, 0, 2, 0}});
    state.backdrops.push_back(
        {QStringLiteral("Back"), QRectF(300, 120, 250, 200), QColor(70, 90, 120)});
    state.selection = {"b"};
    state.currentNode = "b";
    for (const QRect dirty :
         {QRect(250, 100, 180, 120), QRect(0, 0, 90, 60), QRect(580, 380, 20, 20)}) {
        // The clip is the same in both paints; only the rectangle told to paintGraph differs, and
        // a null one asks for everything. Any difference would therefore come from an item skipped
        // although it reaches into the dirty part.
        const auto paintedIn = [&](const QRect& told) {
            QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.setClipRect(dirty);
            paintGraph(painter, state, QSize(600, 400), nullptr, told);
            return image;
        };
        EXPECT_EQ(paintedIn(dirty), paintedIn(QRect())) << dirty.x() << ", " << dirty.y();
    }
}

} // namespace
} // namespace velloran::app
