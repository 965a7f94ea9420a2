#include "ui/main/PreviewPages.h"

#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/mPath.h"
#include "ui/main/MainConversion.h"

#include <cstdio>

std::u16string PreviewPages::Write(const std::u16string& converted) {
    std::u16string page = mPath::MakePreviewFile();
    if (page.empty())
        return {};
    files_.push_back(page);
    const TextFormat format{CodePage::Name(), u"\r\n"};
    WriteTextFile(page, MainConversion::PreviewPage(converted), &format, true);
    return page;
}

void PreviewPages::DeleteAll() {
    for (const std::u16string& file : files_)
        std::remove(mPath::ToNative(file).c_str());
    files_.clear();
}
