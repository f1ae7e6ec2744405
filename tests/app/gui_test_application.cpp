// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/slotweave_app.h"

#include "platform/registry.h"
#include "platform/service_manager_testing.h"
#include "registry/registry_access.h"
#include "startup/pci_startup.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() : m_configHome("XDG_CONFIG_HOME", (m_home.path() / "config").string())
    {
        win32::testing::ResetServiceManager();
        // A driver without records: the run completes without a sheet to browse. A copy of its
        // own: a driver file is opened without sharing, and tests beside this one run the same image.
        const std::filesystem::path image = m_home.path() / "test_no_record.sys";
        std::filesystem::copy_file(testsupport::ImageFile("test_no_record.sys"), image);
        EXPECT_TRUE(registry::SetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", image.string()));
    }
    ~ApplicationTest() override { win32::testing::ResetServiceManager(); }

    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_configHome;
};

TEST_F(ApplicationTest, StartUpRunsTheStartupDialogAsMainWindowAndEndsWhenItCloses)
{
    bool sawMainWindow = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = dynamic_cast<CPCIStartup*>(theApp.GetMainWindow());
        if (dialog == nullptr || dialog->GetDlgItemText(1041).empty())
            return;
        sawMainWindow = dialog->widget() != nullptr && dialog->widget()->isVisible();
        poll.stop();
        // The close box, as the user would end the program.
        dialog->widget()->close();
    });
    poll.start();

    EXPECT_EQ(theApp.StartUp(), ui::FALSE);
    EXPECT_TRUE(sawMainWindow);
    EXPECT_EQ(theApp.GetMainWindow(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    EXPECT_TRUE(win32::testing::InstalledServices().empty());
}

TEST(ApplicationObject, HelpCommandReachesTheDefaultHandler)
{
    EXPECT_EQ(ui::Application::instance(), &theApp);
    EXPECT_TRUE(theApp.RouteCommand(ui::ID_HELP));
    EXPECT_FALSE(theApp.RouteCommand(0xE147));
}

} // namespace
