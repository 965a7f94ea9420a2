#include "core/ModuleMain.h"
#include "ui/main/WindowStart.h"

int main(int argc, char** argv) {
    ModuleMain::SetWindowHandler(WindowStart::Run);
    return ModuleMain::Main(argc, argv);
}
