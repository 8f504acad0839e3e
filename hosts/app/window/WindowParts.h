#pragma once

#include <QString>

#include <memory>

#include "app/window/CardBakeCommand.h"
#include "app/window/ExportCommand.h"
#include "app/window/GraphCommands.h"
#include "app/window/GroomColorEdits.h"
#include "app/window/GroomFiles.h"
#include "app/window/ImageSaveCommand.h"
#include "app/window/InterfaceStates.h"
#include "app/window/OffscreenRendering.h"
#include "app/window/SceneProps.h"
#include "app/window/SimulationCommand.h"
#include "app/window/StrandReadout.h"
#include "app/window/TransferCommand.h"
#include "app/window/ViewSettings.h"
#include "app/window/WindowHelp.h"
#include "app/window/WindowPicture.h"
#include "app/window/WindowPresets.h"

class QWidget;

namespace velloran::app {

class BrushSession;
class GpuLookPreview;
class GroomShowing;
class LongCommandHost;
class TransferWindow;
class WindowModes;
class WindowRefreshes;
struct HelpSources;
struct RefreshReadings;
struct ShownState;
struct WindowActions;
struct WindowViews;

// The main window's parts, each one concern of the window: the commands and panels behind its
// menus and the command line. Each is given what it needs of the window, and the parts it
// drives; the window owns them.
struct WindowParts {
    // What the window gives its parts. `window`: what their windows, timers and connections
    // belong to. `gpuPreviewChosen`: set once a command or a user chose the GPU preview.
    WindowParts(QWidget& window, LongCommandHost& host, WindowRefreshes& refreshes,
                GroomShowing& showing, WindowModes& modes, WindowViews& views, ShownState& shown,
                RefreshReadings& readings, const WindowActions& actions,
                const HelpSources& helpSources, const QString& noticesFile,
                BrushSession& brushSession, GpuLookPreview& gpuPreview, bool& gpuPreviewChosen,
                std::unique_ptr<OffscreenView>& offscreenView,
                TransferWindow* const& transferWindow);

    WindowPresets presets;
    WindowPicture picture;
    ExportCommand exportCommand;
    StrandReadout readout;
    GraphCommands graphCommands;
    WindowHelp help;
    InterfaceStates states;
    GroomFiles files;
    OffscreenRendering offscreen;
    SceneProps props;
    ViewSettings viewSettings;
    ImageSaveCommand imageSave;
    TransferCommand transfer;
    SimulationCommand simulation;
    CardBakeCommand cardBake;
    GroomColorEdits groomColorEdits;
};

} // namespace velloran::app
