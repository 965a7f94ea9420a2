#include "core/ModuleMain.h"

#include <cstdio>

namespace ModuleMain {

namespace {
WindowHandler windowHandler = nullptr;
}

void SetWindowHandler(WindowHandler handler) { windowHandler = handler; }

int Main(int argc, char** argv) {
    if (windowHandler)
        return windowHandler(argc, argv, Window::Main, {});
    std::fputs("Ventle: no window is available yet\n", stderr);
    return 0;
}

} // namespace ModuleMain
