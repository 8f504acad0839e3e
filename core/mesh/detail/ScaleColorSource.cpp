/*
 * The constructor looks up and checks the channels once, so that a colour query only tests
 * pointers and reads values. A channel whose length differs from the point or strand count counts
 * as absent, which keeps the unchecked indexing in range. The pointers lead into the strand set,
 * so it must outlive this object and its channels must keep their size.
 */
#include "mesh/detail/ScaleColorSource.h"

#include "strands/HairColor.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran::detail {

namespace {

const char* const colorNames[3] = {"colorR", "colorG", "colorB"};

const std::vector<float>* sized(const std::vector<float>* values, uint64_t count) {
    return values != nullptr && values->size() == count ? values : nullptr;
}

} // namespace

ScaleColorSource::ScaleColorSource(const StrandSet& strands)
    : strands_(strands), defaultColor_(defaultHairColor()) {
    const uint64_t points = strands.pointCount();
    const uint64_t count = strands.strandCount();
    bool perPoint = true;
    bool perStrand = true;
    for (int c = 0; c < 3; ++c) {
        pointColor_[c] = sized(strands.pointChannel(colorNames[c]), points);
        strandColor_[c] = sized(strands.strandChannel(colorNames[c]), count);
        perPoint = perPoint && pointColor_[c] != nullptr;
        perStrand = perStrand && strandColor_[c] != nullptr;
    }
    // An incomplete triple is cleared whole, because colorAt tests only element 0 before it
    // dereferences all three.
    if (!perPoint)
        std::fill(std::begin(pointColor_), std::end(pointColor_), nullptr);
    if (!perStrand)
        std::fill(std::begin(strandColor_), std::end(strandColor_), nullptr);
    melanin_ = sized(strands.strandChannel("melanin"), count);
    redness_ = sized(strands.strandChannel("melaninRedness"), count);
}

Vec3f ScaleColorSource::colorAt(uint64_t k, float t) const {
    const uint64_t n = strands_.strandPointCount(k);
    // A strand without points falls through to the per-strand sources; n - 1 would wrap for it.
    if (pointColor_[0] != nullptr && n > 0) {
        // NaN reads as the root.
        const float f = static_cast<float>(n - 1) * (t > 0.0f ? std::min(t, 1.0f) : 0.0f);
        // With n = 5 and t = 0.6, f is 2.4, so points 2 and 3 blend with weights of about 0.6 and
        // 0.4. At t = 1 both i and j are 4, the last point.
        const uint64_t i = std::min<uint64_t>(n - 1, static_cast<uint64_t>(f));
        const uint64_t j = std::min<uint64_t>(n - 1, i + 1);
        const float w = f - static_cast<float>(i);
        const uint64_t first = strands_.offsets.get()[k];
        float rgb[3];
        for (int c = 0; c < 3; ++c) {
            const std::vector<float>& v = *pointColor_[c];
            rgb[c] = (1.0f - w) * v[first + i] + w * v[first + j];
        }
        return {rgb[0], rgb[1], rgb[2]};
    }
    if (strandColor_[0] != nullptr)
        return {(*strandColor_[0])[k], (*strandColor_[1])[k], (*strandColor_[2])[k]};
    if (melanin_ != nullptr)
        return hairColor((*melanin_)[k], redness_ != nullptr ? (*redness_)[k] : 0.2f,
                         Vec3f{1.0f, 1.0f, 1.0f});
    return defaultColor_;
}

} // namespace velloran::detail
