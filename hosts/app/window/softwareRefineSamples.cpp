/*
 * Caps the default sample count for software rendering, reading that default from a fresh
 * LightingSetup so it follows any change there.
 */
#include "app/window/softwareRefineSamples.h"

#include "app/lookdev/LookSettings.h"

namespace velloran::app {

int32_t softwareRefineSamples(int32_t refineSamples) {
    return refineSamples == LightingSetup{}.refineSamples ? softwareRefineSampleCap : refineSamples;
}

} // namespace velloran::app
