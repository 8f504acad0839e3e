#include "app/graph/graphPainting.h"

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
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <map>

namespace velloran::app {

namespace geo = graphgeometry;

namespace {

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QString qtText(const std::string& utf8) { return QString::fromStdString(utf8); }

QPen dashedPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setStyle(Qt::DashLine);
    return pen;
}

// The theme's colours and fonts, fetched once per paint; category and port colours once per key.
struct GraphPalette {
    QColor background = theme::background();
    QColor sheetFill = theme::sheetFill();
    QColor text = theme::text();
    QColor textSoft = theme::textSoft();
    QColor textDim = theme::textDim();
    QColor textMuted = theme::textMuted();
    QColor blueLight = theme::blueLight();
    QColor onBlueLight = theme::readableText(blueLight);
    QColor errorText = theme::errorColor();
    QColor nodeBody = theme::nodeBody();
    QColor nodeBorder = theme::nodeBorder();
    QColor selected = theme::nodeSelected();
    QColor note = theme::graphNote();
    QColor onNote = theme::readableText(note);
    QColor error = theme::graphError();
    QColor onError = theme::readableText(error);
    double radius = theme::nodeCornerRadius();
    // The scene rectangle this paint reaches, with room for badges and outlines.
    QRectF shown;
    bool tinted = theme::tintedHeaders();
    bool drawBorder = nodeBorder.isValid() && nodeBorder != nodeBody;
    QFont title = theme::uiFont(13, 800);
    QFont time = theme::monoFont(9, 500);
    QFont badge = theme::uiFont(10, 800);
    QFont small = theme::uiFont(10, 600);
    QFont port = theme::uiFont(11, 600);
    QFont updateMark = theme::uiFont(10, 900);
    QFont messageBadge = theme::uiFont(12, 900);
    QFont backdropTitle = theme::uiFont(14, 800);
    QFont wireMessage = theme::uiFont(12, 700);
    GraphTextCache* texts = nullptr;
    // Which of the fonts above the painter holds, if any.
    const QFont* painterFont = nullptr;

    const QColor& category(const std::string& key) {
        auto found = categories.find(key);
        if (found == categories.end())
            found = categories.emplace(key, theme::nodeCategoryColor(key)).first;
        return found->second;
    }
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

QColor headerInk(const QColor& header, bool tinted, const QColor& text) {
    return tinted ? text : theme::readableText(header);
}

// `text` in `font` placed in `rect` by alignment `flags` as QPainter::drawText places it, and
// clipped to the rectangle as that clips it, when it does not fit.
void drawLabel(QPainter& painter, GraphPalette& palette, const QFont& font, const QRectF& rect,
               int flags, const QString& text) {
    if (text.isEmpty())
        return;
    const QStaticText& laid = palette.texts->text(font, text);
    const QSizeF extent = laid.size();
    const QPointF at = labelPosition(rect, flags, extent);
    if (palette.painterFont != &font) {
        painter.setFont(font);
        palette.painterFont = &font;
    }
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

    painter.setFont(palette.backdropTitle);
    palette.painterFont = &palette.backdropTitle;
    painter.setPen(palette.textSoft);
    const QRectF titleRect(rect.left() + 12, rect.top(), rect.width() - 24,
                           geo::backdropTitleHeight);
    const QString title = QFontMetricsF(palette.backdropTitle)
                              .elidedText(backdrop.title, Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);

    painter.setPen(QPen(backdrop.color.lighter(130), 1.5));
    for (const double m : {4.0, 8.0, 12.0})
        painter.drawLine(QPointF(rect.right() - m, rect.bottom() - 2),
                         QPointF(rect.right() - 2, rect.bottom() - m));
}

const std::string& outputType(const GraphViewState& state, int node, int output) {
    static const std::string none;
    const std::vector<PortItem>& outputs = state.nodes[std::size_t(node)].outputs;
    return output >= 0 && output < int(outputs.size()) ? outputs[std::size_t(output)].type : none;
}

bool wireShown(const GraphViewState& state, const WireItem& wire) {
    return !(state.dragMode == DragMode::Wire && wire.toNode == state.wireDetachedNode &&
             wire.input == state.wireDetachedInput);
}

// The pixels of the painted area that the wires other than the selected one cover, with room
// for the pens.
QRect wireLayerRect(const GraphViewState& state, const QSize& size, const QRectF& reach) {
    QRectF covered;
    for (std::size_t i = 0; i < state.wires.size(); ++i)
        if (int(i) != state.selectedWire && wireShown(state, state.wires[i]))
            if (const QRectF bounds = state.wires[i].path.controlPointRect();
                bounds.intersects(reach))
                covered |= bounds;
    covered &= reach;
    if (covered.isNull())
        return {};
    const double pad = 2 * state.zoom + 2;
    const QRectF shown(state.toView(covered.topLeft()), state.toView(covered.bottomRight()));
    return shown.adjusted(-pad, -pad, pad, pad)
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), size));
}

