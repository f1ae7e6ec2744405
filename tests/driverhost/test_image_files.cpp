// SPDX-License-Identifier: GPL-2.0-or-later
// The host's two ways to a driver image: the installed image, opened by its path only when no
// one but root could have changed the file or a folder on the way; and the bounded copy of an
// image the program hands over. The ownership cases need root to set up and skip without it.

#include "driverhost/image_copy.h"
#include "driverhost/installed_image.h"
#include "platform/win32_errors.h"
#include "tests/support/root_only.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace driverhost {
// This test program is no host: it has no installed image of its own.
const char* InstalledImagePath()
{
    return "/nonexistent/CFGSNAP.sys";
}
} // namespace driverhost

namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;

constexpr uid_t kUser = 65534; // nobody

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(InstalledImage, OpensOnlyWhatNoOneButRootCouldHaveChanged)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files and folders of root and of another user need root to make";
    // The system's temporary folder may be written by everyone: the cases live in a folder of
    // the build tree, which root made.
    const fs::path base = testsupport::BinDir().parent_path() / "test-installed-image";
    fs::remove_all(base);
    fs::create_directories(base);
    ::chmod(base.c_str(), 0755);
    if (!testsupport::OnlyRootMayChange(base))
        GTEST_SKIP() << base << " lies below a folder that others than root may change";

    WriteFile(base / "good.sys", "image");
    ::chmod((base / "good.sys").c_str(), 0644);
    WriteFile(base / "group-writable.sys", "image");
    ::chmod((base / "group-writable.sys").c_str(), 0664);
    WriteFile(base / "users.sys", "image");
    ASSERT_EQ(::chown((base / "users.sys").c_str(), kUser, kUser), 0);
    fs::create_directory(base / "open");
    ::chmod((base / "open").c_str(), 0777);
    WriteFile(base / "open" / "inside.sys", "image");
    fs::create_directory(base / "usersfolder");
    ASSERT_EQ(::chown((base / "usersfolder").c_str(), kUser, kUser), 0);
    WriteFile(base / "usersfolder" / "inside.sys", "image");
    fs::create_directory(base / "folder");
    ::chmod((base / "folder").c_str(), 0755);
    WriteFile(base / "folder" / "deep.sys", "image");
    ::chmod((base / "folder" / "deep.sys").c_str(), 0644);
    fs::create_symlink(base / "good.sys", base / "link-to-good.sys");
    fs::create_symlink("folder/deep.sys", base / "relative-link.sys");
    fs::create_symlink(base / "open" / "inside.sys", base / "link-into-open.sys");
    fs::create_symlink("loop-b", base / "loop-a");
    fs::create_symlink("loop-a", base / "loop-b");
    fs::create_directory(base / "adir.sys");
    ::chmod((base / "adir.sys").c_str(), 0755);

    struct Case {
        const char* name;
        std::string path;
        win32::DWORD expected; // 0: opened
    };
    const std::string at = base.string() + "/";
    const std::vector<Case> cases = {
        {"root's file in root's folders", at + "good.sys", 0},
        {"a folder deeper", at + "folder/deep.sys", 0},
        {"dot and dot-dot on the way", at + "folder/./../folder/deep.sys", 0},
        {"a link root made to root's file", at + "link-to-good.sys", 0},
        {"a relative link", at + "relative-link.sys", 0},
        {"a file its group may write", at + "group-writable.sys", win32::ERROR_ACCESS_DENIED},
        {"a user's file", at + "users.sys", win32::ERROR_ACCESS_DENIED},
        {"in a folder everyone may write", at + "open/inside.sys", win32::ERROR_ACCESS_DENIED},
        {"in a user's folder", at + "usersfolder/inside.sys", win32::ERROR_ACCESS_DENIED},
        {"a link into a folder everyone may write", at + "link-into-open.sys", win32::ERROR_ACCESS_DENIED},
        {"links in a loop", at + "loop-a", win32::ERROR_BAD_PATHNAME},
        {"a folder", at + "adir.sys", win32::ERROR_ACCESS_DENIED},
        {"no such file", at + "missing.sys", win32::ERROR_FILE_NOT_FOUND},
        {"a relative path", "good.sys", win32::ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Result<UniqueFd> opened = driverhost::OpenRootOwnedFile(c.path);
        if (c.expected == 0) {
            ASSERT_TRUE(opened.ok()) << opened.error();
            char text[8] = {};
            EXPECT_EQ(::read(opened.value().get(), text, sizeof text), 5);
            EXPECT_EQ(::fcntl(opened.value().get(), F_GETFL) & O_ACCMODE, O_RDONLY);
        } else {
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.error(), c.expected);
        }
    }
    fs::remove_all(base);
}

TEST(ImageCopy, ALargerFileThanAnyDriverIsRefusedBeforeItIsRead)
{
    testsupport::TempDir folder;
    const fs::path huge = folder / "huge.sys";
    {
        UniqueFd file(::open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(file.valid());
        // Sparse: it costs no disk, and a copy that read it first would take 65 MiB of memory.
        ASSERT_EQ(::ftruncate(file.get(), static_cast<off_t>(driverhost::kMaxImageSize + (1 << 20))), 0);
        ASSERT_EQ(::pwrite(file.get(),
                           "\x7f"
                           "ELF",
                           4, 0),
                  4);
    }
    UniqueFd image(::open(huge.c_str(), O_RDONLY | O_CLOEXEC));
    platform::Result<UniqueFd> copy = driverhost::CopyImage(image.get());
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.error(), win32::ERROR_FILE_TOO_LARGE);

    // At the bound itself the copy is made, whole and sealed.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(driverhost::kMaxImageSize)), 0);
    copy = driverhost::CopyImage(image.get());
    ASSERT_TRUE(copy.ok()) << copy.error();
    struct stat info {};
    ASSERT_EQ(::fstat(copy.value().get(), &info), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), driverhost::kMaxImageSize);
    EXPECT_EQ(::write(copy.value().get(), "x", 1), -1) << "sealed";
}

} // namespace
