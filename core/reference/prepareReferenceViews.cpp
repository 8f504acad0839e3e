/*
 * Turns each reference view into the working-grid data that tracing reads. A view is first cropped
 * in photo pixels, then a grid size is chosen and the camera scaled to it; after that all work is
 * in grid pixels. Depth and scalp distance come first, because the matte refinement and the length
 * estimates read them. The matte follows, then the orientation field computed under it, the merged
 * arrows, and last the smoothing, curl and lengths that depend on both. The steps share one
 * PreparedView that fills up as they run, so their order matters.
 */
#include "reference/prepareReferenceViews.h"

#include "mesh/ScalpMesh.h"
#include "reference/applyMaskStrokes.h"
#include "reference/backdropMatte.h"
#include "reference/computeOrientationField.h"
#include "reference/cropImage.h"
#include "reference/discMorphology.h"
#include "reference/distanceToSet.h"
#include "reference/drawScalpDepth.h"
#include "reference/flowArrowSamples.h"
#include "reference/grayImage.h"
#include "reference/median.h"
#include "reference/mergeFlowArrows.h"
#include "reference/percentile.h"
#include "reference/rasterizeMaskStrokes.h"
#include "reference/refineHairMatte.h"
#include "reference/resizeImage.h"
#include "reference/smoothOrientationField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// Starts inverted, so the first add sets all four sides and a box that received nothing can be
// told by minX > maxX.
struct Box {
    float minX = infinity, minY = infinity, maxX = -infinity, maxY = -infinity;
    void add(float x0, float y0, float x1, float y1) {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    }
};

// The camera with its image size set to width x height when it has none, else scaled so that
// its image is `width` pixels wide.
ReferenceCamera cameraAtWidth(ReferenceCamera camera, double width, double height) {
    // A camera without a size takes the photo's pixels as its own units, so its other values stay
    // as they are.
    if (camera.imageWidth <= 0.0) {
        camera.imageWidth = width;
        camera.imageHeight = height;
        return camera;
    }
    return camera.scaled(width / camera.imageWidth);
}

// The photo-pixel box of the mask's hair pixels.
Box maskBox(const RefImage& mask, int photoWidth, int photoHeight) {
    Box box;
    // The mask may have another resolution than the photo, so each mask pixel is added as the
    // whole photo rectangle it covers: in a mask half as wide, column 10 spans photo x 20 to 22.
    const float sx = static_cast<float>(photoWidth) / static_cast<float>(mask.width);
    const float sy = static_cast<float>(photoHeight) / static_cast<float>(mask.height);
    for (int i = 0; i < mask.height; ++i)
        for (int j = 0; j < mask.width; ++j)
            if (mask.at(j, i) >= 0.5f)
                box.add(static_cast<float>(j) * sx, static_cast<float>(i) * sy,
                        static_cast<float>(j + 1) * sx, static_cast<float>(i + 1) * sy);
    return box;
}

// Skips the resampling when the size already matches, which leaves the pixel values untouched.
RefImage fitToSize(const RefImage& image, int width, int height) {
    if (image.width == width && image.height == height)
        return image;
    return resizeImage(image, width, height);
}

