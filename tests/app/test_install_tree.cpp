// SPDX-License-Identifier: GPL-2.0-or-later
// What `cmake --install` puts on a machine, installed into a temporary prefix: the file list,
// the validators of the desktop's formats, and the installed program started from "/".

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::RunChild;

constexpr const char* kAppId = "org.orvane.Slotweave";
const std::array kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

std::set<std::string> expectedFiles()
{
    std::set<std::string> files{
        "bin/slotweave",
        "libexec/slotweave/CFGSNAP.sys",
        std::string("share/applications/") + kAppId + ".desktop",
        std::string("share/metainfo/") + kAppId + ".metainfo.xml",
        std::string("share/icons/hicolor/scalable/apps/") + kAppId + ".svg",
        "share/man/man1/slotweave.1.gz",
        "share/doc/slotweave/copyright",
        "share/doc/slotweave/changelog.gz",
    };
    for (const int size : kIconSizes)
        files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + kAppId +
                     ".png");
    return files;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<fs::path> findTool(const char* name)
{
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const fs::path tool = fs::path(folder) / name;
        if (fs::exists(tool))
            return tool;
    }
    return std::nullopt;
}

class InstallTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChildOptions install;
        install.arguments = {SLOTWEAVE_CMAKE_COMMAND, "--install", SLOTWEAVE_BUILD_DIR, "--prefix",
                             m_prefix.path().string()};
        install.environment = testsupport::FreshUserEnvironment(m_home.path());
        install.limit = std::chrono::seconds(60);
        const auto run = RunChild(install);
        ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    }

    std::set<std::string> installedFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_prefix.path())) {
            if (!entry.is_directory())
                files.insert(fs::relative(entry.path(), m_prefix.path()).string());
        }
        return files;
    }

    testsupport::TempDir m_prefix;
    testsupport::TempDir m_home;
};

TEST_F(InstallTree, HoldsTheProgramItsDriverAndTheDesktopFilesButNoTestImageOrBenchmark)
{
    const std::set<std::string> installed = installedFiles();
    for (const std::string& file : expectedFiles())
        EXPECT_EQ(installed.count(file), 1u) << "missing: " << file;
    for (const std::string& file : installed) {
        const std::string name = fs::path(file).filename().string();
        EXPECT_FALSE(name.starts_with("test_") || name.starts_with("bench") || name.ends_with("_tests") ||
                     name.find("make_dump") != std::string::npos || name.ends_with(".a"))
            << "installed: " << file;
        // Only the program itself is put on the user's PATH; the driver host and anything else
        // of its own go to the program's folder (polkit wants its policy in its own place).
        const bool known = expectedFiles().count(file) != 0 || file.starts_with("libexec/slotweave/") ||
                           file.starts_with("share/polkit-1/actions/");
        EXPECT_TRUE(known) << "unexpected: " << file;
    }
}

TEST_F(InstallTree, IconsAreTheSizesTheirFoldersName)
{
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::string png =
            readFile(m_prefix.path() / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                     "apps" / (std::string(kAppId) + ".png"));
        ASSERT_GE(png.size(), 24u);
        ASSERT_EQ(png.substr(1, 3), "PNG");
        const auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), static_cast<unsigned>(size)); // IHDR width
        EXPECT_EQ(be32(20), static_cast<unsigned>(size)); // IHDR height
    }
    const std::string svg =
        readFile(m_prefix.path() / "share/icons/hicolor/scalable/apps" / (std::string(kAppId) + ".svg"));
    EXPECT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
}

// The uninstall takes every installed file and every folder that only held them, but no folder
// that every prefix has and nothing of another program's.
TEST_F(InstallTree, UninstallLeavesNoFileAndNoEmptyFolderOfItsOwn)
{
    const fs::path manifest = m_home.path() / "install_manifest.txt";
    {
        std::ofstream out(manifest);
        for (const std::string& file : installedFiles())
            out << (m_prefix.path() / file).string() << '\n';
    }
    const fs::path foreign = m_prefix.path() / "share/applications/other.desktop";
    std::ofstream(foreign) << "[Desktop Entry]\n";

    ChildOptions uninstall;
    uninstall.arguments = {SLOTWEAVE_CMAKE_COMMAND, "-DMANIFEST=" + manifest.string(), "-P",
                           SLOTWEAVE_SOURCE_DIR "/cmake/SlotweaveUninstall.cmake"};
    uninstall.environment = testsupport::FreshUserEnvironment(m_home.path());
    uninstall.limit = std::chrono::seconds(60);
    const auto run = RunChild(uninstall);
    ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;

    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(m_prefix.path()))
        left.insert(fs::relative(entry.path(), m_prefix.path()).string());
    EXPECT_EQ(left, (std::set<std::string>{"bin", "libexec", "share", "share/man", "share/man/man1",
                                           "share/applications", "share/applications/other.desktop"}));
}

