// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where the report goes: standard output, or a file that takes the place of what that name
// held only when the whole report has been written, so that a failed run never leaves half a
// report or destroys an earlier one.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class ReportOutput {
public:
    // `standardOutput` when `path` is empty; a temporary file beside `path` otherwise.
    ReportOutput(std::optional<std::string> path, std::FILE* standardOutput);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // False, with error() telling why, when the output could not be opened or a write failed.
    [[nodiscard]] bool write(std::string_view text);
    // Writes what is left and puts the file in place. False with error() when it failed.
    [[nodiscard]] bool commit();

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] bool toFile() const { return m_path.has_value(); }
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    void fail(const char* call, const std::string& name, int error);

    std::optional<std::string> m_path;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
    std::string m_error;
};

} // namespace app
