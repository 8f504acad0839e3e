/*
 * Paints the node graph onto a QPainter, back to front: the sheet, backdrops, wires, nodes, then
 * the selection band and the wire message in view units. A palette built for each paint carries
 * the theme's look, the current font and the frame through the helpers. When the painter only
 * moves the area, wires go through a kept layer and nodes through kept pictures held in the
 * GraphPaintCache; otherwise everything is drawn directly. A node whose picture is out of date is
 * drawn directly and its name queued, and pictureNodes later draws the queued pictures within a
 * time budget. The paint therefore has to run first, as it leaves the frame, hints and names that
 * pictureNodes works from.
 */
#include "app/graph/graphPainting.h"

#include "app/graph/GraphLook.h"
#include "app/graph/GraphPaintCache.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/graph/graphGeometry.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "graph/NodeTypeCatalog.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace velloran::app {

namespace geo = graphgeometry;

namespace {

// Replaces the alpha instead of scaling it, so a colour that was already translucent ends at
// exactly `alpha`.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QString qtText(const std::string& utf8) { return QString::fromStdString(utf8); }

// Qt measures dashes in pen widths and the width in the painter's units, so under the scene
// transform the dashes grow with the zoom.
QPen dashedPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setStyle(Qt::DashLine);
    return pen;
}

// The theme's look, fetched once per paint, category and port colours once per key, and what the
// paint keeps for the next.
struct GraphPalette : GraphLook {
    // The scene rectangle this paint reaches, with room for badges and outlines.
    QRectF shown;
    // Has to be set before the first label: drawLabel uses it without a null check.
    GraphTextCache* texts = nullptr;
    // Which of the fonts above the painter holds, if any.
    const QFont* painterFont = nullptr;
    // Where kept pictures go, with the frame and the device pixels this paint reaches; null for a
    // painter that scales (its pictures would be resampled), whose paint draws everything.
    GraphPaintCache* kept = nullptr;
    // Set along with `kept`. pictureNodes fills the frame but not `reach`, which the node pictures
    // do not use.
    PaintFrame frame;
    QRect reach;
    // The painter's world transform of the painted area, under which kept pictures are laid.
    QTransform area;

    // The reference stays valid while further colours are looked up, because std::map does not
    // move its elements. drawNodeFaded relies on this when it holds the header colour.
    const QColor& category(const std::string& key) {
        auto found = categories.find(key);
        if (found == categories.end())
            found = categories.emplace(key, theme::nodeCategoryColor(key)).first;
        return found->second;
    }
    // An empty type, as outputType gives for an output that does not exist, is looked up and kept
    // like any other key.
    const QColor& portColor(const std::string& type) {
        auto found = ports.find(type);
        if (found == ports.end())
            found = ports.emplace(type, theme::portColor(type)).first;
        return found->second;
    }

private:
    std::map<std::string, QColor> categories;
    std::map<std::string, QColor> ports;
};

// A tinted header is just a faint wash over the node body, so the theme's text colour stays in
// use; a solid header needs an ink picked for its own colour.
QColor headerInk(const QColor& header, bool tinted, const QColor& text) {
    return tinted ? text : theme::readableText(header);
}

// `text` in `font` placed in `rect` by alignment `flags` as QPainter::drawText places it, and
// clipped to the rectangle as that clips it, when it does not fit.
void drawLabel(QPainter& painter, GraphPalette& palette, const QFont& font, const QRectF& rect,
               int flags, const QString& text) {
    if (text.isEmpty())
        return;
    // The reference points into the cache, and a later text() call can clear or move its entries,
    // so it has to be used up before another label is fetched.
    const QStaticText& laid = palette.texts->text(font, text);
    const QSizeF extent = laid.size();
    const QPointF at = labelPosition(rect, flags, extent);
    // Fonts are compared by address, which works because callers pass the palette's own fonts.
    // Code that sets the painter's font by another way must update `painterFont` too.
    if (palette.painterFont != &font) {
        painter.setFont(font);
        palette.painterFont = &font;
    }
    // Example: a right-aligned text 80 wide in a rectangle from x 100 to 160 starts at 80, so its
    // first 20 units are clipped away. The font is set before the save below, so the restore keeps
    // it and `painterFont` stays true.
    if (rect.contains(QRectF(at, extent))) {
        painter.drawStaticText(at, laid);
        return;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawStaticText(at, laid);
    painter.restore();
}

// The circle of `radius` around `centre` with `label` centred in it.
void drawBadge(QPainter& painter, GraphPalette& palette, const QPointF& centre, double radius,
               const QColor& fill, const QFont& font, const QColor& ink, const QString& label) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
    // Static text is drawn with the painter's pen, which was switched off for the circle.
    painter.setPen(ink);
    const double side = 2 * radius;
    drawLabel(painter, palette, font, QRectF(centre.x() - radius, centre.y() - radius, side, side),
              Qt::AlignCenter, label);
}

