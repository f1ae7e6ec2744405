// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/bus_save.h"

#include "browser/details_source.h"
#include "browser/lspci_names.h"
#include "decode/render_saved.h"
#include "decode/saved_details.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace browser {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

std::string Reason(const std::string& path, const char* call, int error)
{
    return path + ": " + std::strerror(error) + " (" + call + ")";
}

// A file made by mkstemp is only the user's to read; the saved bus is made as any new file is.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& path) : m_name(path + ".XXXXXX")
    {
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (m_fd < 0)
            m_name.clear();
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] const std::string& name() const { return m_name; }
    // Closed; the name is the caller's from now on.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void keep() { m_name.clear(); }

private:
    std::string m_name;
    int m_fd = -1;
};

bool WriteAll(int fd, const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t put = ::write(fd, text.data() + at, text.size() - at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        at += static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

std::optional<std::string> WriteSavedBus(const std::string& path, const std::vector<SavedRecord>& records)
{
    TemporaryFile file(path);
    if (file.fd() < 0)
        return Reason(path, "mkstemp", errno);
    (void)::fchmod(file.fd(), NewFileMode());
    LspciNames names;
    std::string text;
    for (const SavedRecord& saved : records) {
        const std::vector<std::uint8_t> bytes = FetchConfigSpace(saved.record, saved.recordBytes);
        decode::SavedFunction function;
        function.address = {saved.record.busNumber / 256, saved.record.busNumber % 256,
                            cfgsnap::DeviceNumber(saved.record.slotNumber),
                            cfgsnap::FunctionNumber(saved.record.slotNumber)};
        function.names = names.addressLineNames(bytes);
        const std::optional<cfgsnap::FunctionFacts> facts = FetchFunctionFacts(saved.record);
        function.details = decode::SavedDetailLines(bytes, facts ? &*facts : nullptr);
        function.bytes = bytes;
        decode::AppendSavedFunction(text, function);
        // Written as it gathers: a whole domain's functions would be hundreds of megabytes.
        if (text.size() >= kFlushSize) {
            if (!WriteAll(file.fd(), text))
                return Reason(path, "write", errno);
            text.clear();
        }
    }
    if (!WriteAll(file.fd(), text))
        return Reason(path, "write", errno);
    if (::fsync(file.fd()) != 0 && errno != EINVAL)
        return Reason(path, "fsync", errno);
    if (file.close() != 0)
        return Reason(path, "close", errno);
    if (::rename(file.name().c_str(), path.c_str()) != 0)
        return Reason(path, "rename", errno);
    file.keep();
    return std::nullopt;
}

} // namespace browser