// Crops the view to the scalp's (or the mask's) region of the photo when that saves at least
// 5% of it; returns whether it did, with the crop in `crop`.
bool cropToScalp(ReferenceView& view, const RefImage*& photo, const ScalpMesh& scalp,
                 const GuidesFromReferenceOptions& options, float scalpSize, CropRect& crop) {
    const int W = photo->width, H = photo->height;
    // Read before view.camera is replaced below, since the strokes and arrows are rescaled from
    // this original width.
    const double givenWidth = view.camera.imageWidth;
    const ReferenceCamera camera = cameraAtWidth(view.camera, W, H);
    const auto& points = scalp.points();
    // Samples the vertices at a stride to bound the cost: 100000 points give a stride of 5, fewer
    // than 40000 a stride of 1.
    const std::size_t k = std::max<std::size_t>(1, points.size() / 20000);
    const float reachLength = options.maxLength > 0.0f ? options.maxLength : 0.3f * scalpSize;
    Box box;
    float K = 0.0f;
    for (std::size_t i = 0; i < points.size(); i += k) {
        float x = 0.0f, y = 0.0f, depth = 0.0f;
        if (!camera.project(points[i], x, y, &depth))
            continue;
        box.add(x, y, x, y);
        // K is the largest length in pixels that hair of reachLength can span at a sampled vertex,
        // so the nearest vertices decide it: focal 1000, reach 0.3 and depth 2 give 150 pixels.
        K = std::max(K, static_cast<float>(camera.focalPx) * reachLength / depth);
    }
    if (!view.mask.empty()) {
        const Box hair = maskBox(view.mask, W, H);
        // False when the mask has no hair pixel, and then the scalp box with its margin K stays in
        // use.
        if (hair.minX < hair.maxX) {
            const float grow = 0.05f * std::max(hair.maxX - hair.minX, hair.maxY - hair.minY);
            box = hair;
            box.add(hair.minX - grow, hair.minY - grow, hair.maxX + grow, hair.maxY + grow);
            // The mask already bounds the hair itself, so its 5% growth replaces the margin for
            // hair length.
            K = 0.0f;
        }
    }
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    // If no vertex projected, the inverted box clamps to x0 = W and x1 = 0; the negative width
    // then fails the 16-pixel test below and no crop is made.
    const int x0 = static_cast<int>(std::floor(std::clamp(box.minX - K, 0.0f, fw)));
    const int y0 = static_cast<int>(std::floor(std::clamp(box.minY - K, 0.0f, fh)));
    const int x1 = static_cast<int>(std::ceil(std::clamp(box.maxX + K, 0.0f, fw)));
    const int y1 = static_cast<int>(std::ceil(std::clamp(box.maxY + K, 0.0f, fh)));
    const int w = x1 - x0, h = y1 - y0;
    // Stored before the early return, so the camera has a size even when the view is not cropped.
    view.camera = camera;
    if (w < 16 || h < 16 ||
        static_cast<double>(w) * h >= 0.95 * static_cast<double>(W) * static_cast<double>(H))
        return false;
    view.camera = camera.cropped(x0, y0, w, h);
    view.image = cropImage(*photo, x0, y0, w, h);
    // From here the caller's photo pointer refers to the crop owned by view, so view must outlive
    // its use. W and H still hold the full photo's size, which the mask and direction image are
    // fitted to before the same rectangle is cut from them.
    photo = &view.image;
    if (!view.mask.empty())
        view.mask = cropImage(fitToSize(view.mask, W, H), x0, y0, w, h);
    if (!view.directionImage.empty())
        view.directionImage = cropImage(fitToSize(view.directionImage, W, H), x0, y0, w, h);
    // Brings points from the camera's given width to photo pixels before the crop corner is
    // subtracted: photo width 1000 and given width 2000 make s 0.5, so x 400 with x0 150 becomes
    // 50.
    const float s = givenWidth > 0.0 ? static_cast<float>(W / givenWidth) : 1.0f;
    const auto move = [&](PhotoPoint& p) {
        p = {p.x * s - static_cast<float>(x0), p.y * s - static_cast<float>(y0)};
    };
    for (MaskStroke& stroke : view.maskStrokes) {
        for (PhotoPoint& p : stroke.points)
            move(p);
        stroke.radius *= s;
    }
    for (FlowArrow& arrow : view.flowArrows)
        for (PhotoPoint& p : arrow.points)
            move(p);
    crop = {x0, y0, w, h};
    return true;
}

// The working-grid side: maxImageSize, reduced for large crops to cropSize past 2 cropSize.
int workingSize(const GuidesFromReferenceOptions& options, bool cropped, int longest) {
    // Stays at maxImageSize for uncropped views and for crops up to 1.5 cropSize.
    int J = options.maxImageSize;
    const int C = options.cropSize;
    if (cropped && C >= 1) {
        const double m = longest, c = C;
        // Between 1.5 and 2 cropSize the side falls linearly from 1.5 cropSize to cropSize, which
        // avoids a jump in resolution: with cropSize 1000, a longest side of 1600 gives 1400 and
        // 2000 gives 1000.
        if (m > 1.5 * c) {
            const double M =
                m < 2.0 * c ? 1.5 * c - (m - 1.5 * c) / (2.0 * c - 1.5 * c) * (1.5 * c - c) : c;
            J = static_cast<int>(std::lround(M));
            // A maxImageSize below 1 sets no limit, so it must not enter the minimum.
            if (options.maxImageSize >= 1)
                J = std::min(J, options.maxImageSize);
        }
    }
    return J;
}

