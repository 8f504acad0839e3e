/*
 * Looks up a matte or an image at a position given in field pixels, scaling by the ratio of the
 * sizes so that the resolutions may differ.
 */
#include "reference/detail/fieldGrid.h"

#include "reference/detail/matteMask.h"
#include "reference/sampleImage.h"

namespace velloran::detail {

bool onFieldMatte(const RefImage& matte, const OrientationField& field, float x, float y) {
    // Negating the whole test also turns away NaN positions. The bounds come first because an
    // empty matte would accept any position.
    if (!(x >= 0.0f && x < static_cast<float>(field.width) && y >= 0.0f &&
          y < static_cast<float>(field.height)))
        return false;
    return onMatte(matte, x, y, field.width, field.height);
}

float imageOverField(const RefImage& image, const OrientationField& field, float x, float y) {
    return sampleImage(image, x * static_cast<float>(image.width) / static_cast<float>(field.width),
                       y * static_cast<float>(image.height) / static_cast<float>(field.height), 0);
}

} // namespace velloran::detail
