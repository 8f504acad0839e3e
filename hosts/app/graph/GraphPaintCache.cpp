/*
 * Decides what a graph paint can reuse from the last one. The wire layer compares the new frame
 * and wires with the kept ones, shifts its image for whole-pixel pans and hands back the region to
 * draw again. The paint cache brackets a paint: beginPaint drops node pictures of another look,
 * endPaint drops unused ones past the budget.
 */
#include "app/graph/GraphPaintCache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velloran::app {

namespace {

constexpr double placeTolerance = 1e-6;

} // namespace

// Only the fractional offset counts: places 3.0000004 pixels apart match, places 2.5 apart do not.
bool PaintFrame::sameWithinPixel(const QPointF& a, const QPointF& b) {
    const QPointF step = a - b;
    return std::abs(step.x() - std::round(step.x())) < placeTolerance &&
           std::abs(step.y() - std::round(step.y())) < placeTolerance;
}

QRect PaintFrame::devicePixels(const QRectF& scene, double pad) const {
    const QRectF logical(scene.topLeft() * zoom + pan, scene.bottomRight() * zoom + pan);
    const QRectF padded = logical.adjusted(-pad, -pad, pad, pad);
    return QRectF(padded.topLeft() * ratio, padded.bottomRight() * ratio).toAlignedRect();
}

QRect WireLayer::reachOf(const PaintFrame& frame, const QPainterPath& path) {
    // Half the pen and a pixel of antialiasing, with room to spare.
    return frame.devicePixels(path.controlPointRect(), 2 * frame.zoom + 2);
}

// A step of 3 to the right in a 10 pixel wide image copies 7 pixels per row, from byte 0 to byte
// 12.
void WireLayer::shiftBy(const QPoint& step) {
    const int width = image_.width();
    const int height = image_.height();
    const int across = width - std::abs(step.x());
    // Nothing kept would stay in view; refresh then finds the whole image uncovered and marks it
    // stale.
    if (across <= 0 || std::abs(step.y()) >= height)
        return;
    const int pixelBytes = image_.depth() / 8;
    const qsizetype stride = image_.bytesPerLine();
    uchar* const bits = image_.bits();
    const int from = std::max(-step.x(), 0) * pixelBytes;
    const int to = std::max(step.x(), 0) * pixelBytes;
    // Rows in the order that reads each before it is written over.
    const int rows = height - std::abs(step.y());
    for (int i = 0; i < rows; ++i) {
        // Moving down starts at the bottom row, whose source row above is still unwritten; moving
        // up starts at the top.
        const int y = step.y() > 0 ? height - 1 - i : i;
        std::memmove(bits + y * stride + to, bits + (y - step.y()) * stride + from,
                     std::size_t(across) * std::size_t(pixelBytes));
    }
}

QRegion WireLayer::refresh(const PaintFrame& frame, std::vector<WireLook> wires,
                           const QRect& reach) {
    const QRect whole(QPoint(0, 0), frame.pixels);
    const QPointF step = (frame.pan - frame_.pan) * frame.ratio;
    const bool moved = !image_.isNull() && frame.pixels == frame_.pixels &&
                       frame.ratio == frame_.ratio && frame.zoom == frame_.zoom &&
                       PaintFrame::sameWithinPixel(step, QPointF()) &&
                       wires.size() == wires_.size();
    if (!moved) {
        if (image_.size() != frame.pixels)
            image_ = QImage(frame.pixels, QImage::Format_ARGB32_Premultiplied);
        stale_ = whole;
    } else {
        const QPoint shift(int(std::round(step.x())), int(std::round(step.y())));
        if (!shift.isNull()) {
            shiftBy(shift);
            // Waiting stale pixels travel with the image. A shift of 3 to the right also uncovers
            // columns 0 to 2.
            stale_.translate(shift);
            stale_ += QRegion(whole).subtracted(whole.translated(shift));
        }
        for (std::size_t i = 0; i < wires.size(); ++i) {
            if (wires[i] == wires_[i])
                continue;
            // The old curve must be erased and the new one drawn. The image is already shifted, so
            // the old path is placed with the new frame too.
            if (wires_[i].inLayer)
                stale_ += reachOf(frame, wires_[i].path);
            if (wires[i].inLayer)
                stale_ += reachOf(frame, wires[i].path);
        }
    }
    frame_ = frame;
    wires_ = std::move(wires);
    inked_ = QRect();
    for (const WireLook& wire : wires_)
        if (wire.inLayer)
            inked_ |= reachOf(frame_, wire.path);
    inked_ &= whole;
    stale_ &= whole;
    // What is returned no longer counts as stale, so the caller must draw it during this paint.
    const QRegion fresh = stale_.intersected(reach);
    stale_ -= fresh;
    if (!fresh.isEmpty()) {
        QPainter painter(&image_);
        // Source mode replaces pixels; blending transparent over them would leave the old wires.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : fresh)
            painter.fillRect(rect, Qt::transparent);
    }
    return fresh;
}

void GraphPaintCache::beginPaint(const GraphLook& look) {
    ++paint_;
    wanted.nodes.clear();
    if (look == look_)
        return;
    look_ = look;
    pictures_.clear();
}

void GraphPaintCache::endPaint() {
    std::size_t bytes = 0;
    for (const auto& [name, picture] : pictures_)
        bytes += std::size_t(picture.image.sizeInBytes());
    if (bytes <= pictureBudget)
        return;
    // Pictures stamped with this paint stay, even when they alone exceed the budget.
    std::erase_if(pictures_, [&](const auto& entry) { return entry.second.paint != paint_; });
}

} // namespace velloran::app
