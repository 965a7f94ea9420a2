#include "ui/common/Presets.h"
#include "ui/common/QtDesktop.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// The windows write their preview files under $TMPDIR: each test process
// gets a folder of its own there, removed at its end, so no test meets the
// program's real temporary folder or another test's files.
class OwnTemporaryFolder {
public:
    OwnTemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ventle-ui-XXXXXX");
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        if (!path_.empty())
            ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~OwnTemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

private:
    std::string path_;
};

} // namespace

// The window tests run on real Qt windows; a dialog that a test did not
// answer in advance answers as cancelled instead of waiting for a person, and
// what the dialogs asked is recorded for the tests to read.
int main(int argc, char** argv) {
    const OwnTemporaryFolder temporary;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Presets::SetUnattended(true);
    Presets::SetRecording(true);
    QtDesktop desktop;
    ScopedDesktop installed(desktop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
