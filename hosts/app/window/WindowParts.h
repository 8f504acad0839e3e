#pragma once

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

namespace velloran::app {

class MainWindow;

// The main window's parts, each one concern of the window: the commands and panels behind its
// menus and the command line. Each reaches the window whole; the window owns them.
struct WindowParts {
    explicit WindowParts(MainWindow& window);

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
