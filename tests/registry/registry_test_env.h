// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Test helpers for the registry: a private registry in a temporary folder (through
// XDG_CONFIG_HOME, the store's own seam), raw file access, child processes, and a folder that
// even root cannot write to.

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace regtest {

class PrivateRegistry {
public:
    const std::filesystem::path& configHome() const { return m_dir.path(); }
    std::filesystem::path folder() const { return m_dir.path() / "Orvane" / "Slotweave"; }
    std::filesystem::path databaseFile() const { return folder() / "registry.sqlite3"; }

private:
    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.path().string()};
};

inline std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written as a new file that takes the old one's place, as a file left by an earlier run or
// by another program meets the store: one that this process has not read before.
inline void WriteFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path next = file.string() + ".next";
    std::ofstream(next, std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::rename(next, file);
}

// Runs `body` in a forked child and returns its exit status, or -1 when it did not exit normally.
inline int RunInChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Makes a folder and the files in it unwritable, as a read-only mount or a configuration kept
// read-only would be: by their modes for a normal user and, since root ignores modes, by the
// immutable attribute for root. active() is false where neither holds (the test then skips).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            if (entry.is_regular_file())
                m_files.push_back(entry.path());
        }
        for (const auto& file : m_files)
            makeReadOnly(file, O_RDONLY);
        makeReadOnly(m_folder, O_RDONLY | O_DIRECTORY);
        const auto probe = m_folder / "probe";
        const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        m_active = fd < 0;
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
        }
        for (const auto& file : m_files) {
            const int written = open(file.c_str(), O_WRONLY);
            m_active = m_active && written < 0;
            if (written >= 0)
                close(written);
        }
    }
    ~ReadOnlyFolder()
    {
        if (geteuid() == 0)
            setImmutable(m_folder, O_RDONLY | O_DIRECTORY, false);
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
        for (const auto& file : m_files) {
            if (geteuid() == 0)
                setImmutable(file, O_RDONLY, false);
            std::filesystem::permissions(file,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool active() const { return m_active; }

private:
    static void makeReadOnly(const std::filesystem::path& path, int openFlags)
    {
        const bool folder = (openFlags & O_DIRECTORY) != 0;
        std::filesystem::permissions(path, folder
                                               ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                               : std::filesystem::perms::owner_read);
        if (geteuid() == 0)
            setImmutable(path, openFlags, true);
    }

    static bool setImmutable(const std::filesystem::path& path, int openFlags, bool on)
    {
        const int fd = open(path.c_str(), openFlags);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_files;
    bool m_active = false;
};

} // namespace regtest
