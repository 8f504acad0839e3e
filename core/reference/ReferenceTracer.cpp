#include "reference/ReferenceTracer.h"

#include "reference/sampleImage.h"

namespace velloran {

namespace {

bool seesHair(const PreparedView& view, const Vec3f& p) {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
    return view.camera.project(p, x, y, &depth) && view.contains(x, y) &&
           !view.occluded(x, y, depth) && sampleImage(view.coreMatte, x, y, 0) >= 0.5f;
}

// Counts one view's probe and adds its plane normal, mirrored back when `mirrored`.
void addProbe(DirectionSample& s, const ViewProbe& probe, float viewWeight,
              const Symmetry* mirrored, const Vec3f& at) {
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
    const Vec3f n =
        mirrored ? normalized(mirrored->mirrorDirection(at, probe.normal)) : probe.normal;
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
    const bool mirrored = symmetry.isActive();
    const Vec3f image = mirrored ? symmetry.mirrorPoint(p) : p;
    for (const PreparedView& view : views) {
        addProbe(s, view.probe(p, true), options.viewWeight, nullptr, p);
        if (mirrored)
            addProbe(s, view.probe(image, true), options.viewWeight, &symmetry, image);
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
