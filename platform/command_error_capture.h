// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The standard error of an elevation command (pkexec), kept from the terminal. What it prints
// before the driver host answers ("Error getting authority: ... Could not connect") is no
// message of ours: it is kept for the run's note and, with SLOTWEAVE_TRACE set, the trace.
// Once the host has answered, what it and its driver print is passed on to our standard error,
// as for a host started without elevation.

#include "platform/result.h"
#include "platform/unique_fd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class CommandErrorCapture {
public:
    // A pipe whose write end is to become the command's standard output and error.
    static Result<std::unique_ptr<CommandErrorCapture>> create();
    ~CommandErrorCapture();
    CommandErrorCapture(const CommandErrorCapture&) = delete;
    CommandErrorCapture& operator=(const CommandErrorCapture&) = delete;

    int writeEnd() const { return m_write.get(); }
    // After the command was started: closes our copy of the write end and starts reading.
    void startReading();
    // From now on, what comes is passed on to our standard error instead of kept.
    void passOnFromNowOn();
    // Stops reading once the writers are gone (or after a short bound) and returns what was kept.
    std::string finish();

    class Key {
        friend class CommandErrorCapture;
        Key() = default;
    };
    CommandErrorCapture(Key, UniqueFd read, UniqueFd write);

private:
    void readLoop();

    UniqueFd m_read;
    UniqueFd m_write;
    std::thread m_reader;
    std::atomic<bool> m_passOn{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false}; // the reader has seen the end of the text
    std::mutex m_mutex;
    std::string m_kept;
};

// The line worth showing a user from what an elevation command printed: its first line that
// is not empty, cut to a length a note can hold; empty when there is none.
std::string FirstLineOf(const std::string& text);

} // namespace platform
