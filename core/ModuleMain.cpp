#include "core/ModuleMain.h"

#include <cstdio>

namespace ModuleMain {

int Main(int, char**) {
    std::fputs("Ventle: no window is available yet\n", stderr);
    return 0;
}

} // namespace ModuleMain
