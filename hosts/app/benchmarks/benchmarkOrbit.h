#pragma once

#include <QSize>

namespace velloran::app {

class MainWindow;

// Orbits the window's viewport camera 6 degrees a frame, drawn offscreen at the size, and prints
// the orbit benchmark line; frames per second, 0 (printing nothing) when nothing can be drawn.
double benchmarkOrbit(MainWindow& window, QSize size, int frames);

} // namespace velloran::app
