// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// `slotweave -`: the saved bus on standard input, for the window's run. The driver reads a saved
// bus by its name, in a host process that gets none of this one's descriptors and may run with
// other rights, so standard input is copied whole into a file of a private folder, named
// "standard input" so that the caption says where the bus came from. The folder and the file go
// when the copy does.

#include <optional>
#include <string>

namespace app {

class StandardInputCopy {
public:
    // The copy of `fd` read to its end, or nothing with `error` telling why.
    static std::optional<StandardInputCopy> Make(int fd, std::string& error);

    StandardInputCopy(StandardInputCopy&& other) noexcept;
    StandardInputCopy& operator=(StandardInputCopy&&) = delete;
    StandardInputCopy(const StandardInputCopy&) = delete;
    StandardInputCopy& operator=(const StandardInputCopy&) = delete;
    ~StandardInputCopy();

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    StandardInputCopy(std::string folder, std::string path);

    std::string m_folder;
    std::string m_path;
};

} // namespace app
