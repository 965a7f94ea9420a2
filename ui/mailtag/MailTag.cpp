#include "ui/mailtag/MailTag.h"

namespace MailTag {

std::u16string Build(const std::u16string& address, const std::u16string& shown,
                     const std::u16string& style) {
    std::u16string tag = u"<a href=\"mailto:" + address + u"\"";
    if (!style.empty())
        tag += u" class=\"" + style + u"\"";
    return tag + u">" + shown + u"</a>";
}

bool CanContinue(const std::u16string& address, bool showAddress, const std::u16string& linkText) {
    return !address.empty() && (showAddress || !linkText.empty());
}

} // namespace MailTag
