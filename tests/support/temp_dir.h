// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed with everything in it when
// the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// The folder that holds the built programs and the real driver image (slotweave, CFGSNAP.sys).
std::filesystem::path BinDir();

// The folder that holds the tests' driver images (test_*.sys), kept apart from the program's
// folder so that the driver file dialog does not offer them to a user.
std::filesystem::path TestDriverDir();

// Where the built file `name` lies: a test image (named test_*) in TestDriverDir(), anything
// else (the program, CFGSNAP.sys, a name that names nothing) in BinDir().
std::filesystem::path ImageFile(const std::string& name);

// Puts `value` into the environment for the object's lifetime and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_hadValue = false;
    std::string m_oldValue;
};

// Makes `folder` the current folder for the object's lifetime.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& folder);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace testsupport
