#pragma once

namespace ModuleMain {

// The entry point of Ventle: decides from the command line what this process is.
int Main(int argc, char** argv);

} // namespace ModuleMain
