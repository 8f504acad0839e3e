/*
 * Maps a draw kind to its vertex layout and to the traits that steer its drawing. The layout
 * starts as a list of formats, one per attribute, and a single loop turns that list into tightly
 * packed buffers, so the order in a list decides which binding and location an attribute gets.
 */
#include "app/render/DrawKind.h"

#include <QtGui/private/qrhi_p.h>

#include <vector>

namespace velloran::app {

QRhiVertexInputLayout vertexInputsOf(DrawKind kind) {
    using F = QRhiVertexInputAttribute::Format;
    std::vector<F> formats;
    // There is no default: a kind added without a case leaves the list empty and the layout
    // without inputs.
    switch (kind) {
    case DrawKind::LitLines:
        formats = {F::Float3, F::Float3, F::Float3, F::Float2};
        break;
    case DrawKind::Lines:
    case DrawKind::OverlayLines:
    case DrawKind::Mesh:
        formats = {F::Float3};
        break;
    case DrawKind::ColoredLines:
    case DrawKind::OverlayColoredLines:
    case DrawKind::ColoredMesh:
        formats = {F::Float3, F::Float4};
        break;
    case DrawKind::Strands:
        formats = {F::Float3, F::Float2};
        break;
    case DrawKind::ColoredStrands:
        formats = {F::Float3, F::Float4, F::Float2};
        break;
    case DrawKind::Surface:
        formats = {F::Float3, F::Float3};
        break;
    case DrawKind::Dots:
        formats = {F::Float3, F::Float2, F::Float4};
        break;
    }
    std::vector<QRhiVertexInputBinding> bindings;
    std::vector<QRhiVertexInputAttribute> attributes;
    for (size_t i = 0; i < formats.size(); ++i) {
        // Anything but Float4 and Float3 counts as two floats, so another format in the lists
        // needs its own size here. ColoredStrands gets bindings 0, 1 and 2 with strides of 12, 16
        // and 8 bytes.
        const int floats = formats[i] == F::Float4 ? 4 : formats[i] == F::Float3 ? 3 : 2;
        bindings.emplace_back(quint32(floats * sizeof(float)));
        attributes.emplace_back(int(i), int(i), formats[i], 0);
    }
    QRhiVertexInputLayout layout;
    layout.setBindings(bindings.begin(), bindings.end());
    layout.setAttributes(attributes.begin(), attributes.end());
    return layout;
}

bool hasCoverage(DrawKind kind) {
    return kind == DrawKind::LitLines || kind == DrawKind::Strands ||
           kind == DrawKind::ColoredStrands;
}

bool isOverlayKind(DrawKind kind) {
    return kind == DrawKind::OverlayLines || kind == DrawKind::OverlayColoredLines ||
           kind == DrawKind::Dots;
}

} // namespace velloran::app
