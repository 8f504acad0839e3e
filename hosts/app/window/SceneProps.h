#pragma once

#include "strands/Vec3f.h"

#include <QString>

namespace velloran::app {

class LongCommandHost;
class WindowRefreshes;
struct ShownState;
struct WindowViews;

// The props and eyes around the groom: meshes read with their materials, eye spheres, their
// occlusion cast in the background, and the settings of the last one added. It reaches the window
// through its host. User-interface thread only.
class SceneProps {
public:
    SceneProps(LongCommandHost& host, WindowRefreshes& refreshes, WindowViews& views,
               ShownState& shown)
        : host_(host), refreshes_(refreshes), views_(views), shown_(shown) {}

    // Reads the OBJ (with its MTL) in the surface preset (empty: clay) and appends it; with rays
    // above 0 every prop's occlusion is recomputed against all surfaces. Frames the scene.
    // False, reporting why, for an unknown preset or an unreadable file; nothing is added. A
    // map of the MTL the program's decoder cannot read is reported with its message, and the
    // prop is added all the same.
    bool addProp(const QString& path, const QString& preset, int rays);
    // An eye sphere in the eye preset (empty: "eye brown"), named "eye N", occluded by the
    // props only. The camera stays. False, reporting it, for a preset that is not an eye's.
    bool addEye(Vec3f centre, Vec3f forward, float radius, const QString& preset, int rays);
    // "name=value" of the last surface's material; false, reporting it, when refused, as a map
    // the program's decoder cannot read is, with its message.
    bool setPropSetting(const QString& text);
    // Asks for an OBJ and adds it with 32 rays; refused in a scripted run.
    void askProp();
    // The overlay's text prompt with a first guess from the scene's bounds; accepting adds it.
    void askEye();
    // The Add Eye prompt's line: "cx, cy, cz, fx, fy, fz, r" (";" also separates), every number
    // finite and r above 0.
    bool addEye(const QString& text);
    // Cast occlusion written into its surfaces: they upload again and look-dev starts over.
    void occlusionLanded();

private:
    enum class PropAdded { no, whole, withoutMaps };
    // addProp's work, telling askProp whether a map could not be read.
    PropAdded readProp(const QString& path, const QString& preset, int rays);

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    WindowViews& views_;
    ShownState& shown_;
};

} // namespace velloran::app
