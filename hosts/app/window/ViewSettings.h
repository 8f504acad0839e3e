#pragma once

#include "strands/Vec3f.h"

#include <QString>

namespace velloran::app {

class BrushSession;
class GpuLookPreview;
class StatusSink;
class StrandReadout;
class WindowRefreshes;
struct ShownState;
struct WindowViews;

// The view's settings as the command line, the menus and the keys set them: the camera, the
// look-dev and GPU preview switches, quality and tone mapping, the scalp's material, the tool
// mode, the turntable and the symmetry. It reaches the window through its host.
// User-interface thread only.
class ViewSettings {
public:
    ViewSettings(StatusSink& host, WindowRefreshes& refreshes, WindowViews& views,
                 ShownState& shown, BrushSession& brushSession, GpuLookPreview& gpuPreview,
                 bool& gpuPreviewChosen, StrandReadout& readout)
        : host_(host), refreshes_(refreshes), views_(views), shown_(shown),
          brushSession_(brushSession), gpuPreview_(gpuPreview), gpuPreviewChosen_(gpuPreviewChosen),
          readout_(readout) {}

    // What the viewport found draws it. On a CPU rasteriser, once per window: look-dev's
    // untouched refine samples become 16, the status line says that look-dev is slow, and the
    // GPU preview goes off unless it was chosen (its kernels would run on the same cores, each
    // compiled on the user-interface thread at its first use).
    void noteRasteriser(bool software);
    // Orbits, then dollies when `dolly` is above 0; the accumulation restarts.
    void adjustCamera(float yaw, float pitch, float dolly);
    // The distance only when above 0 (floored at 0.0001).
    void lookAt(Vec3f target, float distance);
    // Each goes through its Display page switch, whose handler calls it again. A GPU preview
    // set here counts as chosen.
    void setLookdev(bool on);
    void setGpuPreview(bool on);
    // False, reporting "No surface preset '<name>'", for an unknown preset.
    bool setScalpMaterial(const QString& name);
    // Unknown words fall to refine, adaptive and ACES.
    void setQuality(const QString& word);
    void setInteractiveQuality(const QString& word);
    void setTonemap(const QString& word);
    // "camera", "brush" or "select" in any case; false, reporting it, for any other word.
    bool setToolMode(const QString& word);
    // Off remembers the symmetry in the shown state's `lastSymmetry`; on brings it back.
    void toggleSymmetry();
    void setTurntable(bool on);
    // Through the Display page's switch, as setGpuPreview, without counting as chosen.
    void showGpuPreview(bool on);

private:
    StatusSink& host_;
    WindowRefreshes& refreshes_;
    WindowViews& views_;
    ShownState& shown_;
    BrushSession& brushSession_;
    GpuLookPreview& gpuPreview_;
    // Set by a command or a user's choice, which a later default leaves.
    bool& gpuPreviewChosen_;
    StrandReadout& readout_;
    bool softwareRasteriserNoted_ = false;
};

} // namespace velloran::app
