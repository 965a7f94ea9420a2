#pragma once

#include "tests/support/CoreTestFiles.h"

#include <cstdio>
#include <optional>
#include <string>

namespace coretest {

// What a script writes into its page as a browser's script engine runs it:
// node runs it with a document whose write appends to the page. Empty when
// node cannot run it.
inline std::optional<std::string> ScriptWrites(const std::string& script) {
    TempFolder folder;
    WriteBytes(folder.File("page.js"),
               "let page = '';\nconst document = {write: (s) => { page += s; }};\n" + script +
                   "\nprocess.stdout.write(page);\n");
    const std::string command = "node " + folder.File("page.js") + " 2>" + folder.File("errors");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    return out;
}

} // namespace coretest
