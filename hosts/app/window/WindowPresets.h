#pragma once

#include <QPoint>
#include <QString>

#include <optional>
#include <string>

namespace velloran::app {

class GroomFiles;
class LongCommandHost;
class WindowRefreshes;
struct ShownState;
struct WindowActions;
struct WindowViews;

// The window's graph presets: the Presets menu, filled from the preset folders at each showing,
// and its commands, each one undo step that reports its outcome. A preset is an existing file's
// path or a preset name looked up in the preset folders; false, reporting why, leaves the groom
// as it was. User-interface thread only.
class WindowPresets {
public:
    WindowPresets(LongCommandHost& host, WindowRefreshes& refreshes, const WindowActions& actions,
                  WindowViews& views, ShownState& shown, GroomFiles& files)
        : host_(host), refreshes_(refreshes), actions_(actions), views_(views), shown_(shown),
          files_(files) {}

    bool applyPreset(const QString& preset);
    // After the editor's current node while the editor is shown, else before the Output.
    bool insertPreset(const QString& preset);
    bool savePreset(const QString& name, bool replace);
    // A new groom on the mesh with the preset applied, the camera framed on its result as an
    // open frames the groom it shows. An empty mesh path asks for a mesh in an interactive run
    // and fails otherwise.
    bool startFromPreset(const QString& preset, const QString& meshPath);
    // The whole graph as text to the clipboard, and a graph from it.
    void copyGraph();
    void pasteGraph();
    // Refills the menu from the preset folders (run before every showing).
    void fillMenu();
    // Refills the menu and opens it just above the overlay's Presets button.
    void popupMenu();
    // Where popupMenu opens the menu as it is filled now: its top-left in the overlay.
    QPoint menuCorner() const;

private:
    bool graphShown() const;
    // The preset's file, or empty once the reason is reported: no groom open (`noGroom`) or no
    // preset of that name.
    QString presetFileFor(const QString& preset, const QString& noGroom);
    // After an edit that added nodes: the shown graph view reloads and frames them all, with
    // `select` chosen when one is given.
    void showGraphEdit(const std::optional<std::string>& select = std::nullopt);

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    const WindowActions& actions_;
    WindowViews& views_;
    ShownState& shown_;
    GroomFiles& files_;
};

} // namespace velloran::app
