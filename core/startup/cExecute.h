#pragma once

#include <string>
#include <vector>

// Opens a document or URL through the desktop, or starts a program with
// arguments, optionally waiting for it. Nothing goes through a shell: a
// program's arguments are passed to it as a list.
class cExecute {
public:
    // Splits the command line into the file and its parameters (a quoted
    // first word, or the text before the first blank, counted from the left,
    // that names an existing file), then starts the file with the parameters
    // when it is a program, else opens it through the desktop. When that
    // fails the whole command line is started as a program. With wait,
    // returns only when a started program has ended, handling the desktop's
    // events between 100 ms sleeps; a document handed to the desktop ends the
    // wait at once. currentDir (when not empty) is the started program's
    // working folder. False when nothing could be started.
    bool ShellX(const std::u16string& commandLine, bool wait = false,
                const std::u16string& currentDir = u"");

    struct Split {
        std::u16string file;
        std::u16string parameters;
    };
    static Split SplitCommandLine(const std::u16string& commandLine);
    // Parameters as an argument list: blanks separate, double quotes group.
    static std::vector<std::u16string> SplitArguments(const std::u16string& parameters);
};
