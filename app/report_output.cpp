// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/report_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

// A file made by mkstemp is only the user's to read; the report is made as any new file is.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

ReportOutput::ReportOutput(std::optional<std::string> path, std::FILE* standardOutput) : m_path(std::move(path))
{
    if (!m_path) {
        m_file = standardOutput;
        return;
    }
    std::vector<char> name(m_path->begin(), m_path->end());
    static constexpr char kSuffix[] = ".XXXXXX";
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail("mkstemp", *m_path, errno);
        return;
    }
    m_temporary = name.data();
    (void)::fchmod(fd, NewFileMode());
    m_file = ::fdopen(fd, "w");
    if (m_file == nullptr) {
        const int error = errno;
        ::close(fd);
        fail("fdopen", m_temporary, error);
    }
}

ReportOutput::~ReportOutput()
{
    if (m_path && m_file != nullptr)
        std::fclose(m_file);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

void ReportOutput::fail(const char* call, const std::string& name, int error)
{
    if (m_error.empty())
        m_error = name + ": " + std::strerror(error) + " (" + call + ")";
}

bool ReportOutput::write(std::string_view text)
{
    if (!ok() || m_file == nullptr)
        return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) {
        fail("write", m_path ? *m_path : std::string("standard output"), errno);
        return false;
    }
    return true;
}

bool ReportOutput::commit()
{
    if (!ok() || m_file == nullptr)
        return false;
    const std::string name = m_path ? *m_path : std::string("standard output");
    if (std::fflush(m_file) != 0) {
        fail("write", name, errno);
        return false;
    }
    if (!m_path)
        return true;
    if (::fsync(::fileno(m_file)) != 0 && errno != EINVAL) {
        fail("fsync", name, errno);
        return false;
    }
    std::FILE* file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0) {
        fail("close", name, errno);
        return false;
    }
    if (::rename(m_temporary.c_str(), m_path->c_str()) != 0) {
        fail("rename", name, errno);
        return false;
    }
    m_temporary.clear();
    return true;
}

} // namespace app
