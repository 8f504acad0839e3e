/*
 * Prepares a single view and samples its field on a regular lattice to give short line segments
 * for display. The lattice runs in photo pixels; each point is mapped to the working grid for the
 * matte test, then to the field for its direction, and the segment is written back in photo
 * pixels.
 */
#include "reference/previewReferenceView.h"

#include "mesh/ScalpMesh.h"
#include "reference/prepareReferenceViews.h"
#include "reference/scalpDiagonal.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

ReferenceViewPreview previewReferenceView(const ScalpMesh& scalp, const ReferenceView& view,
                                          const GuidesFromReferenceOptions& options,
                                          float spacing) {
    if (scalp.triangles().empty())
        throw std::invalid_argument("previewReferenceView: the scalp has no triangles");
    const std::vector<PreparedView> prepared =
        prepareReferenceViews(scalp, {view}, options, scalpDiagonal(scalp));
    const PreparedView& p = prepared.front();
    ReferenceViewPreview preview;
    preview.matte = p.matte;
    preview.crop = p.crop;
    const CropRect& crop = p.crop;
    // A view prepared without a photo has no crop rectangle to lay the lattice on, so it returns
    // its matte alone.
    if (!p.field || crop.width <= 0 || crop.height <= 0)
        return preview;
    // The default puts about 48 segments along the larger side: a 960 x 720 crop gets a spacing of
    // 20.
    const float a =
        spacing > 0.0f
            ? spacing
            : std::max(4.0f, static_cast<float>(std::max(crop.width, crop.height)) / 48.0f);
    const float sx = static_cast<float>(p.width) / static_cast<float>(crop.width);
    const float sy = static_cast<float>(p.height) / static_cast<float>(crop.height);
    // The field may differ in size from the grid, so it has its own second scale.
    const float fieldX = static_cast<float>(p.field->width) / static_cast<float>(p.width);
    const float fieldY = static_cast<float>(p.field->height) / static_cast<float>(p.height);
    const float right = static_cast<float>(crop.x + crop.width);
    const float bottom = static_cast<float>(crop.y + crop.height);
    for (float y = static_cast<float>(crop.y) + a / 2.0f; y < bottom; y += a)
        for (float x = static_cast<float>(crop.x) + a / 2.0f; x < right; x += a) {
            const float gx = sx * (x - static_cast<float>(crop.x));
            const float gy = sy * (y - static_cast<float>(crop.y));
            if (!p.contains(gx, gy) || p.matte.pixels[p.pixelIndex(gx, gy)] < 0.5f)
                continue;
            float dx = 0.0f, dy = 0.0f, strength = 0.0f;
            if (!p.field->sample(gx * fieldX, gy * fieldY, dx, dy, strength) || strength < 0.08f)
                continue;
            // With a unit direction a segment spans 0.84 of the spacing, which leaves a gap
            // between neighbours in line.
            const float h = 0.42f * a;
            preview.segments.push_back({x - h * dx, y - h * dy, x + h * dx, y + h * dy});
        }
    return preview;
}

} // namespace velloran
