// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host_process.h"

#include "platform/host_channel.h"
#include "platform/wait_pump.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
namespace proto = hostproto;

// How long a host that was killed, or that hung up on its own, may take to be gone.
constexpr std::chrono::milliseconds kReapBound{5000};
// How long a host that was hung up on may take to end what its driver started before it is
// killed (which would leave those processes behind).
constexpr std::chrono::milliseconds kHangUpBound{2000};
// pkexec's exit status when the user dismissed the authentication dialog: nothing to report.
constexpr int kElevationDismissed = 126;

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

} // namespace

HostProcess::HostProcess(Key, pid_t pid, UniqueFd socket)
    // Without a process handle (an old kernel) the host's end is looked for in growing pauses.
    : m_pid(pid), m_handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))), m_socket(std::move(socket))
{
}

HostProcess::~HostProcess()
{
    end();
}

Result<std::unique_ptr<HostProcess>> HostProcess::start(const std::vector<std::string>& argv,
                                                        std::chrono::milliseconds bound, std::string* commandMessage)
{
    if (argv.empty() || argv.front().empty())
        return Failure{win32::ERROR_FILE_NOT_FOUND};
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return Failure{errno == EMFILE || errno == ENFILE ? win32::ERROR_TOO_MANY_OPEN_FILES
                                                          : win32::ERROR_NOT_ENOUGH_MEMORY};
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);

    // The host gets the socket as standard input, our standard error for its output, and no
    // other descriptor of ours; signals as a new program has them.
    std::unique_ptr<CommandErrorCapture> commandErrors;
    if (commandMessage != nullptr) {
        Result<std::unique_ptr<CommandErrorCapture>> capture = CommandErrorCapture::create();
        if (!capture.ok())
            return Failure{capture.error()};
        commandErrors = std::move(capture.value());
    }
    SpawnActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), theirs.get(), STDIN_FILENO);
    if (commandErrors) {
        ::posix_spawn_file_actions_adddup2(actions.get(), commandErrors->writeEnd(), STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(actions.get(), commandErrors->writeEnd(), STDERR_FILENO);
    } else {
        ::posix_spawn_file_actions_adddup2(actions.get(), STDERR_FILENO, STDOUT_FILENO);
    }
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setsigdefault(attributes.get(), &all);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, arguments[0], actions.get(), attributes.get(), arguments.data(), environ) != 0)
        return Failure{win32::ERROR_FILE_NOT_FOUND};
    theirs.reset();

    auto host = std::make_unique<HostProcess>(Key(), pid, std::move(ours));
    if (commandErrors) {
        commandErrors->startReading();
        host->m_commandErrors = std::move(commandErrors);
    }
    Result<ChannelMessage> hello = ReceiveChannelMessage(host->m_socket.get(), host->m_incoming, sizeof(proto::Reply),
                                                         std::optional<std::chrono::milliseconds>(bound));
    if (!hello.ok()) {
        host->end();
        if (host->m_commandErrors) {
            const std::string printed = host->m_commandErrors->finish();
            const bool dismissed =
                WIFEXITED(host->m_exitStatus) && WEXITSTATUS(host->m_exitStatus) == kElevationDismissed;
            if (!dismissed)
                *commandMessage = FirstLineOf(printed);
        }
        switch (hello.error()) {
        case win32::ERROR_TIMEOUT:
            return Failure{win32::ERROR_SERVICE_REQUEST_TIMEOUT};
        case win32::ERROR_PROCESS_ABORTED:
        case win32::ERROR_NOT_ENOUGH_MEMORY:
            return Failure{hello.error()};
        default:
            return Failure{win32::ERROR_INVALID_DATA};
        }
    }
    proto::Reply header{};
    if (hello.value().size != sizeof header) {
        host->end();
        return Failure{win32::ERROR_INVALID_DATA};
    }
    std::memcpy(&header, host->m_incoming.data(), sizeof header);
    if (header.operation != proto::Hello || header.status != 0) {
        host->end();
        return Failure{win32::ERROR_INVALID_DATA};
    }
    host->m_elevated = (header.flags & proto::kHostElevated) != 0;
    if (host->m_commandErrors)
        host->m_commandErrors->passOnFromNowOn();
    return host;
}

Result<HostReply> HostProcess::call(const proto::Request& request, const void* payload, std::size_t payloadSize,
                                    void* output, std::uint32_t outputSize, std::chrono::milliseconds bound,
                                    int descriptor)
{
    if (broken())
        return Failure{win32::ERROR_PROCESS_ABORTED};
    if (payloadSize > proto::kMaxPayload || outputSize > proto::kMaxPayload)
        return Failure{win32::ERROR_INVALID_PARAMETER};
    const Status sent = SendChannelMessage(m_socket.get(), &request, sizeof request, payload, payloadSize, descriptor);
    if (!sent.ok()) {
        if (sent.error() == win32::ERROR_PROCESS_ABORTED)
            end();
        return Failure{sent.error()};
    }
    Result<ChannelMessage> received = ReceiveChannelMessage(
        m_socket.get(), m_incoming, sizeof(proto::Reply) + outputSize, std::optional<std::chrono::milliseconds>(bound));
    if (!received.ok()) {
        end();
        return Failure{received.error()};
    }
    proto::Reply header{};
    const std::size_t size = received.value().size;
    if (size >= sizeof header)
        std::memcpy(&header, m_incoming.data(), sizeof header);
    if (size < sizeof header || header.operation != request.operation ||
        (header.status != 0 && size != sizeof header)) {
        end();
        return Failure{win32::ERROR_INVALID_DATA};
    }
    HostReply reply;
    reply.status = header.status;
    reply.flags = header.flags;
    reply.payloadSize = static_cast<std::uint32_t>(size - sizeof header);
    reply.count = header.count;
    if (reply.count > reply.payloadSize) {
        end();
        return Failure{win32::ERROR_INVALID_DATA};
    }
    if (reply.payloadSize != 0)
        std::memcpy(output, m_incoming.data() + sizeof header, reply.payloadSize);
    return reply;
}

bool HostProcess::end(std::chrono::milliseconds bound)
{
    if (m_reaped)
        return false;
    if (bound.count() > 0 && waitForExit(bound)) {
        m_socket.reset();
        return true;
    }
    // A host ends when the program hangs up, and first ends every process its driver started;
    // killing it at once would leave those behind. A host with more rights than ours, which we
    // may not kill, ends by the hang-up alone.
    m_socket.reset();
    if (!waitForExit(kHangUpBound)) {
        ::kill(m_pid, SIGKILL);
        waitForExit(kReapBound);
    }
    return false;
}

bool HostProcess::waitForExit(std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        int status = 0;
        const pid_t gone = ::waitpid(m_pid, &status, WNOHANG);
        if (gone == m_pid || (gone < 0 && errno == ECHILD)) {
            m_reaped = true;
            m_exitStatus = gone == m_pid ? status : 0;
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        PumpIfDue();
        if (m_handle.valid()) {
            // The process handle becomes readable the moment the host ends: no sleep overshoots.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            if (HasWaitPump())
                wait = std::min(wait, kPumpInterval);
            pollfd entry{m_handle.get(), POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(wait.count())) >= 0 || errno == EINTR)
                continue;
            m_handle.reset(); // watched the old way from now on
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

} // namespace platform
