/*
 * Lays a groom's look over a copy of the panel's material, leaving the caller's own unchanged.
 */
#include "app/window/withGroomLook.h"

#include "strands/HairLook.h"

namespace velloran::app {

HairMaterial withGroomLook(HairMaterial material, const HairLook& look) {
    if (material.pigmentSource == 2)
        return material;
    applyGroomLook(material, look.specular, look.roughness, look.tilt);
    material.iridescenceColor = look.iridescenceColor;
    material.iridescenceShift = look.iridescenceShift;
    // Only source 0 switches to 1; another value stays as chosen.
    if (look.colorsByRgb && material.pigmentSource == 0)
        material.pigmentSource = 1;
    return material;
}

} // namespace velloran::app
