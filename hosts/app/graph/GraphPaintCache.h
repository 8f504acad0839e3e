#pragma once

#include "app/graph/GraphLook.h"
#include "app/graph/graphItems.h"
#include "app/graph/graphPainting.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran::app {

// Where a paint puts the scene: scene units × zoom + pan are logical pixels of the painted area,
// logical pixels × ratio its device pixels, of which it has `pixels`.
struct PaintFrame {
    QSize pixels;
    double ratio = 1;
    double zoom = 1;
    QPointF pan;

    // The device pixels a scene rectangle covers, `pad` logical pixels around.
    QRect devicePixels(const QRectF& scene, double pad) const;
    // Whether two places in device pixels lie the same within a pixel: within a millionth of a
    // pixel of it, which moves nothing a paint draws, so that a pan or a drag by whole pixels
    // keeps what was drawn despite rounding.
    static bool sameWithinPixel(const QPointF& a, const QPointF& b);
};

// What one wire adds to the wire layer: its curve in its output's colour, or nothing (the
// selected wire and a wire picked up from its input are drawn elsewhere).
struct WireLook {
    QPainterPath path;
    QRgb colour = 0;
    bool inLayer = false;

    bool operator==(const WireLook&) const = default;
};

// The wires drawn opaque, each over the ones before, in device pixels of the painted area, kept
// from one paint to the next. A paint draws again only where a wire changed and where a pan by
// whole device pixels uncovered the layer; a zoom, a resize, a pan by a fraction of a pixel or
// another number of wires draws all of it again.
class WireLayer {
public:
    // Takes this paint's frame and wires and returns the device pixels within `reach` into which
    // the caller draws the wires, cleared; stale pixels outside `reach` wait for a paint that
    // reaches them.
    QRegion refresh(const PaintFrame& frame, std::vector<WireLook> wires, const QRect& reach);
    // Up to date within the last reach.
    QImage& image() { return image_; }
    const std::vector<WireLook>& wires() const { return wires_; }
    // The device pixels that the wires in the layer can colour.
    QRect inked() const { return inked_; }
    // The device pixels a wire of pen width 2 along the curve can colour.
    static QRect reachOf(const PaintFrame& frame, const QPainterPath& path);

private:
    // Moves the pixels by the step in place; those it uncovers keep what they held.
    void shiftBy(const QPoint& step);

    QImage image_;
    PaintFrame frame_;
    std::vector<WireLook> wires_;
    QRegion stale_;
    QRect inked_;
};

// A node's faded look (what bypass fades but for the evaluation time) drawn in device pixels,
// and what it was drawn from.
struct NodePicture {
    NodeItem node;
    bool hasNote = false;
    bool hasMessage = false;
    // Its header and port colours, mixed.
    std::uint64_t colours = 0;
    double zoom = 0;
    double ratio = 0;
    // Where the node's corner lies from the picture's top-left pixel.
    QPointF fraction;
    QImage image;
    // The paint that last looked it up.
    std::uint64_t paint = 0;
};

// The nodes that paints drew without their picture (missing or stale), with the frame and the
// render hints of the last paint, for the pictures to be drawn while the thread is idle.
struct PicturesWanted {
    std::vector<std::string> nodes;
    PaintFrame frame;
    QPainter::RenderHints hints;
};

// What one paint of the graph keeps for the next, so that a repaint draws afresh only what
// changed: laid-out texts, a picture of each node's own look and the wire layer. Each paint
// compares what it shows with what was kept (items, marks, transform, theme), so no caller says
// what changed. User-interface thread only.
class GraphPaintCache {
public:
    GraphTextCache texts;
    WireLayer wires;
    PicturesWanted wanted;

    // Starts a paint in the look: another look than the last paint's drops every node picture.
    // Forgets the pictures wanted before.
    void beginPaint(const GraphLook& look);
    // The last paint's look.
    const GraphLook& look() const { return look_; }
    // Ends the paint: past `pictureBudget` bytes of pictures, those it did not draw are dropped.
    void endPaint();
    // The kept picture of the node of that name; an empty one the first time.
    NodePicture& picture(const std::string& node) { return pictures_[node]; }
    // Counts the paints from 1, the current one last.
    std::uint64_t paintNumber() const { return paint_; }

    // 64 MiB: the pictures of every node a zoomed-in 4K view shows, a few times over.
    static constexpr std::size_t pictureBudget = std::size_t(64) << 20;

private:
    GraphLook look_;
    std::unordered_map<std::string, NodePicture> pictures_;
    std::uint64_t paint_ = 0;
};

} // namespace velloran::app
