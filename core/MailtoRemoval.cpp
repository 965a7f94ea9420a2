#include "core/MailtoRemoval.h"

void RemoveMailtoLinksInFile(const std::u16string&, const std::u16string&, bool,
                             const std::u16string&, const std::u16string&,
                             const ProgressCallback&) {}

std::u16string RemoveMailtoLinks(const std::u16string& page,
                                 const std::function<std::u16string(const std::u16string&)>&,
                                 const ProgressCallback&) {
    return page;
}