void drawBackdrop(QPainter& painter, GraphPalette& palette, const BackdropItem& backdrop,
                  bool selected) {
    const QRectF& rect = backdrop.rect;
    const double r = palette.radius;
    painter.setPen(selected ? QPen(palette.selected, 2)
                            : QPen(withAlpha(backdrop.color, 120), 1.5));
    painter.setBrush(withAlpha(backdrop.color, 46));
    painter.drawRoundedRect(rect, r, r);
    painter.fillPath(roundedTopBand(rect, r, geo::backdropTitleHeight),
                     withAlpha(backdrop.color, 120));

    // The title bypasses drawLabel, so the font is recorded by hand. Otherwise a later label in
    // the font that `painterFont` still names would skip setFont and come out in the title font.
    painter.setFont(palette.backdropTitle);
    palette.painterFont = &palette.backdropTitle;
    painter.setPen(palette.textSoft);
    const QRectF titleRect(rect.left() + 12, rect.top(), rect.width() - 24,
                           geo::backdropTitleHeight);
    const QString title = QFontMetricsF(palette.backdropTitle)
                              .elidedText(backdrop.title, Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);

    painter.setPen(QPen(backdrop.color.lighter(130), 1.5));
    // The resize grip: three parallel diagonals across the lower right corner. For m = 12 the line
    // runs from 12 left of the right edge to 12 above the bottom, both ends 2 inside the
    // rectangle.
    for (const double m : {4.0, 8.0, 12.0})
        painter.drawLine(QPointF(rect.right() - m, rect.bottom() - 2),
                         QPointF(rect.right() - 2, rect.bottom() - m));
}

// Returns a reference, so an output out of range gets a static empty string that outlives the
// call. The node index is not checked and has to be valid.
const std::string& outputType(const GraphViewState& state, int node, int output) {
    static const std::string none;
    const std::vector<PortItem>& outputs = state.nodes[std::size_t(node)].outputs;
    return output >= 0 && output < int(outputs.size()) ? outputs[std::size_t(output)].type : none;
}

// While a wire is dragged off its input, the old wire is hidden, found by the input it ends in;
// drawWires draws the dashed curve in its place.
bool wireShown(const GraphViewState& state, const WireItem& wire) {
    return !(state.dragMode == DragMode::Wire && wire.toNode == state.wireDetachedNode &&
             wire.input == state.wireDetachedInput);
}

// Leaves the brush alone: callers need to have set Qt::NoBrush, or the area enclosed by the open
// curve would be filled.
void drawWire(QPainter& painter, const QPainterPath& path, const QColor& colour) {
    painter.setPen(QPen(colour, 2));
    painter.drawPath(path);
}

// The wires other than the selected one at alpha 220. Under a painter that only moves the
// painted area, each wire is drawn opaque into the kept layer, which is then laid over the sheet
// at that alpha: the same picture, but for the crossings, where the later wire covers the earlier
// one instead of showing it through, and the raster engine blends translucent strokes several
// times slower than it fills opaque ones. Painters that scale draw each wire translucent.
void drawWireLayer(QPainter& painter, GraphPalette& palette, const GraphViewState& state) {
    painter.setBrush(Qt::NoBrush);
    std::vector<WireLook> looks;
    looks.reserve(state.wires.size());
    for (std::size_t i = 0; i < state.wires.size(); ++i) {
        const WireItem& wire = state.wires[i];
        const QColor& colour = palette.portColor(outputType(state, wire.fromNode, wire.output));
        const bool inLayer = int(i) != state.selectedWire && wireShown(state, wire);
        if (!palette.kept) {
            if (inLayer)
                drawWire(painter, wire.path, withAlpha(colour, 220));
            continue;
        }
        // Wires outside the layer are listed as well, marked as such, so entry i stays wire i when
        // the selection changes or a wire is detached. The colour is made opaque here, since the
        // 220 is applied when the layer is laid.
        looks.push_back({wire.path, withAlpha(colour, 255).rgba(), inLayer});
    }
    if (!palette.kept)
        return;
    WireLayer& layer = palette.kept->wires;
    const PaintFrame& frame = palette.frame;
    // `looks` is given away here; the drawing below reads the list back from the layer. The
    // returned region, in device pixels, is the part to ink in this paint.
    const QRegion fresh = layer.refresh(frame, std::move(looks), palette.reach);
    if (!fresh.isEmpty()) {
        QPainter ink(&layer.image());
        ink.setRenderHints(painter.renderHints());
        // Strokes must stay inside the fresh region: drawing over pixels that already hold the
        // same wires would thicken their antialiased edges.
        ink.setClipRegion(fresh);
        // Calls made later act on a point first, so a scene point is zoomed, then panned, then
        // scaled to device pixels: x = 20 at zoom 1.5, pan 10 and ratio 2 lands on (30 + 10) * 2 =
        // 80.
        ink.scale(frame.ratio, frame.ratio);
        ink.translate(frame.pan);
        ink.scale(frame.zoom, frame.zoom);
        ink.setBrush(Qt::NoBrush);
        // The list keeps the wires' order, so at a crossing the later wire ends on top.
        for (const WireLook& wire : layer.wires())
            if (wire.inLayer && fresh.intersects(WireLayer::reachOf(frame, wire.path)))
                drawWire(ink, wire.path, QColor::fromRgba(wire.colour));
    }
    // Blending is limited to pixels that hold ink and that this paint reaches; without either
    // there is nothing to lay.
    const QRect shown = layer.inked() & palette.reach;
    if (shown.isEmpty())
        return;
    const double ratio = frame.ratio;
    painter.save();
    // The layer already contains pan and zoom, so both are taken off the painter. Dividing by the
    // ratio turns device pixels into painter units: 100 pixels at ratio 2 cover 50 units, and each
    // layer pixel meets one device pixel.
    painter.setTransform(palette.area);
    painter.setOpacity(painter.opacity() * 220.0 / 255.0);
    painter.drawImage(QRectF(QPointF(shown.topLeft()) / ratio, QSizeF(shown.size()) / ratio),
                      layer.image(), QRectF(shown));
    painter.restore();
}

