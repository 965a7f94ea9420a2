#include "tests/support/CoreTestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Runs a copy of Ventlewake from the folder and gives its exit status.
int RunStarterIn(const coretest::TempFolder& folder) {
    fs::copy_file(VENTLEWAKE_EXE, folder.File("Ventlewake"));
    // Standard input is an empty file of the folder: nothing to read.
    coretest::WriteBytes(folder.File("in"), "");
    const std::string command = "'" + folder.File("Ventlewake") + "' >'" + folder.File("out") +
                                "' 2>&1 <'" + folder.File("in") + "'";
    return std::system(command.c_str());
}

TEST(Ventlewake, WithoutTheProgramBesideItEndsSilently) {
    coretest::TempFolder folder;
    const int status = RunStarterIn(folder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(coretest::ReadBytes(folder.File("out")), "");
}

TEST(Ventlewake, StartsTheAgentFromItsOwnFolderInASessionOfItsOwn) {
    coretest::TempFolder folder;
    // A stand-in for the program: records its arguments, whether it leads its
    // own session, and then says it is done.
    coretest::WriteBytes(folder.File("Ventle"),
                         "#!/bin/sh\n"
                         "dir=$(dirname \"$0\")\n"
                         "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                         "[ \"$sid\" = \"$$\" ] && leader=yes || leader=no\n"
                         "echo \"$@ $leader\" > \"$dir/args.tmp\" && mv \"$dir/args.tmp\" "
                         "\"$dir/args\"\n");
    fs::permissions(folder.File("Ventle"), fs::perms::owner_all);
    const int status = RunStarterIn(folder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int i = 0; i < 600 && !fs::exists(folder.File("args")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(coretest::ReadBytes(folder.File("args")), "/B yes\n");
}

} // namespace
