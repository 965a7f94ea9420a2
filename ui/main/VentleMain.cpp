#include "core/ModuleMain.h"

int main(int argc, char** argv) { return ModuleMain::Main(argc, argv); }