TEST_F(InstallTree, DesktopEntryAndMetainfoPassTheirValidators)
{
    struct Check {
        const char* tool;
        std::vector<std::string> arguments;
    };
    const fs::path share = m_prefix.path() / "share";
    const std::vector<Check> checks{
        {"desktop-file-validate", {(share / "applications" / (std::string(kAppId) + ".desktop")).string()}},
        {"appstreamcli",
         {"validate", "--no-net", (share / "metainfo" / (std::string(kAppId) + ".metainfo.xml")).string()}},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.tool);
        const auto tool = findTool(check.tool);
        if (!tool)
            GTEST_SKIP() << check.tool << " is not installed; scripts/install-deps.sh installs it";
        ChildOptions child;
        child.arguments = {tool->string()};
        child.arguments.insert(child.arguments.end(), check.arguments.begin(), check.arguments.end());
        child.environment = testsupport::FreshUserEnvironment(m_home.path());
        const auto run = RunChild(child);
        EXPECT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
        if (std::string(check.tool) == "desktop-file-validate") {
            EXPECT_EQ(run.standardOutput + run.standardError, "") << "not even a hint";
        }
    }
}

TEST_F(InstallTree, DesktopEntryStartsTheProgramInItsDriversFolder)
{
    const std::string entry = readFile(m_prefix.path() / "share/applications" / (std::string(kAppId) + ".desktop"));
    EXPECT_NE(entry.find("\nPath=" SLOTWEAVE_INSTALL_PREFIX "/libexec/slotweave\n"), std::string::npos) << entry;
    for (const char* line : {"\nExec=slotweave %f\n", "\nStartupWMClass=slotweave\n", "\nIcon=org.orvane.Slotweave\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    EXPECT_NE(entry.find("Keywords=PCI;hardware;"), std::string::npos);
}

// Slotweave has no public site: a web page and screenshots are named only where the build was told
// where they are published, and then the screenshots are the ones scripts/screenshots.sh makes.
TEST_F(InstallTree, MetainfoNamesAWebPageAndScreenshotsOnlyWhereTheyArePublished)
{
    const std::string metainfo = readFile(m_prefix.path() / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml"));
    std::vector<std::string> images;
    for (std::size_t at = metainfo.find("<image"); at != std::string::npos; at = metainfo.find("<image", at + 1)) {
        const std::size_t open = metainfo.find('>', at);
        const std::size_t close = metainfo.find("</image>", open);
        ASSERT_NE(close, std::string::npos);
        images.push_back(metainfo.substr(open + 1, close - open - 1));
    }
    const std::string screenshots = SLOTWEAVE_SCREENSHOT_URL;
    if (screenshots.empty()) {
        EXPECT_TRUE(images.empty()) << images.front();
    } else {
        ASSERT_EQ(images.size(), 2u);
    }
    for (const std::string& image : images) {
        EXPECT_TRUE(image.starts_with(screenshots + "/")) << image;
        const std::string name = image.substr(image.rfind('/') + 1);
        EXPECT_TRUE(fs::exists(fs::path(SLOTWEAVE_SOURCE_DIR) / "docs" / name)) << name;
    }
    const std::string homepage = SLOTWEAVE_HOMEPAGE;
    if (homepage.empty()) {
        EXPECT_EQ(metainfo.find("<url"), std::string::npos);
    } else {
        EXPECT_NE(metainfo.find("<url type=\"homepage\">" + homepage + "</url>"), std::string::npos);
    }
    EXPECT_NE(metainfo.find("<release version=\"" SLOTWEAVE_VERSION "\""), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">org.orvane.Slotweave.desktop</launchable>"),
              std::string::npos);
}

TEST_F(InstallTree, ManualPageCoversTheCommandLineTheDriverTheSettingsAndTheExitStatus)
{
    ChildOptions unzip;
    unzip.arguments = {findTool("gzip").value_or("/bin/gzip").string(), "-dc",
                       (m_prefix.path() / "share/man/man1/slotweave.1.gz").string()};
    unzip.environment = testsupport::FreshUserEnvironment(m_home.path());
    const auto run = RunChild(unzip);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    for (const char* text : {".TH SLOTWEAVE 1", "\\-\\-help", "\\-\\-version", "CFGSNAP_DUMP", "XDG_CONFIG_HOME",
                             "Orvane/Slotweave/registry.sqlite3", "CFGSNAP.sys", "EXIT STATUS", "\\-platform"})
        EXPECT_NE(run.standardOutput.find(text), std::string::npos) << text;
}

TEST_F(InstallTree, InstalledProgramStartedFromTheRootFolderFindsItsDriver)
{
    ChildOptions child;
    // -platform reaches Qt: there is no display and no QT_QPA_PLATFORM.
    child.arguments = {(m_prefix.path() / "bin/slotweave").string(), "-platform", "offscreen"};
    child.environment = testsupport::FreshUserEnvironment(m_home.path());
    child.environment.push_back(std::string("CFGSNAP_DUMP=") + SLOTWEAVE_SOURCE_DIR + "/tests/data/cfgsnap_bus.txt");
    child.folder = "/";
    child.stopAt = "CreateService SUCCESS\n";
    child.limit = std::chrono::seconds(30);
    const auto run = RunChild(child);
    EXPECT_TRUE(run.stoppedByUs) << "the program ended by itself: " << run.standardError;
    EXPECT_NE(run.standardOutput.find("CreateService SUCCESS\n"), std::string::npos)
        << "the default driver was not found, so the file dialog opened: " << run.standardOutput << run.standardError;
}

} // namespace
