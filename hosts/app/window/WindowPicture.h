#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace velloran::app {

class OffscreenRendering;
class StatusSink;
class WindowPresets;
struct WindowActions;
struct WindowViews;

// The whole window as one picture, for screenshot runs: the viewport's frame under the overlay's
// visible children, with the menus grabbed open painted on top. User-interface thread only.
class WindowPicture {
public:
    using MenuSnapshots = std::vector<std::pair<QPixmap, QPoint>>;

    WindowPicture(StatusSink& host, QWidget& owner, const WindowActions& actions,
                  WindowViews& views, OffscreenRendering& offscreen, WindowPresets& presets)
        : host_(host), owner_(owner), actions_(actions), views_(views), offscreen_(offscreen),
          presets_(presets) {}

    // Hands `done` the picture later on this thread: 500 ms after the call over an offscreen
    // rendering on the offscreen platform, else over the framebuffer 500 ms after the first frame
    // drawn since the call that shows the view whole (GroomRenderer::pictureWhole: look-dev's
    // image, not the lines standing in for it).
    void capture(const std::function<void(const QImage&)>& done);
    // The overlay's size x device pixel ratio: `base` (null: the viewport's framebuffer)
    // stretched over it, the visible overlay children and then the menu snapshots painted on
    // top. Null for an overlay of no size.
    QImage composeWindowImage(const QImage& base) const;
    // "presets" (any case): opens the presets menu down to the first Add-ons preset and grabs
    // each open level. False, reporting it, for any other name.
    bool showMenu(const QString& name);
    // The menus grabbed with their top-left corners in the overlay's coordinates.
    const MenuSnapshots& menuSnapshots() const { return menuSnapshots_; }
    void setMenuSnapshots(MenuSnapshots snapshots) { menuSnapshots_ = std::move(snapshots); }

private:
    StatusSink& host_;
    QWidget& owner_;
    const WindowActions& actions_;
    WindowViews& views_;
    OffscreenRendering& offscreen_;
    WindowPresets& presets_;
    MenuSnapshots menuSnapshots_;
};

} // namespace velloran::app
