#pragma once

#include "app/main/runVelloran.h"

namespace velloran::app {

// The program: the process prepared, the application object made with the application's
// identity and INI settings, then the run on its remaining arguments, printing to the process's
// streams. Returns the exit code 0, 1 or 2.
int velloranMain(int argc, char** argv, const MakeRunWindow& makeWindow);

} // namespace velloran::app
