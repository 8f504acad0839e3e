#include "app/window/WindowParts.h"

namespace velloran::app {

WindowParts::WindowParts(MainWindow& window)
    : presets(window), picture(window), exportCommand(window), readout(window),
      graphCommands(window), help(window), states(window), files(window), offscreen(window),
      props(window), viewSettings(window), imageSave(window), transfer(window), simulation(window),
      cardBake(window), groomColorEdits(window) {}

} // namespace velloran::app