void drawWires(QPainter& painter, GraphPalette& palette, const GraphViewState& state) {
    drawWireLayer(painter, palette, state);
    // The selected wire is drawn directly over the layer, opaque and wider. The range check lets
    // -1 or an index beyond the wires draw nothing. No brush is set here: drawWireLayer has left
    // Qt::NoBrush on the painter.
    if (state.selectedWire >= 0 && state.selectedWire < int(state.wires.size()) &&
        wireShown(state, state.wires[std::size_t(state.selectedWire)])) {
        painter.setPen(QPen(palette.selected, 3));
        painter.drawPath(state.wires[std::size_t(state.selectedWire)].path);
    }
    if (state.dragMode == DragMode::Wire && state.wireFromNode >= 0 &&
        state.wireFromNode < int(state.nodes.size())) {
        const NodeItem& source = state.nodes[std::size_t(state.wireFromNode)];
        painter.setPen(dashedPen(
            palette.portColor(outputType(state, state.wireFromNode, state.wireFromOutput)), 2));
        // The free end belongs to no node, so there is no floor to pass under and NaN is given for
        // it.
        painter.drawPath(
            curvePath(outputPortPos(source, state.wireFromOutput), state.wireEnd, std::nan("")));
    }
}

// What the view state adds to a node item. The note and message flags shape the kept picture;
// selection, current, viewed and the time are drawn over it and can change without a new picture.
struct NodeMarks {
    bool selected = false;
    bool current = false;
    bool viewed = false;
    // Points into the state's nodeStats, null when the node has no time there; good only while
    // that map is unchanged.
    const double* milliseconds = nullptr;
    bool hasNote = false;
    bool hasMessage = false;
};

