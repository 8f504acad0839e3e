/*
 * Hands a map layer's fields to the display as they stand and stamps the caller's revision on the
 * result.
 */
#include "app/document/scalpMapView.h"

namespace velloran::app {

ScalpMapView scalpMapView(const ScalpMapLayer& layer, uint64_t revision) {
    ScalpMapView view;
    view.name = layer.name;
    view.kind = layer.source;
    view.channels = layer.channels;
    view.channel = layer.channel;
    view.values = layer.values;
    view.texturePath = layer.path;
    view.revision = revision;
    return view;
}

} // namespace velloran::app