void drawWire(QPainter& painter, GraphPalette& palette, const GraphViewState& state,
              const WireItem& wire, int alpha) {
    painter.setPen(QPen(
        withAlpha(palette.portColor(outputType(state, wire.fromNode, wire.output)), alpha), 2));
    painter.drawPath(wire.path);
}

// The wires other than the selected one at alpha 220. Under a painter that only moves the
// painted area, each wire is drawn opaque into a layer that is then laid over the sheet at that
// alpha: the same picture, but for the crossings, where the later wire covers the earlier one
// instead of showing it through, and the raster engine blends translucent strokes several
// times slower than it fills opaque ones. `area` is the painter's world transform of the
// painted area; other painters draw each wire translucent.
void drawWireLayer(QPainter& painter, GraphPalette& palette, const GraphViewState& state,
                   const QTransform& area, const QSize& size) {
    painter.setBrush(Qt::NoBrush);
    if (!painter.device() || area.type() > QTransform::TxTranslate ||
        painter.viewTransformEnabled()) {
        for (std::size_t i = 0; i < state.wires.size(); ++i)
            if (int(i) != state.selectedWire && wireShown(state, state.wires[i]))
                drawWire(painter, palette, state, state.wires[i], 220);
        return;
    }
    const QRect shown = wireLayerRect(state, size, palette.shown);
    if (shown.isEmpty())
        return;
    const double ratio = painter.device()->devicePixelRatioF();
    QImage layer((QSizeF(shown.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter ink(&layer);
        ink.setRenderHints(painter.renderHints());
        ink.scale(ratio, ratio);
        ink.translate(-shown.left(), -shown.top());
        ink.translate(state.pan);
        ink.scale(state.zoom, state.zoom);
        ink.setBrush(Qt::NoBrush);
        for (std::size_t i = 0; i < state.wires.size(); ++i)
            if (int(i) != state.selectedWire && wireShown(state, state.wires[i]) &&
                state.wires[i].path.controlPointRect().intersects(palette.shown))
                drawWire(ink, palette, state, state.wires[i], 255);
    }
    layer.setDevicePixelRatio(ratio);
    painter.save();
    painter.setTransform(area);
    painter.setOpacity(painter.opacity() * 220.0 / 255.0);
    painter.drawImage(shown.topLeft(), layer);
    painter.restore();
}

void drawWires(QPainter& painter, GraphPalette& palette, const GraphViewState& state,
               const QTransform& area, const QSize& size) {
    drawWireLayer(painter, palette, state, area, size);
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
        painter.drawPath(
            curvePath(outputPortPos(source, state.wireFromOutput), state.wireEnd, std::nan("")));
    }
}

struct NodeMarks {
    bool selected = false;
    bool current = false;
    bool viewed = false;
    const double* milliseconds = nullptr;
    bool hasNote = false;
    bool hasMessage = false;
};

void drawPorts(QPainter& painter, GraphPalette& palette, const NodeItem& node) {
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

// What bypass fades: body, header, texts, badges, toggle and ports.
void drawNodeFaded(QPainter& painter, GraphPalette& palette, const NodeItem& node,
                   const NodeMarks& marks) {
    const QRectF rect = node.rect();
    const double r = palette.radius;
    const QColor& header = palette.category(node.category);
    const QColor ink = headerInk(header, palette.tinted, palette.text);

    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.nodeBody);
    painter.drawRoundedRect(rect, r, r);
    if (palette.tinted) {
        painter.fillPath(roundedTopBand(rect, r, geo::headerHeight), withAlpha(header, 34));
        painter.fillPath(roundedTopBand(rect, r, 3), header);
    } else {
        painter.fillPath(roundedTopBand(rect, r, geo::headerHeight), header);
    }
    if (palette.drawBorder) {
        painter.setPen(QPen(palette.nodeBorder, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    }

    painter.setPen(ink);
    drawLabel(painter, palette, palette.title,
              QRectF(rect.x() + 12, rect.y(), rect.width() - 40, geo::headerHeight),
              Qt::AlignLeft | Qt::AlignVCenter, qtText(node.name));
    if (marks.milliseconds) {
        const QString time = evaluationTimeText(*marks.milliseconds);
        if (!time.isEmpty()) {
            painter.setPen(withAlpha(ink, 170));
            drawLabel(painter, palette, palette.time,
                      QRectF(rect.x(), rect.y(), rect.width() - 30, geo::headerHeight),
                      Qt::AlignRight | Qt::AlignVCenter, time);
        }
    }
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

    painter.setPen(QPen(ink, 1.6));
    painter.setBrush(node.bypass ? ink : QColor(Qt::black));
    painter.drawEllipse(bypassToggleRect(node).adjusted(3, 3, -3, -3));

    drawPorts(painter, palette, node);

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

void drawNode(QPainter& painter, GraphPalette& palette, const NodeItem& node,
              const NodeMarks& marks) {
    const QRectF rect = node.rect();
    const double r = palette.radius;
    painter.setOpacity(node.bypass ? 0.5 : 1.0);
    drawNodeFaded(painter, palette, node, marks);
    painter.setOpacity(1.0);

    if (marks.hasMessage) {
        painter.setPen(QPen(palette.error, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(-3, -3, 3, 3), r + 3, r + 3);
        drawBadge(painter, palette, rect.topRight(), 9, palette.error, palette.messageBadge,
                  palette.onError, QStringLiteral("!"));
    }
    if (marks.viewed) {
        const QString viewing = NodeGraphView::tr("VIEWING");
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

template <typename Map>
auto* findIn(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

void drawNodes(QPainter& painter, GraphPalette& palette, const GraphViewState& state) {
    std::vector<char> selected(state.nodes.size(), 0);
    for (const std::string& name : state.selection)
        if (const int index = state.nodeIndex(name); index >= 0)
            selected[std::size_t(index)] = 1;
    const int current = state.currentNode.empty() ? -1 : state.nodeIndex(state.currentNode);
    const auto draw = [&](std::size_t i, bool asSelected) {
        const NodeItem& node = state.nodes[i];
        NodeMarks marks;
        marks.selected = asSelected;
        marks.current = int(i) == current;
        marks.viewed = !state.viewNode.empty() && node.name == state.viewNode;
        marks.milliseconds = findIn(state.nodeStats, node.name);
        marks.hasNote = findIn(state.nodeNotes, node.name) != nullptr;
        marks.hasMessage = findIn(state.nodeMessages, node.name) != nullptr;
        drawNode(painter, palette, node, marks);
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
    const QRectF box = wireMessageBox(state.toView(state.wireEnd),
                                      metrics.horizontalAdvance(state.wireMessage), size.width());
    painter.setPen(QPen(palette.error, 1.2));
    painter.setBrush(withAlpha(palette.sheetFill, 235));
    painter.drawRoundedRect(box, 8, 8);
    painter.setFont(palette.wireMessage);
    palette.painterFont = &palette.wireMessage;
    painter.setPen(palette.errorText);
    painter.drawText(box.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(state.wireMessage, Qt::ElideRight, box.width() - 20));
}

} // namespace

QColor headerTextColor(const QColor& header) {
    return headerInk(header, theme::tintedHeaders(), theme::text());
}

QString evaluationTimeText(double milliseconds) {
    if (!std::isfinite(milliseconds) || milliseconds < 0.05)
        return {};
    const QString number = milliseconds < 10 ? QString::number(milliseconds, 'f', 1)
                                             : QString::number(std::lround(milliseconds));
    return number + QStringLiteral(" ms");
}

QRectF wireMessageBox(const QPointF& anchor, double textAdvance, int widgetWidth) {
    QRectF box(anchor + QPointF(14, 14), QSizeF(std::min(textAdvance + 20, 360.0), 26));
    if (box.right() > widgetWidth - 8)
        box.moveRight(widgetWidth - 8);
    return box;
}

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

QPainterPath roundedTopBand(const QRectF& rect, double radius, double height) {
    // The corners QPainterPath::addRoundedRect draws: radii clamped to half the sides.
    const double rx = std::min(radius, rect.width() / 2);
    const double ry = std::min(radius, rect.height() / 2);
    QPainterPath band;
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
    const QRectF left(rect.left(), rect.top(), 2 * rx, 2 * ry);
    const QRectF right(rect.right() - 2 * rx, rect.top(), 2 * rx, 2 * ry);
    if (height >= ry) {
        band.moveTo(rect.left(), rect.top() + height);
        band.arcTo(left, 180, -90);
        band.arcTo(right, 90, -90);
        band.lineTo(rect.right(), rect.top() + height);
    } else {
        // The arcs from where the band's bottom meets them up to the top.
        const double angle = qRadiansToDegrees(std::asin((ry - height) / ry));
        band.arcMoveTo(left, 180 - angle);
        band.arcTo(left, 180 - angle, angle - 90);
        band.arcTo(right, 90, angle - 90);
    }
    band.closeSubpath();
    return band;
}

const QStaticText& GraphTextCache::text(const QFont& font, const QString& text) {
    auto kept = std::find_if(fonts_.begin(), fonts_.end(),
                             [&](const FontTexts& texts) { return texts.font == font; });
    if (kept == fonts_.end()) {
        fonts_.push_back({font, {}});
        kept = fonts_.end() - 1;
    }
    auto found = kept->texts.constFind(text);
    if (found != kept->texts.constEnd())
        return *found;
    if (kept->texts.size() >= limit)
        kept->texts.clear();
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return *kept->texts.insert(text, laid);
}

std::size_t GraphTextCache::size() const {
    std::size_t count = 0;
    for (const FontTexts& texts : fonts_)
        count += std::size_t(texts.texts.size());
    return count;
}

void paintGraph(QPainter& painter, const GraphViewState& state, const QSize& size,
                GraphTextCache* texts, const QRect& dirty) {
    GraphTextCache paintTexts;
    GraphPalette palette;
    palette.texts = texts ? texts : &paintTexts;
    const QRectF reached = dirty.isNull() ? QRectF(QPointF(0, 0), QSizeF(size)) : QRectF(dirty);
    // Badges, pills and outlines reach this far outside a node's rectangle.
    constexpr double itemOverhang = 40;
    palette.shown = QRectF(state.toScene(reached.topLeft()), state.toScene(reached.bottomRight()))
                        .adjusted(-itemOverhang, -itemOverhang, itemOverhang, itemOverhang);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), withAlpha(palette.background, 110));

    const QTransform area = painter.worldTransform();
    painter.save();
    painter.translate(state.pan);
    painter.scale(state.zoom, state.zoom);
    for (std::size_t i = 0; i < state.backdrops.size(); ++i)
        if (state.backdrops[i].rect.intersects(palette.shown))
            drawBackdrop(painter, palette, state.backdrops[i], int(i) == state.selectedBackdrop);
    drawWires(painter, palette, state, area, size);
    drawNodes(painter, palette, state);
    painter.restore();
    palette.painterFont = nullptr;

    if (state.dragMode == DragMode::Band && !state.band.isNull()) {
        painter.setPen(dashedPen(palette.selected, 1));
        painter.setBrush(withAlpha(palette.selected, 28));
        painter.drawRect(state.band.normalized());
    }
    if (state.dragMode == DragMode::Wire && !state.wireMessage.isEmpty())
        drawWireMessage(painter, palette, state, size);
    painter.restore();
}

void NodeGraphView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintGraph(painter, state_, size(), &texts_, event->rect() == rect() ? QRect() : event->rect());
}

} // namespace velloran::app