// Infinity in the depth buffer marks pixels that no surface covers, which edgeWidthOf later relies
// on to recognise open background.
void drawDepth(PreparedView& view, const ScalpMesh& scalp,
               const GuidesFromReferenceOptions& options, const ProjectedVertices& projected) {
    const std::size_t pixels =
        static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    view.depth.assign(pixels, infinity);
    view.scalpCover.assign(pixels, 0);
    drawScalpDepth(scalp, projected, view.width, view.height, view.depth, &view.scalpCover);
    // Colliders share the depth buffer but pass no coverage, so they can hide the scalp without
    // counting as scalp in the distances computed afterwards.
    for (const auto& collider : options.colliders)
        if (collider)
            drawScalpDepth(*collider, projectScalpVertices(*collider, view.camera), view.width,
                           view.height, view.depth, nullptr);
    view.scalpDistance = distanceToSet(view.scalpCover, view.width, view.height);
}

// Needs the depth buffer from drawDepth, because hidden vertices are left out; otherwise the far
// side of the head would pull the median back. The stride keeps the sample to a few thousand
// vertices.
float medianScalpDepth(const PreparedView& view, const ProjectedVertices& projected) {
    const std::size_t n = projected.valid.size();
    const std::size_t k = std::max<std::size_t>(1, n / 2000);
    std::vector<float> depths;
    for (std::size_t i = 0; i < n; i += k)
        if (projected.valid[i] && view.contains(projected.x[i], projected.y[i]) &&
            !view.occluded(projected.x[i], projected.y[i], projected.depth[i]))
            depths.push_back(projected.depth[i]);
    return median(std::move(depths));
}

// Collects grid positions known to be hair: the pixels of the hair strokes, whose mask may be
// empty, and points along the flow arrows.
std::vector<PhotoPoint> refinementSeeds(const ReferenceView& view, const std::vector<uint8_t>& hair,
                                        int width, float t) {
    std::vector<PhotoPoint> seeds;
    for (std::size_t p = 0; p < hair.size(); ++p)
        if (hair[p])
            seeds.push_back({static_cast<float>(p % static_cast<std::size_t>(width)),
                             static_cast<float>(p / static_cast<std::size_t>(width))});
    for (const FlowArrow& arrow : view.flowArrows) {
        if (arrow.points.size() < 2)
            continue;
        for (std::size_t i = 1; i < arrow.points.size(); ++i) {
            const PhotoPoint& p = arrow.points[i - 1];
            const PhotoPoint& q = arrow.points[i];
            const float ex = q.x - p.x, ey = q.y - p.y;
            // Enough steps that neighbouring seeds lie at most one grid pixel apart: a segment of
            // 10 pixels at t 0.25 is 2.5 grid pixels long and gets 3 steps, so 4 seeds.
            const int e = std::max(1, static_cast<int>(std::ceil(t * std::hypot(ex, ey))));
            for (int k = 0; k <= e; ++k) {
                const float f = static_cast<float>(k) / static_cast<float>(e);
                seeds.push_back({(p.x + f * ex) * t, (p.y + f * ey) * t});
            }
        }
    }
    return seeds;
}

// Requires medianDepth, scalpDistance and a first matte in view. The strokes are applied again at
// the end because the refinement replaces the matte they were written into.
void refineMatte(PreparedView& view, const ReferenceView& source,
                 const GuidesFromReferenceOptions& options, float scalpSize,
                 const std::vector<uint8_t>& hair, const std::vector<uint8_t>& backdrop, float t) {
    const float reachLength = options.maxLength > 0.0f ? options.maxLength : scalpSize;
    // The greatest hair length in grid pixels with 15% to spare: length 0.3, focal 1000 and depth
    // 2 give 172.5. Without a median depth the limit is the largest float, so distance rules out
    // nothing.
    const float reach =
        view.medianDepth > 0.0f
            ? reachLength * 1.15f * static_cast<float>(view.camera.focalPx) / view.medianDepth
            : std::numeric_limits<float>::max();
    const std::vector<float> insideDistance = distanceInsideCoverage(view);
    const std::size_t pixels = view.scalpCover.size();
    std::vector<uint8_t> far(pixels, 0), inside(pixels, 0);
    for (std::size_t p = 0; p < pixels; ++p) {
        far[p] = view.scalpDistance[p] > reach || (!backdrop.empty() && backdrop[p]);
        // Scalp pixels within 3 of the coverage edge are not marked inside, leaving the hairline
        // for the refinement to decide.
        inside[p] = view.scalpCover[p] && insideDistance[p] > 3.0f;
    }
    view.matte = refineHairMatte(view.image, view.matte,
                                 refinementSeeds(source, hair, view.width, t), far, inside);
    applyMaskStrokes(hair, backdrop, view.matte);
}

