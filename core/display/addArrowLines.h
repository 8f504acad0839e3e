#pragma once

#include "strands/Vec3f.h"

namespace velloran {

struct DisplayGeometry;

// Appends an arrow as lines: the shaft from base = p + offset n to base + length t (t is not
// normalised, so the shaft is |t| length long) and, with a head, addArrowHead at its tip with
// 0.35 length back and 0.3 length half width.
void addArrowLines(DisplayGeometry& geometry, const Vec3f& p, const Vec3f& t, const Vec3f& n,
                   float length, bool withHead, float offset);

// addArrowLines' five points with a head into out: the shaft's two, then the head's three.
void arrowPoints(const Vec3f& p, const Vec3f& t, const Vec3f& n, float length, float offset,
                 Vec3f* out);

// Appends the 3-point head (tip - back d + halfWidth side, tip, tip - back d - halfWidth side),
// side = normalized(n x d): both outer points lie on the shaft when d is along n.
void addArrowHead(DisplayGeometry& geometry, const Vec3f& tip, const Vec3f& d, const Vec3f& n,
                  float back, float halfWidth);

} // namespace velloran
