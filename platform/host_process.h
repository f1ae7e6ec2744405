// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One driver host process as the program sees it: started with a fresh local socket as its
// standard input, talked to one request at a time with a bound on every wait, and always ended
// and reaped, whatever state it is in. Any fault (the process ended, a wait ran out, a reply
// out of shape) breaks the host for good: it is ended at once, and every later call fails.

#include "platform/command_error_capture.h"
#include "platform/driver_host_protocol.h"
#include "platform/host_channel.h"
#include "platform/result.h"
#include "platform/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

struct HostReply {
    std::uint32_t status = 0; // the host's answer: 0 or a Win32 code
    std::uint32_t flags = 0;
    std::uint32_t payloadSize = 0; // bytes of payload copied to the caller's buffer
    std::uint32_t count = 0;       // the reply's count, at most payloadSize
};

class HostProcess {
public:
    // Runs `argv` (argv[0] a path) with the socket as standard input and the program's standard
    // error as standard output and error, then waits for the host's Hello for at most `bound`.
    // ERROR_FILE_NOT_FOUND when the program cannot be run, ERROR_PROCESS_ABORTED when it ended
    // before it said Hello, ERROR_SERVICE_REQUEST_TIMEOUT when it did not say it in time.
    // With `commandMessage`, argv is a command that starts the host (pkexec): what it prints
    // before the host's Hello is kept from the terminal, and when it ended without a Hello and
    // not because the user dismissed it, its first line goes to `commandMessage`.
    static Result<std::unique_ptr<HostProcess>>
    start(const std::vector<std::string>& argv, std::chrono::milliseconds bound, std::string* commandMessage = nullptr);

    // Ends the host if it still runs (see end()).
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // One request and its reply, waited for at most `bound`. The reply's payload, at most
    // `outputSize` bytes, goes to `output`. Faults: ERROR_PROCESS_ABORTED when the host has
    // ended (or was ended after an earlier fault), ERROR_TIMEOUT when the reply did not come in
    // time, ERROR_INSUFFICIENT_BUFFER when it was larger than `outputSize` allows, and
    // ERROR_INVALID_DATA when it was out of shape.
    Result<HostReply> call(const hostproto::Request& request, const void* payload, std::size_t payloadSize,
                           void* output, std::uint32_t outputSize, std::chrono::milliseconds bound,
                           int descriptor = -1);

    // Whether the host said, in its Hello, that it has more rights than this process.
    bool elevated() const { return m_elevated; }
    bool broken() const { return !m_socket.valid(); }
    pid_t pid() const { return m_pid; }

    // Waits up to `bound` for a host that is ending by itself (after an unload) to go; then, or
    // at once with a zero bound, hangs up, lets the host end what its driver started, kills it
    // if it does not, and reaps it. True when the host ended by itself within `bound`.
    bool end(std::chrono::milliseconds bound = std::chrono::milliseconds(0));

    class Key {
        friend class HostProcess;
        Key() = default;
    };
    HostProcess(Key, pid_t pid, UniqueFd socket);

private:
    bool waitForExit(std::chrono::milliseconds bound);

    pid_t m_pid;
    UniqueFd m_handle;    // the host's process handle (pidfd): readable once it has ended
    int m_exitStatus = 0; // as waitpid reports it, once reaped
    UniqueFd m_socket;
    bool m_elevated = false;
    bool m_reaped = false;
    ChannelBuffer m_incoming;
    std::unique_ptr<CommandErrorCapture> m_commandErrors;
};

} // namespace platform
