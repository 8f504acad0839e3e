#pragma once

#include "app/tools/MarkerRef.h"
#include "app/tools/markerSideColor.h"
#include "reference/MarkerPairs.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QRhi;

namespace velloran::app {

// What a window gives the marker views it hosts: the markers of both sides, the highlight, the
// edits and the rendering interface. A view changes nothing itself and repaints nothing after
// an edit: the host does both.
class MarkerViewHost {
public:
    virtual ~MarkerViewHost() = default;

    virtual const MarkerPairs& markers() const = 0;
    // Whether markers are drawn and editable now.
    virtual bool markersEnabled() const = 0;
    virtual const std::optional<MarkerRef>& highlight() const = 0;
    // The host repaints the views when the highlight changes.
    virtual void setHighlight(const std::optional<MarkerRef>& next) = 0;
    // A marker at a clicked surface point; returns the index of the marker to drag.
    virtual std::size_t addMarker(int side, const MarkerPoint& point) = 0;
    // Deletes a marker (and what goes with it); returns the removed indices.
    virtual std::vector<std::size_t> removeMarker(int side, std::size_t index) = 0;
    // A dragged marker's new place; `startsStep` on the first move of a drag of a marker that
    // already existed.
    virtual void moveMarker(int side, std::size_t index, const MarkerPoint& point,
                            bool startsStep) = 0;
    // The markers or the highlight changed; `edited` when an edit finished and is to be stored.
    virtual void markersChanged(bool edited) = 0;
    // What the views render with; null when none could be made.
    virtual QRhi* rhi() = 0;

    virtual QColor markerColor(int side) const { return markerSideColor(side); }
    // Shown by a view without a mesh.
    virtual QString emptyText(int side) const {
        return side == 0 ? QObject::tr("The groom has no scalp")
                         : QObject::tr("Browse for the new scalp");
    }
};

} // namespace velloran::app