void drawPorts(QPainter& painter, GraphPalette& palette, const NodeItem& node) {
    // Labels get half the node's width, starting 10 inside the port. On a node 160 wide, inputs
    // have 10 to 90 and outputs 70 to 150 from the left edge, so long names on the same row can
    // meet in the middle 20.
    const double half = node.size.width() * 0.5;
    for (std::size_t i = 0; i < node.inputs.size(); ++i) {
        const PortItem& port = node.inputs[i];
        const QPointF p = inputPortPos(node, int(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.portColor(port.type));
        painter.drawEllipse(p, 5.0, 5.0);
        painter.setPen(port.optional ? palette.textMuted : palette.textDim);
        drawLabel(painter, palette, palette.port, QRectF(p.x() + 10, p.y() - 9, half, 18),
                  Qt::AlignLeft | Qt::AlignVCenter, qtText(port.name));
    }
    for (std::size_t i = 0; i < node.outputs.size(); ++i) {
        const QPointF p = outputPortPos(node, int(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.portColor(node.outputs[i].type));
        painter.drawEllipse(p, 5.0, 5.0);
        painter.setPen(palette.textDim);
        drawLabel(painter, palette, palette.port, QRectF(p.x() - 10 - half, p.y() - 9, half, 18),
                  Qt::AlignRight | Qt::AlignVCenter, qtText(node.outputs[i].name));
    }
}

// The last evaluation's time at the header's right, 30 short of the edge: clear of the toggle and
// the badges, so that it can be drawn over the rest of the node's look.
void drawNodeTime(QPainter& painter, GraphPalette& palette, const NodeItem& node,
                  const QString& time) {
    // Comes empty for times too short to show, see evaluationTimeText.
    if (time.isEmpty())
        return;
    const QRectF rect = node.rect();
    const QColor ink = headerInk(palette.category(node.category), palette.tinted, palette.text);
    painter.setPen(withAlpha(ink, 170));
    drawLabel(painter, palette, palette.time,
              QRectF(rect.x(), rect.y(), rect.width() - 30, geo::headerHeight),
              Qt::AlignRight | Qt::AlignVCenter, time);
}

// What bypass fades but for the time: body, header, texts, badges, toggle and ports.
void drawNodeFaded(QPainter& painter, GraphPalette& palette, const NodeItem& node,
                   const NodeMarks& marks) {
    const QRectF rect = node.rect();
    const double r = palette.radius;
    const QColor& header = palette.category(node.category);
    const QColor ink = headerInk(header, palette.tinted, palette.text);

    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.nodeBody);
    painter.drawRoundedRect(rect, r, r);
    // Tinted: a wash of the category colour with a solid strip 3 high on top of it. Otherwise the
    // whole header is solid.
    if (palette.tinted) {
        painter.fillPath(roundedTopBand(rect, r, geo::headerHeight), withAlpha(header, 34));
        painter.fillPath(roundedTopBand(rect, r, 3), header);
    } else {
        painter.fillPath(roundedTopBand(rect, r, geo::headerHeight), header);
    }
    if (palette.drawBorder) {
        // The pen is centred on its outline, so insetting by half its width keeps the border
        // within the node; the radius shrinks by the same half so that the corners stay parallel.
        painter.setPen(QPen(palette.nodeBorder, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    }

    painter.setPen(ink);
    drawLabel(painter, palette, palette.title,
              QRectF(rect.x() + 12, rect.y(), rect.width() - 40, geo::headerHeight),
              Qt::AlignLeft | Qt::AlignVCenter, qtText(node.name));
    // The message badge takes the corner itself, so the note moves 20 left. With radii 9 and 8
    // that leaves 3 between the two circles.
    if (marks.hasNote)
        drawBadge(painter, palette, QPointF(rect.right() - (marks.hasMessage ? 20 : 0), rect.top()),
                  8, palette.note, palette.badge, palette.onNote, QStringLiteral("i"));
    if (node.evaluation == "viewportOnly" || node.evaluation == "renderOnly") {
        painter.setPen(palette.textMuted);
        drawLabel(painter, palette, palette.small,
                  QRectF(rect.x() + 4, rect.bottom() + 2, rect.width() - 8, 16),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  node.evaluation == "viewportOnly" ? NodeGraphView::tr("viewport only")
                                                    : NodeGraphView::tr("render only"));
    }

    // The ring is always in the header's ink; it is filled with the same ink when the node is
    // bypassed, else with black.
    painter.setPen(QPen(ink, 1.6));
    painter.setBrush(node.bypass ? ink : QColor(Qt::black));
    painter.drawEllipse(bypassToggleRect(node).adjusted(3, 3, -3, -3));

    drawPorts(painter, palette, node);

    // The caption names the type, so a node that is already named after its type gets none, nor
    // does one with a second row of ports. A label from the library goes before the type's own.
    if (node.name != node.type && node.inputs.size() <= 1 && node.outputs.size() <= 1) {
        painter.setPen(palette.textMuted);
        const std::string caption = node.label.empty() ? nodeTypeLabel(node.type) : node.label;
        drawLabel(painter, palette, palette.small,
                  QRectF(rect.x(), rect.bottom() - 16, rect.width(), 14), Qt::AlignCenter,
                  qtText(caption));
    }
    if (node.updateAvailable)
        drawBadge(painter, palette, rect.topLeft(), 8, palette.blueLight, palette.updateMark,
                  palette.onBlueLight, QString(QChar(0x2191)));
}

// The scene area a node's own look reaches: the port dots 5 out from its sides, the badges 8 out
// from its top corners, the evaluation label 18 under it.
QRectF nodeLookArea(const NodeItem& node, const NodeMarks& marks) {
    const QRectF rect = node.rect();
    // The picture is cut to this area, so whatever drawNodeFaded paints outside the node has to be
    // counted here. The message outline and badge, the pill and the selection outline are not,
    // because drawNode paints them over the picture.
    QRectF area = rect.adjusted(-5, 0, 5, 0);
    const auto badge = [&](const QPointF& centre) {
        area |= QRectF(centre - QPointF(8, 8), QSizeF(16, 16));
    };
    if (marks.hasNote)
        badge(QPointF(rect.right() - (marks.hasMessage ? 20 : 0), rect.top()));
    if (node.updateAvailable)
        badge(rect.topLeft());
    // The label starts 2 under the node and is 16 high. Setting the bottom outright loses no
    // badge, as those sit at the top corners.
    if (node.evaluation == "viewportOnly" || node.evaluation == "renderOnly")
        area.setBottom(rect.bottom() + 18);
    return area;
}

// The header and port colours of the node, mixed into one number.
std::uint64_t nodeColours(GraphPalette& palette, const NodeItem& node) {
    // The node item holds types and categories but no colours, so a new colour would pass unseen
    // by comparing items. Multiplying before each xor makes the order of the ports count.
    std::uint64_t mixed = palette.category(node.category).rgba();
    const auto mix = [&](const std::vector<PortItem>& ports) {
        for (const PortItem& port : ports)
            mixed = mixed * 0x100000001b3ull ^ palette.portColor(port.type).rgba();
    };
    mix(node.inputs);
    mix(node.outputs);
    return mixed;
}

// Whether the kept picture shows the node as it looks now. Where the node lies is no part of
// it but for the fraction of a device pixel: a node moved or panned by whole pixels keeps it.
bool showsNow(NodePicture& picture, const NodeItem& node, const NodeMarks& marks,
              std::uint64_t colours, const PaintFrame& frame, const QPointF& fraction) {
    // Overwriting the kept position takes it out of the item comparison below, which covers the
    // whole item. At zoom 2 and ratio 1 a node moved by 1.5 units shifts 3 whole pixels, so its
    // fraction is unchanged and the picture still serves.
    picture.node.pos = node.pos;
    return !picture.image.isNull() && picture.node == node && picture.hasNote == marks.hasNote &&
           picture.hasMessage == marks.hasMessage && picture.colours == colours &&
           picture.zoom == frame.zoom && picture.ratio == frame.ratio &&
           PaintFrame::sameWithinPixel(picture.fraction, fraction);
}

// Where a node's picture lies in device pixels, with two pixels around for antialiasing and
// pens, and where the node's corner lies from its top-left pixel.
struct PicturePlace {
    QRect pixels;
    QPointF fraction;
};

PicturePlace picturePlace(const PaintFrame& frame, const NodeItem& node, const NodeMarks& marks) {
    const QRect pixels = frame.devicePixels(nodeLookArea(node, marks), 2);
    // The node's corner goes through zoom, pan and ratio in the same order as the transforms in
    // drawPicture; the two have to agree, or the fraction would describe another picture than the
    // one drawn.
    return {pixels, (node.pos * frame.zoom + frame.pan) * frame.ratio - pixels.topLeft()};
}

// Draws the node's faded look into its picture. The picture holds what each primitive leaves
// at the bypass opacity, so laid over the sheet it gives what drawing them there gives, within
// the rounding of one more blend.
void drawPicture(NodePicture& picture, GraphPalette& palette, const NodeItem& node,
                 const NodeMarks& marks, const PicturePlace& place, QPainter::RenderHints hints) {
    const PaintFrame& frame = palette.frame;
    // An image of the right size is used again, which saves an allocation when just the look has
    // changed.
    if (picture.image.size() != place.pixels.size())
        picture.image = QImage(place.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    // Needed for both cases: a new QImage starts with undefined pixels, and a reused one still
    // shows the old look.
    picture.image.fill(Qt::transparent);
    {
        QPainter ink(&picture.image);
        ink.setRenderHints(hints);
        // Set first and so applied last: it moves the area's top-left device pixel to the
        // picture's origin.
        ink.translate(-QPointF(place.pixels.topLeft()));
        ink.scale(frame.ratio, frame.ratio);
        ink.translate(frame.pan);
        ink.scale(frame.zoom, frame.zoom);
        ink.setOpacity(node.bypass ? 0.5 : 1.0);
        // A font belongs to its painter, so what the palette recorded does not hold for this new
        // one; the reset after the drawing does the same for the painter that comes next.
        palette.painterFont = nullptr;
        drawNodeFaded(ink, palette, node, marks);
        palette.painterFont = nullptr;
    }
    // These are the values showsNow compares. Anything else that drawNodeFaded comes to depend on
    // has to be recorded here and compared there, or old pictures would stay in use.
    picture.node = node;
    picture.hasNote = marks.hasNote;
    picture.hasMessage = marks.hasMessage;
    picture.colours = nodeColours(palette, node);
    picture.zoom = frame.zoom;
    picture.ratio = frame.ratio;
    picture.fraction = place.fraction;
}

// Lays the node's kept picture when it shows the node as it looks now; else asks for a new one
// and returns false, and the caller draws the node. A paint never draws pictures: after a zoom
// it costs what drawing every node costs, and the pictures are drawn while the thread is idle.
bool layKeptPicture(QPainter& painter, GraphPalette& palette, const NodeItem& node,
                    const NodeMarks& marks) {
    const PicturePlace place = picturePlace(palette.frame, node, marks);
    NodePicture& picture = palette.kept->picture(node.name);
    // Stamped before the check, so that an outdated picture also counts as used by this paint.
    picture.paint = palette.kept->paintNumber();
    if (!showsNow(picture, node, marks, nodeColours(palette, node), palette.frame,
                  place.fraction)) {
        // Names are queued instead of indices because the node items may be rebuilt before
        // pictureNodes gets to them.
        palette.kept->wanted.nodes.push_back(node.name);
        return false;
    }
    const double ratio = palette.frame.ratio;
    const QTransform scene = painter.worldTransform();
    // The picture already contains pan and zoom, so it is laid under the area's own transform,
    // pixel on pixel: 300 pixels at ratio 1.5 cover 200 units. The scene transform is put back for
    // the marks drawn over it.
    painter.setWorldTransform(palette.area);
    painter.drawImage(
        QRectF(QPointF(place.pixels.topLeft()) / ratio, QSizeF(picture.image.size()) / ratio),
        picture.image);
    painter.setWorldTransform(scene);
    return true;
}

void drawNode(QPainter& painter, GraphPalette& palette, const NodeItem& node,
              const NodeMarks& marks) {
    const QRectF rect = node.rect();
    const double r = palette.radius;
    // Goes before the opacity is set: a bypassed node's picture is already at half opacity, and
    // laying it at 0.5 again would leave a quarter.
    const bool laid = palette.kept && layKeptPicture(painter, palette, node, marks);
    painter.setOpacity(node.bypass ? 0.5 : 1.0);
    if (!laid)
        drawNodeFaded(painter, palette, node, marks);
    // The time stays out of the picture, so a new evaluation does not make the picture outdated,
    // but it fades with the bypass like the rest.
    if (marks.milliseconds)
        drawNodeTime(painter, palette, node, evaluationTimeText(*marks.milliseconds));
    // The marks that follow are drawn at full strength on bypassed nodes too.
    painter.setOpacity(1.0);

    // The outlines lie at different distances, 3 for a message, 5 for viewed and 1 for selected,
    // so a node can show them together. Each radius grows by its distance, which keeps the corners
    // parallel to the node's.
    if (marks.hasMessage) {
        painter.setPen(QPen(palette.error, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(-3, -3, 3, 3), r + 3, r + 3);
        drawBadge(painter, palette, rect.topRight(), 9, palette.error, palette.messageBadge,
                  palette.onError, QStringLiteral("!"));
    }
    if (marks.viewed) {
        const QString viewing = NodeGraphView::tr("VIEWING");
        // Measured in the font it is drawn with, leaving 7 on either side of the text. The pill
        // ends 4 above the node.
        const QRectF pill(rect.x() + 10, rect.y() - 20,
                          QFontMetricsF(palette.badge).horizontalAdvance(viewing) + 14, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.blueLight);
        painter.drawRoundedRect(pill, 8, 8);
        painter.setPen(palette.onBlueLight);
        drawLabel(painter, palette, palette.badge, pill, Qt::AlignCenter, viewing);
        painter.setPen(dashedPen(palette.blueLight, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(-5, -5, 5, 5), r + 5, r + 5);
    }
    if (marks.selected) {
        painter.setPen(QPen(palette.selected, marks.current ? 2.5 : 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(-1, -1, 1, 1), r + 1, r + 1);
    }
}

// A pointer to the value, null when the key is missing, so one lookup both tests and reads. It
// holds while the entry stays in the map.
template <typename Map>
auto* findIn(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// The marks of node i; `current` is the current node's index.
NodeMarks marksOf(const GraphViewState& state, std::size_t i, bool selected, int current) {
    const NodeItem& node = state.nodes[i];
    NodeMarks marks;
    marks.selected = selected;
    marks.current = int(i) == current;
    // An empty viewNode means no node is viewed, so it must not match a node by name.
    marks.viewed = !state.viewNode.empty() && node.name == state.viewNode;
    marks.milliseconds = findIn(state.nodeStats, node.name);
    marks.hasNote = findIn(state.nodeNotes, node.name) != nullptr;
    marks.hasMessage = findIn(state.nodeMessages, node.name) != nullptr;
    return marks;
}

void drawNodes(QPainter& painter, GraphPalette& palette, const GraphViewState& state) {
    // Nodes are drawn in three passes: unselected, selected, then the current one, so that it lies
    // on top. The flags by index spare a search of the selection for each node.
    std::vector<char> selected(state.nodes.size(), 0);
    // Names in the selection that match no node are passed over.
    for (const std::string& name : state.selection)
        if (const int index = state.nodeIndex(name); index >= 0)
            selected[std::size_t(index)] = 1;
    const int current = state.currentNode.empty() ? -1 : state.nodeIndex(state.currentNode);
    const auto draw = [&](std::size_t i, bool asSelected) {
        drawNode(painter, palette, state.nodes[i], marksOf(state, i, asSelected, current));
    };
    for (std::size_t i = 0; i < state.nodes.size(); ++i)
        if (!selected[i] && state.nodes[i].rect().intersects(palette.shown))
            draw(i, false);
    for (std::size_t i = 0; i < state.nodes.size(); ++i)
        if (selected[i] && int(i) != current)
            draw(i, true);
    if (current >= 0)
        draw(std::size_t(current), true);
}

void drawWireMessage(QPainter& painter, GraphPalette& palette, const GraphViewState& state,
                     const QSize& size) {
    const QFontMetricsF metrics(palette.wireMessage);
    // Expects a painter without the scene's pan and zoom: the wire's end is turned into view units
    // here, so the message keeps its size at any zoom.
    const QRectF box = wireMessageBox(state.toView(state.wireEnd),
                                      metrics.horizontalAdvance(state.wireMessage), size.width());
    painter.setPen(QPen(palette.error, 1.2));
    painter.setBrush(withAlpha(palette.sheetFill, 235));
    painter.drawRoundedRect(box, 8, 8);
    painter.setFont(palette.wireMessage);
    palette.painterFont = &palette.wireMessage;
    painter.setPen(palette.errorText);
    // The 10 of padding on each side matches the 20 that wireMessageBox adds, so a text the box
    // was sized for is not shortened.
    painter.drawText(box.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(state.wireMessage, Qt::ElideRight, box.width() - 20));
}

} // namespace

// The same choice of ink that the painting makes, with the values read from the theme at the time
// of the call.
QColor headerTextColor(const QColor& header) {
    return headerInk(header, theme::tintedHeaders(), theme::text());
}

// Empty for NaN, infinity and times under 0.05, which callers take as nothing to show. Below 10
// one decimal is kept, above it none: 3.14 gives "3.1 ms", 12.6 gives "13 ms", and 9.96 still
// takes the first form as "10.0 ms".
QString evaluationTimeText(double milliseconds) {
    if (!std::isfinite(milliseconds) || milliseconds < 0.05)
        return {};
    const QString number = milliseconds < 10 ? QString::number(milliseconds, 'f', 1)
                                             : QString::number(std::lround(milliseconds));
    return number + QStringLiteral(" ms");
}

// Sits 14 right of and below the anchor, at most 360 wide, and moves left to stay 8 inside the
// widget. With a widget 800 wide, an anchor at x 700 and an advance of 100, the box is 120 wide
// and would span 714 to 834, so it is moved to 672 to 792.
QRectF wireMessageBox(const QPointF& anchor, double textAdvance, int widgetWidth) {
    QRectF box(anchor + QPointF(14, 14), QSizeF(std::min(textAdvance + 20, 360.0), 26));
    if (box.right() > widgetWidth - 8)
        box.moveRight(widgetWidth - 8);
    return box;
}

// Without a right or centre flag the text goes left, without a bottom or centre flag to the top. A
// text 30 wide centred in 100 starts at 35. One larger than the rectangle starts outside it when
// centred or right-aligned; drawLabel clips that.
QPointF labelPosition(const QRectF& rect, int flags, const QSizeF& extent) {
    QPointF at = rect.topLeft();
    if (flags & Qt::AlignRight)
        at.setX(rect.right() - extent.width());
    else if (flags & Qt::AlignHCenter)
        at.setX(rect.left() + (rect.width() - extent.width()) / 2);
    if (flags & Qt::AlignBottom)
        at.setY(rect.bottom() - extent.height());
    else if (flags & Qt::AlignVCenter)
        at.setY(rect.top() + (rect.height() - extent.height()) / 2);
    return at;
}

// The top `height` of a rounded rectangle as one closed path. It is built straight from arcs where
// it can be, because intersecting paths costs far more and headers are drawn for each node.
QPainterPath roundedTopBand(const QRectF& rect, double radius, double height) {
    // The corners QPainterPath::addRoundedRect draws: radii clamped to half the sides.
    const double rx = std::min(radius, rect.width() / 2);
    // A rectangle 10 high with radius 6 gets 5 here, so that the top and bottom corners meet
    // without overlapping.
    const double ry = std::min(radius, rect.height() / 2);
    QPainterPath band;
    // Without rounding the band is a plain rectangle, cut to the rectangle's own height when
    // `height` is greater.
    if (rx <= 0 || ry <= 0 || height <= 0) {
        band.addRect(rect.intersected(QRectF(rect.topLeft(), QSizeF(rect.width(), height))));
        return band;
    }
    if (height > rect.height() - ry) {
        // Down into the bottom corners: only short backdrops, so the general way will do.
        QPainterPath whole;
        whole.addRoundedRect(rect, radius, radius);
        QPainterPath top;
        top.addRect(QRectF(rect.topLeft(), QSizeF(rect.width(), height)));
        return whole.intersected(top);
    }
    // arcTo takes the box of the full ellipse, hence twice the radii.
    const QRectF left(rect.left(), rect.top(), 2 * rx, 2 * ry);
    const QRectF right(rect.right() - 2 * rx, rect.top(), 2 * rx, 2 * ry);
    // Qt's angles run counter-clockwise from the right, so 180 by -90 climbs from the left side to
    // the top. arcTo also draws the line from the current point to the start of its arc, which
    // gives the left side and the top edge.
    if (height >= ry) {
        band.moveTo(rect.left(), rect.top() + height);
        band.arcTo(left, 180, -90);
        band.arcTo(right, 90, -90);
        band.lineTo(rect.right(), rect.top() + height);
    } else {
        // The arcs from where the band's bottom meets them up to the top.
        const double angle = qRadiansToDegrees(std::asin((ry - height) / ry));
        // With ry 6 and height 3 the angle is asin(3 / 6) = 30 degrees: the left arc runs from 150
        // to 90 and the right one from 90 down to 30, both ends 3 under the top. Closing the path
        // draws the straight bottom.
        band.arcMoveTo(left, 180 - angle);
        band.arcTo(left, 180 - angle, angle - 90);
        band.arcTo(right, 90, angle - 90);
    }
    band.closeSubpath();
    return band;
}

const QStaticText& GraphTextCache::text(const QFont& font, const QString& text) {
    // Fonts are compared by value here, so equal fonts of different palettes share their texts,
    // and a changed font gets a list of its own.
    auto kept = std::find_if(fonts_.begin(), fonts_.end(),
                             [&](const FontTexts& texts) { return texts.font == font; });
    if (kept == fonts_.end()) {
        fonts_.push_back({font, {}});
        kept = fonts_.end() - 1;
    }
    auto found = kept->texts.constFind(text);
    if (found != kept->texts.constEnd())
        return *found;
    // A full list is dropped whole, which bounds the memory without tracking use. Texts handed out
    // before are gone with it, so callers must not hold on to them.
    if (kept->texts.size() >= limit)
        kept->texts.clear();
    QStaticText laid(text);
    // Names are free text: left to detect the format, QStaticText could read one with tags in it
    // as rich text.
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    // Lays the text out for this font now, so that the size drawLabel asks for right afterwards is
    // the size in that font.
    laid.prepare(QTransform(), font);
    return *kept->texts.insert(text, laid);
}

// Counts across fonts, while the limit holds for each font by itself, so the sum can exceed it.
std::size_t GraphTextCache::size() const {
    std::size_t count = 0;
    for (const FontTexts& texts : fonts_)
        count += std::size_t(texts.texts.size());
    return count;
}

void paintGraph(QPainter& painter, const GraphViewState& state, const QSize& size,
                GraphPaintCache* kept, const QRect& dirty) {
    // Without a cache from the caller this one serves the single paint, and whatever is kept or
    // queued in it ends with the call.
    GraphPaintCache once;
    GraphPaintCache& cache = kept ? *kept : once;
    GraphPalette palette;
    palette.texts = &cache.texts;
    const QRectF reached = dirty.isNull() ? QRectF(QPointF(0, 0), QSizeF(size)) : QRectF(dirty);
    // Badges, pills and outlines reach this far outside a node's rectangle.
    constexpr double itemOverhang = 40;
    palette.shown = QRectF(state.toScene(reached.topLeft()), state.toScene(reached.bottomRight()))
                        .adjusted(-itemOverhang, -itemOverhang, itemOverhang, itemOverhang);
    palette.area = painter.worldTransform();
    // Kept pictures hold device pixels, so they fit only a painter that at most translates;
    // scaling, rotation or a window-to-viewport mapping would resample them.
    if (painter.device() && palette.area.type() <= QTransform::TxTranslate &&
        !painter.viewTransformEnabled()) {
        const double ratio = painter.device()->devicePixelRatioF();
        palette.kept = &cache;
        palette.frame = {(QSizeF(size) * ratio).toSize(), ratio, state.zoom, state.pan};
        // Rounded outwards, so a partly touched pixel counts: 3 to 10 at ratio 1.5 is 4.5 to 15
        // and becomes 4 to 15. The cut to the frame keeps the reach within the kept layer.
        palette.reach = QRectF(reached.topLeft() * ratio, reached.bottomRight() * ratio)
                            .toAlignedRect()
                            .intersected(QRect(QPoint(0, 0), palette.frame.pixels));
        cache.beginPaint(palette);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), withAlpha(palette.background, 110));

    // Up to the matching restore the painter works in scene units. The band and the wire message
    // come after it, in view units.
    painter.save();
    painter.translate(state.pan);
    painter.scale(state.zoom, state.zoom);
    for (std::size_t i = 0; i < state.backdrops.size(); ++i)
        if (state.backdrops[i].rect.intersects(palette.shown))
            drawBackdrop(painter, palette, state.backdrops[i], int(i) == state.selectedBackdrop);
    drawWires(painter, palette, state);
    drawNodes(painter, palette, state);
    painter.restore();
    // The restore brought back the font from before the scene was drawn, so the recorded one no
    // longer holds.
    palette.painterFont = nullptr;

    // A band dragged left or up has negative sides, which normalized() turns round before drawing.
    if (state.dragMode == DragMode::Band && !state.band.isNull()) {
        painter.setPen(dashedPen(palette.selected, 1));
        painter.setBrush(withAlpha(palette.selected, 28));
        painter.drawRect(state.band.normalized());
    }
    if (state.dragMode == DragMode::Wire && !state.wireMessage.isEmpty())
        drawWireMessage(painter, palette, state, size);
    painter.restore();
    if (palette.kept) {
        // pictureNodes needs the frame these requests were made for, to tell whether they still
        // fit. The painter has its own hints back by now, so the two set for this paint are added
        // again.
        cache.wanted.frame = palette.frame;
        cache.wanted.hints =
            painter.renderHints() | QPainter::Antialiasing | QPainter::TextAntialiasing;
        cache.endPaint();
    }
}

// Draws queued pictures until the budget is spent and returns whether names are left, so the
// caller can go on later. The time is checked before each picture, so the last one may run over,
// and a budget of zero draws none.
bool pictureNodes(GraphPaintCache& kept, const GraphViewState& state,
                  std::chrono::microseconds budget) {
    const auto start = std::chrono::steady_clock::now();
    PicturesWanted& wanted = kept.wanted;
    // Built anew, so it has the theme's current look, which is compared below with the look the
    // cache holds.
    GraphPalette palette;
    palette.texts = &kept.texts;
    palette.kept = &kept;
    palette.frame = wanted.frame;
    palette.frame.pan = state.pan;
    // After a zoom or a new theme the next paint asks again.
    const QPointF panStep = (state.pan - wanted.frame.pan) * wanted.frame.ratio;
    // A picture drawn for the old zoom would fail showsNow in the next paint, so finishing such a
    // queue would be wasted work. The cast limits the comparison to the look and leaves out the
    // palette's own members.
    if (state.zoom != wanted.frame.zoom || !PaintFrame::sameWithinPixel(panStep, QPointF()) ||
        !(static_cast<const GraphLook&>(palette) == kept.look()))
        wanted.nodes.clear();
    while (!wanted.nodes.empty() && std::chrono::steady_clock::now() - start < budget) {
        // Taken from the back, where removal moves nothing. A node that has been deleted or
        // renamed since the paint gives -1 and is skipped.
        const int index = state.nodeIndex(wanted.nodes.back());
        wanted.nodes.pop_back();
        if (index < 0)
            continue;
        const NodeItem& node = state.nodes[std::size_t(index)];
        // Selection and the current node mark a node over its picture.
        const NodeMarks marks = marksOf(state, std::size_t(index), false, -1);
        const PicturePlace place = picturePlace(palette.frame, node, marks);
        NodePicture& picture = kept.picture(node.name);
        // A name queued twice, or one whose picture fits by now, costs just this check.
        if (!showsNow(picture, node, marks, nodeColours(palette, node), palette.frame,
                      place.fraction))
            drawPicture(picture, palette, node, marks, place, wanted.hints);
    }
    return !wanted.nodes.empty();
}

void NodeGraphView::paintEvent(QPaintEvent* event) {
    {
        // A paint of the whole widget passes a null rectangle, which paintGraph reads as no limit.
        QPainter painter(this);
        paintGraph(painter, state_, size(), &paintCache_,
                   event->rect() == rect() ? QRect() : event->rect());
    }
    // Started only when nodes had to be drawn without a picture, so a view whose pictures are up
    // to date causes no further work.
    if (!paintCache_.wanted.nodes.empty())
        pictureTimer_->start();
}

} // namespace velloran::app
