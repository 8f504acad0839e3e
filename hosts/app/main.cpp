// The application: the desktop program and its own batch tool.
#include "app/MainWindowRun.h"
#include "app/main/velloranMain.h"

#include <memory>

int main(int argc, char** argv) {
    return velloran::app::velloranMain(
        argc, argv, [] { return std::make_unique<velloran::app::MainWindowRun>(); });
}
