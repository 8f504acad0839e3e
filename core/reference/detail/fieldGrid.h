#pragma once

#include "reference/OrientationField.h"
#include "reference/RefImage.h"

namespace velloran::detail {

// Whether the field position (x, y) lies in the field and on the matte stretched over it.
bool onFieldMatte(const RefImage& matte, const OrientationField& field, float x, float y);

// Channel 0 of the image stretched over the field, at field position (x, y).
float imageOverField(const RefImage& image, const OrientationField& field, float x, float y);

} // namespace velloran::detail
