// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/driver_path_check.h"

#include "platform/drive_type.h"
#include "platform/file_api.h"
#include "platform/share_lock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using startup::DriverFileRefusal;
using startup::GetPathDriveType;
using win32::UINT;

// Taken before any test changes the current folder, which BinDir falls back on.
const fs::path kBinDir = fs::absolute(testsupport::BinDir());

fs::path RealDriver()
{
    return kBinDir / "CFGSNAP.sys";
}

// A fresh folder under `parent`, removed with its contents at the end; made the current folder
// for its lifetime when `enter` is set.
class ScratchFolder {
public:
    ScratchFolder(const fs::path& parent, bool enter) : m_previous(fs::current_path())
    {
        std::string pattern = (parent / "driver-check-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        if (enter)
            fs::current_path(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::current_path(m_previous, ignored);
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool onDrive(UINT type) const
    {
        return !m_path.empty() && win32::GetDriveTypeA((m_path.string() + "/").c_str()) == type;
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_previous;
    fs::path m_path;
};

// A scratch folder beside the built programs, which lie on a fixed drive on any normal build
// machine (the system's temporary folder may be a RAM disk), entered for the test.
class FixedDriveFolder : public ScratchFolder {
public:
    FixedDriveFolder() : ScratchFolder(kBinDir, true) {}
    bool usable() const { return onDrive(win32::DRIVE_FIXED); }
};

#define REQUIRE_FIXED_FOLDER(folder)                                                                                   \
    if (!(folder).usable())                                                                                            \
    GTEST_SKIP() << "the build folder is not on a fixed drive here"

void WriteText(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "This is a text file, not a driver.\n";
}

void CopyDriver(const fs::path& to)
{
    ASSERT_TRUE(fs::exists(RealDriver())) << RealDriver();
    fs::create_directories(to.parent_path());
    fs::copy_file(RealDriver(), to, fs::copy_options::overwrite_existing);
}

TEST(DriveTypeRefusal, EveryDriveButAFixedOneHasItsReason)
{
    const std::pair<UINT, std::optional<UINT>> cases[] = {{0, 126}, {1, 208}, {2, 123}, {3, std::nullopt},
                                                          {4, 124}, {5, 125}, {6, 126}, {7, 126}};
    for (const auto& [driveType, reason] : cases) {
        SCOPED_TRACE(driveType);
        EXPECT_EQ(startup::DriveTypeRefusal(driveType), reason);
    }
}

struct DriveCase {
    const char* name;
    std::string path;
    std::string folderToMake;     // relative to the current folder; empty for none
    std::optional<UINT> expected; // nothing: the current folder's own type
};

class PathDriveType : public ::testing::TestWithParam<DriveCase> {};

TEST_P(PathDriveType, AsksAboutTheDrivePartOrTheDirectoryPart)
{
    const FixedDriveFolder folder;
    REQUIRE_FIXED_FOLDER(folder);
    if (!GetParam().folderToMake.empty())
        fs::create_directories(GetParam().folderToMake);
    EXPECT_EQ(GetPathDriveType(GetParam().path), GetParam().expected.value_or(win32::DRIVE_FIXED));
}

const std::string kDeepFolder = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c');

INSTANTIATE_TEST_SUITE_P(
    Paths, PathDriveType,
    ::testing::Values(
        DriveCase{"BareName", "CFGSNAP.sys", "", std::nullopt},
        DriveCase{"DriveLetterPath", "C:\\drivers\\CFGSNAP.sys", "", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"DriveRelative", "c:CFGSNAP.sys", "", win32::DRIVE_NO_ROOT_DIR},
        // On Linux these backslash names are plain folder names; the folders made here exist, so
        // only the rewrite to "C:drivers\" can make the answer "no root".
        DriveCase{"DevicePrefixIsAskedAsDrive", "\\\\.\\C\\drivers\\CFGSNAP.sys", "\\\\.\\C\\drivers\\",
                  win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"DevicePrefixWithoutBackslash", "\\\\.\\C/CFGSNAP.sys", "\\\\.\\C", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"BarePrefixIsNotRewritten", "\\\\.\\CFGSNAP.sys", "\\\\.\\", std::nullopt},
        DriveCase{"ServerShareIsNotRewritten", "\\\\server\\share\\CFGSNAP.sys", "\\\\server\\share\\", std::nullopt},
        DriveCase{"MissingFolder", "no-such-folder/CFGSNAP.sys", "", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"LongerThanMaxPath", kDeepFolder + "/CFGSNAP.sys", kDeepFolder, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathDriveTypeOnTmpfs, IsARamDisk)
{
    if (win32::GetDriveTypeA("/dev/shm/") != win32::DRIVE_RAMDISK)
        GTEST_SKIP() << "/dev/shm is no tmpfs here";
    EXPECT_EQ(GetPathDriveType("/dev/shm/CFGSNAP.sys"), win32::DRIVE_RAMDISK);
}

TEST(DriverFileRefusal, TheBuiltDriverIsAccepted)
{
    // A copy: tests running beside this one install the built driver itself as a service,
    // which holds it.
    const FixedDriveFolder folder;
    REQUIRE_FIXED_FOLDER(folder);
    const fs::path driver = folder.path() / "CFGSNAP.sys";
    CopyDriver(driver);
    EXPECT_EQ(DriverFileRefusal(driver.string()), std::nullopt);
}

struct FileCase {
    const char* name;
    std::string path; // relative to a scratch folder on a fixed drive
    void (*make)(const fs::path&);
    std::optional<UINT> expected;
};

class DriverFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DriverFile, IsJudgedByTheFirstCheckThatFails)
{
    const FixedDriveFolder folder;
    REQUIRE_FIXED_FOLDER(folder);
    if (GetParam().make != nullptr)
        GetParam().make(folder.path() / GetParam().path);
    EXPECT_EQ(DriverFileRefusal(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DriverFile,
    ::testing::Values(
        FileCase{"Missing", "CFGSNAP.sys", nullptr, startup::kNoFileOfThisName},
        FileCase{"MissingUnderDriveLetter", "C:\\drivers\\CFGSNAP.sys", nullptr, startup::kNoFileOfThisName},
        // Opening a folder as a file fails, as it does on Windows.
        FileCase{"Folder", "drivers", [](const fs::path& p) { fs::create_directories(p); }, startup::kNoFileOfThisName},
        FileCase{"TextFile", "notes.sys", WriteText, startup::kNotAnExecutable},
        FileCase{"TruncatedImage", "CFGSNAP.sys",
                 [](const fs::path& p) {
                     CopyDriver(p);
                     fs::resize_file(p, 40);
                 },
                 startup::kNotAnExecutable},
        FileCase{"BareNameIsTheCurrentFolder", "CFGSNAP.sys", CopyDriver, std::nullopt},
        // The file exists, but "C:" names a drive, which Linux does not have.
        FileCase{"ExistingFileUnderDriveLetter", "C:/CFGSNAP.sys", CopyDriver, startup::kPathHasNoRoot},
        FileCase{"DriverLongerThanMaxPath", kDeepFolder + "/CFGSNAP.sys", CopyDriver, std::nullopt},
        FileCase{"TextLongerThanMaxPath", kDeepFolder + "/notes.sys", WriteText, startup::kNotAnExecutable},
        FileCase{"MissingLongerThanMaxPath", kDeepFolder + "/CFGSNAP.sys", nullptr, startup::kNoFileOfThisName}),
    [](const auto& info) { return std::string(info.param.name); });

// Another process holds the driver until the returned function is called: `how` runs in it
// and returns whether it holds the file.
class HoldingProcess {
public:
    explicit HoldingProcess(const std::function<bool()>& how)
    {
        int held[2];
        if (pipe(held) != 0 || pipe(m_done) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(m_done[1]);
            char byte = how() ? 'h' : 'x';
            if (write(held[1], &byte, 1) != 1)
                _exit(1);
            (void)!read(m_done[0], &byte, 1); // hold the file until the parent is finished
            _exit(0);
        }
        close(held[1]);
        close(m_done[0]);
        char state = 0;
        m_holding = read(held[0], &state, 1) == 1 && state == 'h';
        close(held[0]);
    }
    ~HoldingProcess()
    {
        if (m_child <= 0)
            return;
        close(m_done[1]);
        waitpid(m_child, nullptr, 0);
    }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    bool holding() const { return m_holding; }

private:
    pid_t m_child = -1;
    int m_done[2] = {-1, -1};
    bool m_holding = false;
};

TEST(DriverFileRefusal, AProgramThatReadsTheDriverMeanwhileDoesNotCount)
{
    const FixedDriveFolder folder;
    REQUIRE_FIXED_FOLDER(folder);
    const fs::path driver = folder.path() / "CFGSNAP.sys";
    CopyDriver(driver);
    // As the dynamic loader or a compiler does during a build.
    const HoldingProcess reader([&] { return open(driver.c_str(), O_RDONLY) >= 0; });
    ASSERT_TRUE(reader.holding());
    EXPECT_EQ(DriverFileRefusal(driver.string()), std::nullopt);
}

TEST(DriverFileRefusal, ADriverThatAnotherSlotweaveHoldsIsNoFileOfThisName)
{
    const FixedDriveFolder folder;
    REQUIRE_FIXED_FOLDER(folder);
    const fs::path driver = folder.path() / "CFGSNAP.sys";
    CopyDriver(driver);
    ASSERT_EQ(DriverFileRefusal(driver.string()), std::nullopt) << "acceptable while nobody holds it";
    {
        // Its check, at the moment it opens the file without sharing.
        const HoldingProcess checking([&] {
            return win32::CreateFileA(driver.c_str(), win32::GENERIC_READ, 0, nullptr, win32::OPEN_EXISTING,
                                      win32::FILE_ATTRIBUTE_NORMAL, nullptr) != win32::INVALID_HANDLE_VALUE;
        });
        ASSERT_TRUE(checking.holding());
        EXPECT_EQ(DriverFileRefusal(driver.string()), startup::kNoFileOfThisName);
    }
    {
        // Its installed service, which holds its image.
        const HoldingProcess installed([&] {
            static std::optional<platform::FileHold> hold; // kept until the child ends
            auto taken = platform::FileHold::Take(driver.c_str());
            if (taken.ok())
                hold.emplace(std::move(taken.value()));
            return hold.has_value();
        });
        ASSERT_TRUE(installed.holding());
        EXPECT_EQ(DriverFileRefusal(driver.string()), startup::kNoFileOfThisName);
    }
    EXPECT_EQ(DriverFileRefusal(driver.string()), std::nullopt) << "acceptable again once they let go";
}

struct SpecialCase {
    const char* name;
    std::function<bool(const fs::path& path)> make; // false when it cannot be made here
};

class SpecialFile : public ::testing::TestWithParam<SpecialCase> {};

// Opening such a file could act on it or wait for it; it is refused without being opened.
TEST_P(SpecialFile, IsNoFileOfThisName)
{
    const FixedDriveFolder folder;
    REQUIRE_FIXED_FOLDER(folder);
    const fs::path path = folder.path() / "special.sys";
    if (!GetParam().make(path))
        GTEST_SKIP() << "cannot be made here";
    EXPECT_EQ(DriverFileRefusal(path.string()), startup::kNoFileOfThisName);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFile,
    ::testing::Values(SpecialCase{"Fifo", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
                      SpecialCase{"LinkToADevice",
                                  [](const fs::path& p) {
                                      fs::create_symlink("/dev/zero", p);
                                      return true;
                                  }},
                      SpecialCase{"Socket",
                                  [](const fs::path& p) {
                                      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                                      sockaddr_un address{};
                                      address.sun_family = AF_UNIX;
                                      if (p.string().size() >= sizeof address.sun_path)
                                          return false;
                                      std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
                                      const bool bound =
                                          bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                                      close(fd);
                                      return bound;
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriverFileRefusal, ADriverOnTmpfsIsNotValid)
{
    const ScratchFolder shm("/dev/shm", false);
    if (!shm.onDrive(win32::DRIVE_RAMDISK))
        GTEST_SKIP() << "/dev/shm is no tmpfs here";
    const fs::path driver = shm.path() / "CFGSNAP.sys";
    CopyDriver(driver);
    EXPECT_EQ(DriverFileRefusal(driver.string()), startup::kDriveNotValid);
}

} // namespace
