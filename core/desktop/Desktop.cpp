#include "core/desktop/Desktop.h"

#include "core/desktop/XdgDesktop.h"

namespace {

XdgDesktop withoutDisplay;
Desktop* current = &withoutDisplay;
std::uint64_t generation = 0;

} // namespace

Desktop& Desktop::Current() {
    return *current;
}

void Desktop::Install(Desktop* desktop) {
    current = desktop ? desktop : &withoutDisplay;
    ++generation;
}

std::uint64_t Desktop::Generation() {
    return generation;
}
