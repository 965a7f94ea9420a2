#include "ui/common/HelpFile.h"

#include "core/startup/cExecute.h"
#include "core/text/mPath.h"

namespace HelpFile {

std::u16string Path() {
    return mPath::AppFolder() + u"Ventle.html";
}

bool Exists() {
    return mPath::FileExists(Path());
}

bool Open() {
    std::u16string commandLine = Path();
    // The launcher splits an unquoted command line at blanks.
    if (commandLine.find_first_of(u" ,") != std::u16string::npos)
        commandLine = u"\"" + commandLine + u"\"";
    return cExecute().ShellX(commandLine, false);
}

} // namespace HelpFile
