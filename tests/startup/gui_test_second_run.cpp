// SPDX-License-Identifier: GPL-2.0-or-later
// A second Slotweave started while the first holds the driver: the file is there, so the reason
// "No file of this name" gets a line below it that says who holds it.

#include "tests/startup/startup_fixture.h"

#include "platform/lock_holder.h"
#include "platform/win32_errors.h"

#include <QProcess>

#include <chrono>
#include <thread>

using namespace startuptest;

namespace {

class SecondRun : public StartupRunTest {};

TEST_F(SecondRun, IsToldThatAnotherRunHoldsTheDriver)
{
    const std::string image = driverImage("CFGSNAP.sys");
    rememberDriverPath(image);

    // The first run, the real program on a saved bus, keeps its browser up and so its driver.
    QProcess first;
    QStringList environment;
    for (const std::string& setting : testsupport::FreshUserEnvironment(m_home.path()))
        environment << QString::fromStdString(setting);
    environment << "QT_QPA_PLATFORM=offscreen"
                << "SLOTWEAVE_ELEVATE=";
    first.setEnvironment(environment);
    first.setWorkingDirectory(QString::fromStdString(m_home.path().string()));
    first.start(QString::fromStdString((testsupport::BinDir() / "slotweave").string()),
                {QString::fromStdString(dataFile("machine_kvm_xxx.txt"))});
    ASSERT_TRUE(first.waitForStarted(5000));
    const int pid = static_cast<int>(first.processId());
    std::optional<int> holder;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(holder = platform::ShareLockHolder(image.c_str())) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(holder, pid) << "the first run does not hold its driver";

    answerFileDialog(std::nullopt);
    const RunResult result = run();
    first.kill();
    first.waitForFinished(5000);

    const std::string held = "Another Slotweave (pid " + std::to_string(pid) + ") holds ";
    EXPECT_EQ(result.fileDialogNotes, std::vector<std::string>{"No file of this name: " + image + "\n" + held + image});
    EXPECT_EQ(result.fileDialogErrorBoxes,
              std::vector<std::string>{"No file of this name\r\nCFGSNAP.sys\r\n" + held + "CFGSNAP.sys"});
    EXPECT_EQ(result.errorBox, report(105, win32::ERROR_FILE_NOT_FOUND, held + "CFGSNAP.sys"));
    EXPECT_EQ(result.errorBoxExplanation, report(105, win32::ERROR_FILE_NOT_FOUND, held + image));
    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034}));
}

} // namespace