bool isHair(const RefImage& matte, std::size_t p) { return matte.pixels[p] >= 0.5f; }

// How far the hair's outline lies from the scalp: the lower quartile of the scalp distance of
// hair pixels beside open background.
float edgeWidthOf(const PreparedView& view) {
    const int w = view.width, h = view.height;
    std::vector<float> distances;
    // Requires infinite depth as well, so a hair edge against bare scalp or a collider does not
    // count as outline.
    const auto open = [&](std::size_t q) {
        return !isHair(view.matte, q) && view.depth[q] == infinity;
    };
    // The outermost rows and columns are skipped so that all four neighbours exist.
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x);
            const std::size_t row = static_cast<std::size_t>(w);
            if (isHair(view.matte, p) && !view.scalpCover[p] &&
                (open(p - 1) || open(p + 1) || open(p - row) || open(p + row)))
                distances.push_back(view.scalpDistance[p]);
        }
    if (distances.empty())
        return 0.0f;
    // Selection at index size / 4 avoids a full sort; 10 distances give index 2, the third
    // smallest.
    const auto quartile = distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 4);
    std::nth_element(distances.begin(), quartile, distances.end());
    return *quartile;
}

// Takes the 90th percentile of the distances rather than the maximum, so a few stray matte pixels
// do not set the hair length. The flag found tells an empty set from a true reach of 0, since
// percentile returns 0 for both.
float hairReachPixels(const PreparedView& view, bool& found) {
    std::vector<float> distances;
    for (std::size_t p = 0; p < view.scalpCover.size(); ++p)
        if (isHair(view.matte, p) && !view.scalpCover[p] && view.scalpDistance[p] < 1e8f)
            distances.push_back(view.scalpDistance[p]);
    found = !distances.empty();
    return percentile(std::move(distances), 0.9f);
}

