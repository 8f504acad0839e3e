#include "reference/ReferenceTracer.h"

#include "mesh/ScalpMirror.h"
#include "reference/sampleImage.h"

namespace velloran {

namespace {

bool seesHair(const PreparedView& view, const Vec3f& p) {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
    return view.camera.project(p, x, y, &depth) && view.contains(x, y) &&
           !view.occluded(x, y, depth) && sampleImage(view.coreMatte, x, y, 0) >= 0.5f;
}

// Carries directions at the mirror image back to the point's side. Under topology symmetry the
// mirror frame of the image is found once for all views rather than per direction.
class MirrorBack {
public:
    MirrorBack(const Symmetry& symmetry, const Vec3f& image) : symmetry_(symmetry), image_(image) {
        if (symmetry.mirror && symmetry.scalp)
            framed_ = symmetry.mirror->mirrorFrame(*symmetry.scalp, image, frame_) ? 1 : 2;
    }
    Vec3f operator()(const Vec3f& d) const {
        if (framed_ == 0)
            return symmetry_.mirrorDirection(image_, d);
        return framed_ == 1 ? frame_.fromLocal * (frame_.toLocal * d) : d;
    }

private:
    const Symmetry& symmetry_;
    Vec3f image_;
    MirrorFrame frame_;
    int framed_ = 0; // 0 no table, 1 a frame, 2 none found
};

// Counts one view's probe and adds its plane normal, mirrored back when `back` is given.
void addProbe(DirectionSample& s, const ViewProbe& probe, float viewWeight,
              const MirrorBack* back) {
    if (probe.hit < 0)
        return;
    ++s.views;
    if (probe.hit == 0) {
        ++s.offHair;
        return;
    }
    ++s.onHair;
    if (!probe.hasNormal || !(probe.strength > 0.0f))
        return;
    const Vec3f n = back ? normalized((*back)(probe.normal)) : probe.normal;
    const double w = static_cast<double>(probe.strength) * static_cast<double>(viewWeight);
    const double c[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s.tensor[static_cast<std::size_t>(3 * i + j)] += w * c[i] * c[j];
    s.weight += w;
}

} // namespace

DirectionSample ReferenceTracer::sample(const Vec3f& p) const {
    DirectionSample s;
    if (!symmetry.isActive()) {
        for (const PreparedView& view : views)
            addProbe(s, view.probe(p, true), options.viewWeight, nullptr);
        return s;
    }
    const Vec3f image = symmetry.mirrorPoint(p);
    const MirrorBack back(symmetry, image);
    for (const PreparedView& view : views) {
        addProbe(s, view.probe(p, true), options.viewWeight, nullptr);
        addProbe(s, view.probe(image, true), options.viewWeight, &back);
    }
    return s;
}

bool ReferenceTracer::hasHairAt(const Vec3f& p) const {
    const bool mirrored = symmetry.isActive();
    const Vec3f image = mirrored ? symmetry.mirrorPoint(p) : p;
    for (const PreparedView& view : views)
        if (seesHair(view, p) || (mirrored && seesHair(view, image)))
            return true;
    return false;
}

} // namespace velloran
