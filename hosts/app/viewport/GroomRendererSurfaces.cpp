/*
 * Turns the scalp, the props and the guide dots into CPU arrays on their draw items and marks them
 * dirty, for uploadPendingWork to copy into buffers. Props, their draw items and the flags for
 * colours still awaited are parallel lists with one shared index, so they have to be rebuilt
 * together. A prop with an albedo map stays hidden until the read of the map's mean has ended.
 * Changes to which surfaces can hide strands raise occluderRevision_, and new surfaces are handed
 * to the lookdev renderer too.
 */
#include "app/viewport/GroomRenderer.h"

#include "app/lookdev/Surface.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>

namespace velloran::app {
namespace {

// The mesh's points, triangles and per-point normals: the sum of the unnormalised face normals
// (twice each face's area) around a point, normalised, so larger faces weigh more.
void surfaceArrays(const ScalpMesh& mesh, DrawItem& item) {
    const std::vector<Vec3f>& points = mesh.points();
    std::vector<Vec3f> normals(points.size());
    item.cpuIndices.clear();
    item.cpuIndices.reserve(3 * mesh.triangles().size());
    for (const ScalpMesh::Triangle& t : mesh.triangles()) {
        const Vec3f& a = points[size_t(t[0])];
        const Vec3f face = cross(points[size_t(t[1])] - a, points[size_t(t[2])] - a);
        for (const int32_t corner : t) {
            normals[size_t(corner)] += face;
            item.cpuIndices.push_back(uint32_t(corner));
        }
    }
    item.cpuPositions.resize(3 * points.size());
    item.cpuNormals.resize(3 * points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3f n = normalized(normals[i]);
        const float position[3] = {points[i].x, points[i].y, points[i].z};
        const float normal[3] = {n.x, n.y, n.z};
        std::copy_n(position, 3, &item.cpuPositions[3 * i]);
        std::copy_n(normal, 3, &item.cpuNormals[3 * i]);
    }
}

bool hasTriangles(const std::shared_ptr<const ScalpMesh>& mesh) {
    return mesh && !mesh->triangles().empty();
}

std::array<float, 4> opaque(const Vec3f& rgb) { return {rgb.x, rgb.y, rgb.z, 1.0f}; }

} // namespace

bool GroomRenderer::setScalp(std::shared_ptr<const ScalpMesh> mesh) {
    // Pointers are compared, not contents: an equal mesh in another object counts as a change.
    if (mesh == scalp_)
        return false;
    scalp_ = std::move(mesh);
    ++occluderRevision_;
    DrawItem& item = *scalpItem_;
    item.cpuPositions.clear();
    item.cpuNormals.clear();
    item.cpuIndices.clear();
    if (hasTriangles(scalp_))
        surfaceArrays(*scalp_, item);
    // Set for an empty mesh too: uploading empty arrays is what releases the old mesh's buffers.
    item.cpuDirty = true;
    item.visible = !item.cpuIndices.empty();
    scalpSurface_->mesh = scalp_;
    ++scalpSurface_->revision;
    updateLookdevSurfaces();
    return true;
}

void GroomRenderer::setProps(std::vector<std::shared_ptr<Surface>> props) {
    props_ = std::move(props);
    ++occluderRevision_;
    propItems_.clear();
    for (const std::shared_ptr<Surface>& prop : props_) {
        auto item = std::make_unique<DrawItem>();
        item->kind = DrawKind::Surface;
        if (hasTriangles(prop->mesh))
            surfaceArrays(*prop->mesh, *item);
        item->cpuDirty = true;
        propItems_.push_back(std::move(item));
    }
    // Has to follow the loop above: landPropColors indexes propItems_ by prop, and it alone makes
    // the new items visible.
    takePropColors();
    updateLookdevSurfaces();
}

void GroomRenderer::takePropColors() {
    std::vector<std::pair<std::string, float>> maps;
    for (const std::shared_ptr<Surface>& prop : props_)
        if (!prop->material.albedoMap.empty())
            maps.emplace_back(prop->material.albedoMap, prop->material.alphaCutoff);
    // The reads of maps no prop shows any more go; the others answer at once.
    albedoMeans_.keepOnly(maps);
    // Props without a map are marked as well; landPropColors settles those in its first pass.
    propColorWaits_.assign(props_.size(), true);
    landPropColors();
}

// May be called again and again: a settled prop is skipped, and one whose read has not ended keeps
// its flag for the next call.
void GroomRenderer::landPropColors() {
    for (size_t i = 0; i < props_.size(); ++i) {
        if (!propColorWaits_[i])
            continue;
        const SurfaceMaterial& material = props_[i]->material;
        DrawItem& item = *propItems_[i];
        const bool wasVisible = item.visible;
        Vec3f color = material.baseColor;
        if (!material.albedoMap.empty()) {
            const AlbedoMeanReads::Mean read =
                albedoMeans_.request(material.albedoMap, material.alphaCutoff);
            // Drawn in its white base colour meanwhile, the baked cards flashed white.
            if (!read.ended) {
                item.visible = false;
                // Hiding a prop that was already hidden changes no occluder, so the revision
                // stays.
                occluderRevision_ += wasVisible ? 1 : 0;
                continue;
            }
            // A read that ended without a mean leaves the plain base colour. With one, the two
            // multiply per channel: base 0.5 and mean 0.4 give 0.2.
            if (read.mean)
                color = {color.x * read.mean->x, color.y * read.mean->y, color.z * read.mean->z};
        }
        item.color = opaque(color);
        item.visible = !item.cpuIndices.empty();
        occluderRevision_ += item.visible != wasVisible ? 1 : 0;
        propColorWaits_[i] = false;
    }
}

bool GroomRenderer::propColorsDue() const {
    return std::find(propColorWaits_.begin(), propColorWaits_.end(), true) != propColorWaits_.end();
}

void GroomRenderer::waitForPropColors() {
    albedoMeans_.wait();
    landPropColors();
}

void GroomRenderer::setScalpMaterial(const SurfaceMaterial& material) {
    scalpSurface_->material = material;
    scalpItem_->color = opaque(material.baseColor);
    // The material was changed inside the surface object that updateLookdevSurfaces hands over, so
    // the list stays as it is and only needs invalidating. Colour hides nothing, so
    // occluderRevision_ stays too.
    lookdev_.invalidateSurfaces();
}

void GroomRenderer::setShowScalp(bool show) {
    if (show == showScalp_)
        return;
    showScalp_ = show;
    ++occluderRevision_;
    updateLookdevSurfaces();
}

void GroomRenderer::invalidateLook() {
    lookdev_.invalidateSurfaces();
    takePropColors();
}

void GroomRenderer::updateLookdevSurfaces() {
    std::vector<std::shared_ptr<const Surface>> surfaces;
    if (showScalp_ && hasTriangles(scalpSurface_->mesh))
        surfaces.push_back(scalpSurface_);
    surfaces.insert(surfaces.end(), props_.begin(), props_.end());
    lookdev_.setSurfaces(std::move(surfaces));
}

void GroomRenderer::setGuideDots(const GuidePoints& points, float pointSize) {
    DrawItem& item = *guideDotsItem_;
    const size_t n = points.positions.size();
    // Half the dot's width, with sizes below 1 drawn as 1: a size of 6 gives corners 3 away from
    // the point.
    const float h = std::max(1.0f, pointSize) * 0.5f;
    // A diamond standing on a corner around each point.
    const float corners[4][2] = {{-h, 0.0f}, {0.0f, h}, {h, 0.0f}, {0.0f, -h}};
    item.cpuPositions.resize(12 * n);
    item.cpuOffsets.resize(8 * n);
    item.cpuColors.resize(16 * n);
    item.cpuIndices.resize(6 * n);
    for (size_t k = 0; k < n; ++k) {
        const Vec3f& p = points.positions[k];
        // Points past the end of the colour list are white, so the list may be shorter than the
        // positions or empty.
        const Vec3f rgb = k < points.colors.size() ? points.colors[k] : Vec3f{1.0f, 1.0f, 1.0f};
        for (size_t c = 0; c < 4; ++c) {
            const size_t v = 4 * k + c;
            // The four corners share the point's position and differ in their offsets alone.
            const float position[3] = {p.x, p.y, p.z};
            const float rgba[4] = {rgb.x, rgb.y, rgb.z, 1.0f};
            std::copy_n(position, 3, &item.cpuPositions[3 * v]);
            std::copy_n(corners[c], 2, &item.cpuOffsets[2 * v]);
            std::copy_n(rgba, 4, &item.cpuColors[4 * v]);
        }
        // Two triangles share the diagonal from the first corner to the third: point 2 owns
        // vertices 8 to 11 and gets the indices 8, 9, 10, 8, 10, 11.
        const auto first = static_cast<uint32_t>(4 * k);
        const uint32_t quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::copy_n(quad, 6, &item.cpuIndices[6 * k]);
    }
    item.cpuDirty = true;
    item.visible = n > 0;
}

} // namespace velloran::app
