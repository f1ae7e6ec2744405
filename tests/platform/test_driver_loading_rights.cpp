// SPDX-License-Identifier: GPL-2.0-or-later
// The driver host with more rights than the program that talks to it: it runs as root on a
// socket that an ordinary user made, as pkexec leaves it. It then takes nothing from its
// environment (no CFGSNAP_DUMP), loads no image the caller hands it (whoever owns the file), and
// loads the image installed with it when asked for that file by its identity. The host under
// test is the build tree's copy of an installed host (SLOTWEAVE_TEST_INSTALL_DIR). Needs root to
// set up; skips without it.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/driver_host_protocol.h"
#include "platform/host_channel.h"
#include "platform/kernel_driver_abi.h"
#include "platform/list_ahead.h"
#include "platform/unique_fd.h"
#include "platform/win32_errors.h"
#include "tests/support/root_only.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace proto = platform::hostproto;
using platform::UniqueFd;

constexpr std::chrono::milliseconds kBound{10000};

// Both ends of a socket pair made by a child that has become "nobody", so that the socket's
// credentials are that user's.
std::optional<std::pair<UniqueFd, UniqueFd>> SocketOfAnOrdinaryUser()
{
    int link[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0)
        return std::nullopt;
    UniqueFd ours(link[0]);
    UniqueFd theirs(link[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        int ends[2];
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            ::_exit(1);
        const std::uint32_t marker = 0;
        const bool sent =
            platform::SendChannelMessage(theirs.get(), &marker, sizeof marker, nullptr, 0, ends[0]).ok() &&
            platform::SendChannelMessage(theirs.get(), &marker, sizeof marker, nullptr, 0, ends[1]).ok();
        ::_exit(sent ? 0 : 1);
    }
    theirs.reset();
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    platform::ChannelBuffer buffer;
    auto first = platform::ReceiveChannelMessage(ours.get(), buffer, 16, kBound);
    auto second = platform::ReceiveChannelMessage(ours.get(), buffer, 16, kBound);
    if (!first.ok() || !second.ok())
        return std::nullopt;
    return std::make_pair(std::move(first.value().descriptor), std::move(second.value().descriptor));
}

struct Answer {
    proto::Reply reply{};
    std::vector<unsigned char> payload;
};

class ElevatedHostSession {
public:
    ElevatedHostSession(UniqueFd program, UniqueFd host, const std::string& dump) : m_socket(std::move(program))
    {
        // The environment a user would pass on, with a saved bus named in it.
        std::vector<std::string> environment = {"CFGSNAP_DUMP=" + dump, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string path = std::string(SLOTWEAVE_TEST_INSTALL_DIR) + "/slotweave-driver-host";
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, host.get(), STDIN_FILENO);
        m_started = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~ElevatedHostSession()
    {
        m_socket.reset();
        if (m_started) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ElevatedHostSession(const ElevatedHostSession&) = delete;
    ElevatedHostSession& operator=(const ElevatedHostSession&) = delete;

    bool started() const { return m_started; }

    std::optional<Answer> receive(std::size_t maxPayload)
    {
        auto message =
            platform::ReceiveChannelMessage(m_socket.get(), m_buffer, sizeof(proto::Reply) + maxPayload, kBound);
        if (!message.ok() || message.value().size < sizeof(proto::Reply))
            return std::nullopt;
        Answer answer;
        std::memcpy(&answer.reply, m_buffer.data(), sizeof answer.reply);
        answer.payload.assign(m_buffer.begin() + sizeof(proto::Reply), m_buffer.begin() + message.value().size);
        return answer;
    }

    std::optional<Answer> call(const proto::Request& request, const std::string& payload = {}, int descriptor = -1)
    {
        if (!platform::SendChannelMessage(m_socket.get(), &request, sizeof request, payload.data(), payload.size(),
                                          descriptor)
                 .ok())
            return std::nullopt;
        return receive(std::max<std::uint32_t>(request.outputSize, proto::kMaxListAnswersSize));
    }

private:
    UniqueFd m_socket;
    pid_t m_pid = -1;
    bool m_started = false;
    platform::ChannelBuffer m_buffer;
};

std::vector<std::pair<std::uint32_t, std::uint32_t>> LiveAddresses()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/bus/pci/devices", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> addresses; // bus number, slot number
    for (const std::string& name : names) {
        const auto domain = static_cast<std::uint32_t>(std::stoul(name.substr(0, 4), nullptr, 16));
        const auto bus = static_cast<std::uint32_t>(std::stoul(name.substr(5, 2), nullptr, 16));
        const auto device = static_cast<unsigned>(std::stoul(name.substr(8, 2), nullptr, 16));
        const auto function = static_cast<unsigned>(std::stoul(name.substr(11, 1), nullptr, 16));
        addresses.emplace_back(domain * 256 + bus, cfgsnap::MakeSlotNumber(device, function));
    }
    return addresses;
}

std::string InstalledRequest(const struct stat& identity)
{
    const proto::InstalledImage image{static_cast<std::uint64_t>(identity.st_dev),
                                      static_cast<std::uint64_t>(identity.st_ino)};
    std::string payload(sizeof image, '\0');
    std::memcpy(payload.data(), &image, sizeof image);
    return payload + "CFGSNAP";
}

TEST(ElevatedDriverHost, LoadsOnlyItsInstalledImageAndTakesNoEnvironmentFromItsCaller)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a host with more rights than its caller needs root";
    const auto live = LiveAddresses();
    if (live.empty())
        GTEST_SKIP() << "this machine shows no PCI bus";
    const fs::path installed = fs::path(SLOTWEAVE_TEST_INSTALL_DIR) / "CFGSNAP.sys";
    if (!testsupport::OnlyRootMayChange(installed))
        GTEST_SKIP() << installed << " or a folder above it may be changed by others than root";
    auto ends = SocketOfAnOrdinaryUser();
    ASSERT_TRUE(ends.has_value());

    // Root's copy of the same bytes elsewhere, as a user's own mount or a build tree shows one.
    testsupport::TempDir folder;
    const fs::path rootsCopy = folder / "CFGSNAP.sys";
    fs::copy_file(installed, rootsCopy);
    fs::permissions(rootsCopy,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const fs::path usersImage = folder / "users.sys";
    fs::copy_file(rootsCopy, usersImage);
    ASSERT_EQ(::chown(usersImage.c_str(), 65534, 65534), 0);

    const std::string dump = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/cfgsnap_bus.txt";
    ElevatedHostSession host(std::move(ends->first), std::move(ends->second), dump);
    ASSERT_TRUE(host.started());
    const auto hello = host.receive(0);
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->reply.operation, proto::Hello);
    EXPECT_EQ(hello->reply.flags & proto::kHostElevated, proto::kHostElevated) << "it knows it has more rights";

    // No descriptor is loaded, not even one of the installed file, nor one open for writing.
    const proto::Request load{proto::Load, 0, SLOTWEAVE_DEVICE_NAME_SIZE, 0};
    struct Handed {
        fs::path file;
        int flags;
    };
    for (const Handed& handed : {Handed{installed, O_RDONLY}, Handed{rootsCopy, O_RDONLY}, Handed{rootsCopy, O_RDWR},
                                 Handed{usersImage, O_RDONLY}}) {
        SCOPED_TRACE(handed.file.string() + (handed.flags == O_RDWR ? " (writable)" : ""));
        UniqueFd image(::open(handed.file.c_str(), handed.flags | O_CLOEXEC));
        ASSERT_TRUE(image.valid());
        const auto answer = host.call(load, "CFGSNAP", image.get());
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->reply.status, win32::ERROR_ACCESS_DENIED);
    }
    // Asked for a file that is not the installed image, it loads nothing.
    const proto::Request loadInstalled{proto::LoadInstalled, 0, SLOTWEAVE_DEVICE_NAME_SIZE, 0};
    struct stat identity {};
    ASSERT_EQ(::stat(rootsCopy.c_str(), &identity), 0);
    const auto other = host.call(loadInstalled, InstalledRequest(identity));
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->reply.status, win32::ERROR_ACCESS_DENIED);

    ASSERT_EQ(::stat(installed.c_str(), &identity), 0);
    const auto loaded = host.call(loadInstalled, InstalledRequest(identity));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->reply.status, 0u);
    EXPECT_EQ(std::string(loaded->payload.begin(), loaded->payload.end()), "CFGSNAP");
    EXPECT_EQ(loaded->reply.flags & proto::kDriverWantsRights, 0u) << "root reads the whole bus";

    ASSERT_TRUE(host.call(proto::Request{proto::Open, 0, 0, 0}).has_value());
    // The live bus, not the saved one that the caller's environment names.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> read;
    // The scan is a list: the host answers with the records it ran ahead through.
    platform::ListAhead ahead;
    for (std::uint32_t code = cfgsnap::IOCTL_SCAN_FIRST;; code = cfgsnap::IOCTL_SCAN_NEXT) {
        cfgsnap::ScanRecord record;
        std::optional<platform::Result<std::uint32_t>> got = ahead.answer(code, sizeof record, &record);
        if (!got) {
            const auto answer = host.call(proto::Request{proto::Control, code, sizeof record, 0});
            ASSERT_TRUE(answer.has_value());
            ASSERT_EQ(answer->reply.flags & proto::kListAnswers, proto::kListAnswers);
            ASSERT_TRUE(ahead.fill(answer->payload.data(), answer->payload.size(), sizeof record));
            got = ahead.takeFirst(&record);
        }
        if (!got->ok())
            break;
        EXPECT_EQ(got->value(), sizeof record) << "whole records";
        read.emplace_back(record.busNumber, record.slotNumber);
    }
    EXPECT_EQ(read, live);
}

} // namespace
