#include "core/cExecute.h"
bool cExecute::ShellX(const std::u16string&, bool, const std::u16string&) {
    return false;
}
