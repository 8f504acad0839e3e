#pragma once

#include "reference/OrientationField.h"
#include "reference/RefImage.h"
#include "reference/ReferenceCamera.h"
#include "reference/measureCurl.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// The part of a photo a view works on, photo pixels.
struct CropRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// What one view says at a point: hit -1 unseen (outside the grid or occluded), 0 off the
// matte, 1 on it; on it, the field's strength and, when the field has a sample, the unit
// normal of the plane through the camera centre that holds the observed direction.
struct ViewProbe {
    int32_t hit = -1;
    float strength = 0.0f;
    bool hasNormal = false;
    Vec3f normal;
};

// One photo prepared for tracing, on its working grid of width x height pixels.
struct PreparedView {
    ReferenceCamera camera; // brought to the working grid
    int32_t width = 0;
    int32_t height = 0;
    RefImage image;     // the (cropped) photo on the grid; empty without a photo
    RefImage matte;     // 1 channel, 1 = hair
    RefImage wideMatte; // the matte dilated by 2
    RefImage coreMatte; // closed, then shrunk: certain hair
    std::shared_ptr<const OrientationField> field;
    std::vector<float> depth;         // nearest scalp or collider depth, +infinity where none
    std::vector<uint8_t> scalpCover;  // 1 where the scalp itself is drawn
    std::vector<float> scalpDistance; // pixels to the nearest scalp pixel
    float edgeWidth = 0.0f;           // pixels from the scalp to the hair's outline
    float edgeLength = 0.0f;          // the same in scene units
    CropRect crop;
    float medianDepth = 0.0f; // of the visible scalp; 0 when none is visible
    float hairLength = 0.0f;  // how far hair reaches beyond the scalp
    std::shared_ptr<const OrientationField> smoothField; // null when the view brought a field
    CurlStats curl;
    std::vector<float> arrowDirections; // 3 per pixel or empty
    float depthTolerance = 0.0f;        // 0.01 x the scalp size

    // Whether depth lies behind the drawn depth d at the pixel of (x, y) by more than
    // depthTolerance + 0.01 d; never where nothing is drawn.
    bool occluded(float x, float y, float depth) const;
    // 0 <= x < width and 0 <= y < height.
    bool contains(float x, float y) const;
    // The row-major index of the pixel of (x, y), truncated and clamped to the grid.
    std::size_t pixelIndex(float x, float y) const;
    // What the view says about point p, reading wideMatte when `wide`, else matte.
    ViewProbe probe(const Vec3f& p, bool wide) const;
};

} // namespace velloran
