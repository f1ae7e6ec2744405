// SPDX-License-Identifier: GPL-2.0-or-later
// A driver path is bytes: one that is not UTF-8 (a Latin-1 name, say) is installed from, shown,
// checked and stored again as exactly those bytes.

#include "tests/startup/startup_fixture.h"

#include <QTest>

#include <filesystem>

using namespace startuptest;

namespace {

class PathBytes : public StartupRunTest {};

TEST_F(PathBytes, AStoredPathThatIsNotUtf8RoundTripsThroughThePathEdit)
{
    // "café" in Latin-1: the byte 0xe9 alone is no UTF-8.
    const std::string folder = (m_home.path() / "caf\xe9").string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/test_no_record.sys";
    std::filesystem::copy_file(testsupport::ImageFile("test_no_record.sys"), path);
    rememberDriverPath(path);

    bool changeEnabled = false;
    std::string afterChange;
    const RunResult result = run({}, [&](CPCIStartup& dialog) {
        changeEnabled = dialog.GetDlgItem(1045)->IsWindowEnabled() != 0;
        if (changeEnabled)
            QTest::mouseClick(dialog.GetDlgItem(1045)->widget(), Qt::LeftButton);
        afterChange = dialog.GetDlgItemText(1004);
    });

    EXPECT_EQ(result.ticks, kAllSteps) << "the driver was installed from the path as stored";
    EXPECT_EQ(result.pathEdit, path);
    EXPECT_TRUE(changeEnabled) << "the path checks as the file it names";
    EXPECT_EQ(afterChange, result.errorBox) << "Change stored it without a word";
    EXPECT_EQ(rememberedDriverPath(), path);
}

} // namespace
