#include "ui/common/Presets.h"

namespace Presets {

namespace {
bool unattended = false;
}

void SetUnattended(bool value) {
    unattended = value;
}
bool Unattended() {
    return unattended;
}

} // namespace Presets