// The view's photo is read in place; `view` holds what the crop changes (camera, strokes,
// arrows, mask, direction image and the cropped photo) so the full photo is never copied.
PreparedView prepareView(const ScalpMesh& scalp, const ReferenceView& source,
                         const GuidesFromReferenceOptions& options, float scalpSize) {
    PreparedView out;
    ReferenceView view{source.camera,        {},           source.mask,
                       source.maskStrokes,   source.field, source.flowArrows,
                       source.directionImage};
    const RefImage* photo = &source.image;
    const bool hasPhoto = !photo->empty();
    // Measured on the whole photo before the crop, which may cut away much of the background.
    const std::array<float, 3> backdrop =
        hasPhoto ? backdropColor(*photo) : std::array<float, 3>{0.0f, 0.0f, 0.0f};
    bool cropped = false;
    // A supplied field fixes the grid to its own size, so such a view is not cropped.
    if (options.cropToScalp && !view.field && hasPhoto)
        cropped = cropToScalp(view, photo, scalp, options, scalpSize, out.crop);
    if (!cropped && hasPhoto)
        out.crop = {0, 0, photo->width, photo->height};

    int v = photo->width, u = photo->height;
    if (v < 1 && !view.mask.empty()) {
        v = view.mask.width;
        u = view.mask.height;
    }
    // The field's size overrides that of the photo or mask, because the grid must match the field.
    if (view.field) {
        v = view.field->width;
        u = view.field->height;
    }
    if (v < 1 || u < 1)
        throw std::invalid_argument("guidesFromReference: a view has no image, mask or field");
    const ReferenceCamera photoCamera = cameraAtWidth(view.camera, v, u);

    const int longest = std::max(v, u);
    const int J = workingSize(options, cropped, longest);
    // Only shrinks: a 4000 x 3000 photo with J 1000 gets f 0.25 and a 1000 x 750 grid, while a
    // smaller photo keeps its size.
    const double f = !view.field && J >= 1 && J < longest ? static_cast<double>(J) / longest : 1.0;
    out.width = std::max(1, static_cast<int>(std::lround(v * f)));
    out.height = std::max(1, static_cast<int>(std::lround(u * f)));
    // Uses the rounded width rather than f, so that projected x positions match the actual grid.
    out.camera = photoCamera.scaled(static_cast<double>(out.width) / v);
    if (hasPhoto)
        out.image = fitToSize(*photo, out.width, out.height);

    const ProjectedVertices projected = projectScalpVertices(scalp, out.camera);
    drawDepth(out, scalp, options, projected);
    out.depthTolerance = 0.01f * scalpSize;
    out.medianDepth = medianScalpDepth(out, projected);

    const bool hasMask = !view.mask.empty();
    // The matte comes from the mask if there is one, else from the backdrop colour. The last
    // branch is reached only with a supplied field alone, and then all pixels count as hair.
    if (hasMask) {
        out.matte = fitToSize(view.mask, out.width, out.height);
        if (out.matte.channels > 1)
            out.matte = grayImage(out.matte);
    } else if (hasPhoto) {
        out.matte = backdropMatte(out.image, backdrop);
    } else {
        out.matte = zeroImage(out.width, out.height, 1);
        std::fill(out.matte.pixels.begin(), out.matte.pixels.end(), 1.0f);
    }
    const float t = static_cast<float>(out.width) / static_cast<float>(v);
    const std::vector<uint8_t> hair =
        rasterizeMaskStrokes(view.maskStrokes, t, out.width, out.height, true);
    const std::vector<uint8_t> backdropStrokes =
        rasterizeMaskStrokes(view.maskStrokes, t, out.width, out.height, false);
    applyMaskStrokes(hair, backdropStrokes, out.matte);
    // A positive refineMatte refines in any case, a negative one only when no mask was given, and
    // 0 never; a grey image is left alone.
    if (!out.image.empty() && out.image.channels >= 3 &&
        (options.refineMatte > 0 || (options.refineMatte < 0 && !hasMask)))
        refineMatte(out, view, options, scalpSize, hair, backdropStrokes, t);

    const int core =
        std::max(1, static_cast<int>(
                        std::lround(0.004f * static_cast<float>(std::max(out.width, out.height)))));
    // Growing by 2 closes small gaps before the erosion, which would otherwise widen them. The
    // erosion takes those 2 pixels back plus core: a grid side of 1000 gives core 4 and an erosion
    // of 6.
    out.wideMatte = dilateDisc(out.matte, 2);
    out.coreMatte = erodeDisc(out.wideMatte, core + 2);

    if (view.field) {
        // The supplied field is shared with the source view, not copied.
        out.field = view.field;
    } else {
        if (out.image.empty())
            throw std::invalid_argument(
                "guidesFromReference: a view without a field needs an image");
        out.field = std::make_shared<const OrientationField>(
            computeOrientationField(grayImage(out.image), out.matte, options.analysis));
    }
    // Arrow spreads are fractions of half the larger grid side: 0.1 on a side of 1000 is 50
    // pixels.
    const float half = 0.5f * static_cast<float>(std::max(out.width, out.height));
    if (!view.flowArrows.empty() || !view.directionImage.empty())
        mergeFlowArrows(out, flowArrowSamples(view, t, out.width, out.height),
                        options.arrowSpread * half, options.arrowTensorSpread * half);
    // Runs after the merge so that the arrows also shape the smoothed field and the curl. A view
    // with a supplied field gets neither.
    if (!view.field) {
        out.smoothField = std::make_shared<const OrientationField>(smoothOrientationField(
            *out.field, out.matte, 0.02f * static_cast<float>(std::max(out.width, out.height))));
        out.curl = measureCurl(*out.field, *out.smoothField, out.matte);
    }

    const float focal = static_cast<float>(out.camera.focalPx);
    out.edgeWidth = edgeWidthOf(out);
    bool reaches = false;
    const float reach = hairReachPixels(out, reaches);
    // Pixels become lengths through the median depth: 20 pixels at depth 2 and focal 1000 give
    // 0.04. Without a positive depth both lengths keep their initial values.
    if (out.medianDepth > 0.0f) {
        out.edgeLength = out.edgeWidth * out.medianDepth / focal;
        if (reaches)
            out.hairLength = out.medianDepth * reach / focal;
    }
    return out;
}

} // namespace

std::vector<PreparedView> prepareReferenceViews(const ScalpMesh& scalp,
                                                const std::vector<ReferenceView>& views,
                                                const GuidesFromReferenceOptions& options,
                                                float scalpSize) {
    // Views do not depend on each other, but one that throws discards the whole batch.
    std::vector<PreparedView> prepared;
    prepared.reserve(views.size());
    for (const ReferenceView& view : views)
        prepared.push_back(prepareView(scalp, view, options, scalpSize));
    return prepared;
}

} // namespace velloran
