// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/command_error_capture.h"

#include "platform/win32_errors.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

// What is kept of the command's text: enough for any message it prints, not a flood's worth.
constexpr std::size_t kKeptBytes = 4096;
// How often the reader looks whether it is to stop.
constexpr int kReadSliceMs = 50;
// How long finish() lets writers that are still there go on before it stops reading.
constexpr auto kFinishBound = std::chrono::milliseconds(500);
// A note's line: longer text is cut.
constexpr std::size_t kLineLength = 120;

void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size != 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

CommandErrorCapture::CommandErrorCapture(Key, UniqueFd read, UniqueFd write)
    : m_read(std::move(read)), m_write(std::move(write))
{
}

Result<std::unique_ptr<CommandErrorCapture>> CommandErrorCapture::create()
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return Failure{errno == EMFILE || errno == ENFILE ? win32::ERROR_TOO_MANY_OPEN_FILES
                                                          : win32::ERROR_NOT_ENOUGH_MEMORY};
    return std::make_unique<CommandErrorCapture>(Key(), UniqueFd(ends[0]), UniqueFd(ends[1]));
}

CommandErrorCapture::~CommandErrorCapture()
{
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
}

void CommandErrorCapture::startReading()
{
    m_write.reset();
    m_reader = std::thread([this] { readLoop(); });
}

void CommandErrorCapture::passOnFromNowOn()
{
    m_passOn = true;
}

std::string CommandErrorCapture::finish()
{
    if (m_reader.joinable()) {
        // The reader ends by itself at the end of the text; a writer that lingers (a process the
        // command left behind) is given a moment, not a wait.
        const auto until = std::chrono::steady_clock::now() + kFinishBound;
        while (!m_done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_stop = true;
        m_reader.join();
    }
    std::lock_guard lock(m_mutex);
    if (const char* trace = std::getenv("SLOTWEAVE_TRACE"); trace != nullptr && *trace != '\0' && !m_kept.empty()) {
        const std::string line = "slotweave: elevation command: " + m_kept + (m_kept.back() == '\n' ? "" : "\n");
        WriteAll(STDERR_FILENO, line.data(), line.size());
    }
    return m_kept;
}

void CommandErrorCapture::readLoop()
{
    char chunk[4096];
    while (!m_stop) {
        pollfd entry{m_read.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, kReadSliceMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(m_read.get(), chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break; // every writer has gone
        if (m_passOn) {
            WriteAll(STDERR_FILENO, chunk, static_cast<std::size_t>(got));
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_kept.append(chunk, std::min(static_cast<std::size_t>(got), kKeptBytes - std::min(kKeptBytes, m_kept.size())));
    }
    m_done = true;
}

std::string FirstLineOf(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty()) {
            if (line.size() > kLineLength) {
                std::size_t cut = kLineLength - 3;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                    --cut; // not inside a character
                line = line.substr(0, cut) + "...";
            }
            return line;
        }
        start = end + 1;
    }
    return {};
}

} // namespace platform
