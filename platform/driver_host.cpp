// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/driver_host.h"

#include "platform/driver_host_location.h"
#include "platform/kernel_driver_abi.h"
#include "platform/share_lock.h"
#include "platform/win32_errors.h"

#include <cstring>

#include <sys/stat.h>

namespace platform {
namespace {

namespace proto = hostproto;

// A stop waits this long for the host to run the unload routine and to end.
constexpr std::chrono::milliseconds kStopBound{10000};

struct LoadAnswer {
    std::uint32_t flags = 0;
    std::string deviceName;
};

bool IsValidDeviceName(const std::string& name)
{
    return name.size() < SLOTWEAVE_DEVICE_NAME_SIZE && name.find_first_of(std::string("\\/\0", 3)) == std::string::npos;
}

Result<LoadAnswer> LoadAnswerOf(HostProcess& host, Result<HostReply> reply, const char* device)
{
    if (!reply.ok()) {
        if (reply.error() == win32::ERROR_TIMEOUT)
            return Failure{win32::ERROR_SERVICE_REQUEST_TIMEOUT};
        if (reply.error() == win32::ERROR_INSUFFICIENT_BUFFER)
            return Failure{win32::ERROR_INVALID_DATA};
        return Failure{reply.error()};
    }
    if (reply.value().status != 0)
        return Failure{reply.value().status};
    LoadAnswer answer{reply.value().flags, std::string(device, reply.value().payloadSize)};
    if (!IsValidDeviceName(answer.deviceName)) {
        host.end();
        return Failure{win32::ERROR_INVALID_DATA};
    }
    return answer;
}

// The image's descriptor goes with the request; the host reads it, the path never.
Result<LoadAnswer> Load(HostProcess& host, int image, const std::string& serviceName)
{
    char device[SLOTWEAVE_DEVICE_NAME_SIZE] = {};
    const proto::Request request{proto::Load, 0, sizeof device, 0};
    return LoadAnswerOf(
        host, host.call(request, serviceName.data(), serviceName.size(), device, sizeof device, kStartBound, image),
        device);
}

// The host opens its installed image itself; the program only says which file it means.
Result<LoadAnswer> LoadInstalled(HostProcess& host, const ImageIdentity& image, const std::string& serviceName)
{
    std::string payload(sizeof(proto::InstalledImage), '\0');
    const proto::InstalledImage expected{static_cast<std::uint64_t>(image.device),
                                         static_cast<std::uint64_t>(image.inode)};
    std::memcpy(payload.data(), &expected, sizeof expected);
    payload += serviceName;
    char device[SLOTWEAVE_DEVICE_NAME_SIZE] = {};
    const proto::Request request{proto::LoadInstalled, 0, sizeof device, 0};
    return LoadAnswerOf(host, host.call(request, payload.data(), payload.size(), device, sizeof device, kStartBound),
                        device);
}

// Whether the held image is the installed one: the same file, not merely one like it.
bool IsInstalledImage(const ImageIdentity& image)
{
    struct stat installed {};
    return ::stat(InstalledDriverImagePath().c_str(), &installed) == 0 &&
           ImageIdentity{installed.st_dev, installed.st_ino} == image;
}

struct StartedHost {
    std::unique_ptr<HostProcess> process;
    LoadAnswer answer;
};

// The installed driver in the installed host with administrator rights, or nothing when that
// cannot be had; `outcome` says why not.
std::optional<StartedHost> StartElevated(const ImageIdentity& image, const std::string& serviceName,
                                         ElevationOutcome& outcome)
{
    outcome.kind = Elevation::Refused;
    std::vector<std::string> argv = ElevationCommand();
    if (argv.empty())
        return std::nullopt;
    argv.push_back(InstalledDriverHostPath());
    Result<std::unique_ptr<HostProcess>> host = HostProcess::start(argv, kElevationBound, &outcome.commandMessage);
    if (!host.ok() || !host.value()->elevated())
        return std::nullopt;
    Result<LoadAnswer> loaded = LoadInstalled(*host.value(), image, serviceName);
    if (!loaded.ok() || (loaded.value().flags & proto::kDriverWantsRights) != 0)
        return std::nullopt;
    outcome = ElevationOutcome{Elevation::Elevated, {}};
    return StartedHost{std::move(host.value()), std::move(loaded.value())};
}

Status Unload(HostProcess& host)
{
    Result<HostReply> reply = host.call(proto::Request{proto::Unload, 0, 0, 0}, nullptr, 0, nullptr, 0, kStopBound);
    if (!reply.ok())
        return Failure{reply.error()};
    if (reply.value().status != 0)
        return Failure{reply.value().status};
    // The driver's own clean-up (its destructors) runs after it said it had unloaded; a host
    // that does not end in time was stuck in it, and was killed: no success.
    if (!host.end(kStopBound))
        return Failure{win32::ERROR_SERVICE_REQUEST_TIMEOUT};
    return {};
}

} // namespace

DriverHost::DriverHost(Key, std::unique_ptr<HostProcess> process, ImageIdentity image, std::string deviceName,
                       ElevationOutcome elevation)
    : m_process(std::move(process)), m_image(image), m_deviceName(std::move(deviceName)),
      m_elevation(std::move(elevation))
{
}

DriverHost::~DriverHost() = default;

Result<std::unique_ptr<DriverHost>> DriverHost::start(const std::string& imagePath, const std::string& serviceName,
                                                      const InUse& inUse)
{
    if (imagePath.empty())
        return Failure{win32::ERROR_FILE_NOT_FOUND};
    // Opened with the user's rights, whatever rights the host gets, and held as a running
    // service holds its image: no Slotweave opener gets it without sharing meanwhile.
    Result<FileHold> hold = FileHold::Take(imagePath.c_str());
    if (!hold.ok())
        return Failure{hold.error()};
    struct stat info {};
    if (::fstat(hold.value().fd(), &info) != 0)
        return Failure{win32::ERROR_ACCESS_DENIED};
    const ImageIdentity identity{info.st_dev, info.st_ino};
    if (inUse && inUse(identity))
        return Failure{win32::ERROR_ALREADY_EXISTS};

    const std::string hostPath = DriverHostPath();
    if (hostPath.empty())
        return Failure{win32::ERROR_FILE_NOT_FOUND};
    Result<std::unique_ptr<HostProcess>> host = HostProcess::start({hostPath}, kStartBound);
    if (!host.ok())
        return Failure{host.error()};
    const int image = hold.value().fd();
    Result<LoadAnswer> loaded = Load(*host.value(), image, serviceName);
    if (!loaded.ok())
        return Failure{loaded.error()};

    StartedHost started{std::move(host.value()), std::move(loaded.value())};
    ElevationOutcome elevation;
    if ((started.answer.flags & proto::kDriverWantsRights) != 0) {
        // Any other file runs with the user's rights only: that it belongs to root proves
        // nothing about who wrote its bytes (a user's mount, a descriptor kept for writing).
        if (!IsInstalledImage(identity)) {
            elevation.kind = Elevation::NotInstalled;
        } else if (std::optional<StartedHost> elevated = StartElevated(identity, serviceName, elevation)) {
            // The driver in the first host did start, so it holds what only unload releases.
            (void)Unload(*started.process);
            started = std::move(*elevated);
        }
    }
    auto driver = std::make_unique<DriverHost>(Key(), std::move(started.process), identity,
                                               std::move(started.answer.deviceName), std::move(elevation));
    driver->m_hold = std::move(hold.value());
    return driver;
}

Status DriverHost::openDevice()
{
    m_listAhead.clear();
    Result<HostReply> reply =
        m_process->call(proto::Request{proto::Open, 0, 0, 0}, nullptr, 0, nullptr, 0, kRequestBound);
    if (!reply.ok())
        return Failure{reply.error()};
    if (reply.value().status != 0)
        return Failure{reply.value().status};
    m_deviceOpen = true;
    return {};
}

Status DriverHost::closeDevice()
{
    m_listAhead.clear();
    if (!m_deviceOpen)
        return {};
    m_deviceOpen = false;
    if (ended())
        return {};
    Result<HostReply> reply =
        m_process->call(proto::Request{proto::Close, 0, 0, 0}, nullptr, 0, nullptr, 0, kRequestBound);
    if (!reply.ok())
        return Failure{reply.error()};
    return Status::fromCode(reply.value().status);
}

Result<std::uint32_t> DriverHost::control(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                                          std::uint32_t outputSize)
{
    const bool noInput = input == nullptr || inputSize == 0;
    // The next entry of a list the host has run ahead through is here already.
    if (noInput) {
        if (std::optional<Result<std::uint32_t>> ahead = m_listAhead.answer(code, outputSize, output))
            return std::move(*ahead);
    }
    m_listAhead.clear();

    // Room for a batch of list answers too: which requests walk a list only the host knows.
    const std::uint32_t room = std::max<std::uint32_t>(
        outputSize + sizeof(proto::ListAnswers) + sizeof(proto::ListAnswer), proto::kMaxListAnswersSize);
    if (m_reply.size() < room)
        m_reply.resize(room);
    Result<HostReply> reply =
        m_process->call(proto::Request{proto::Control, code, outputSize, 0}, input, noInput ? 0 : inputSize,
                        m_reply.data(), std::min<std::uint32_t>(room, proto::kMaxPayload), kRequestBound);
    if (!reply.ok())
        return Failure{reply.error()};
    if (reply.value().status != 0)
        return Failure{reply.value().status};
    if ((reply.value().flags & proto::kListAnswers) != 0) {
        if (!m_listAhead.fill(m_reply.data(), reply.value().payloadSize, outputSize)) {
            m_process->end();
            return Failure{win32::ERROR_INVALID_DATA};
        }
        return m_listAhead.takeFirst(output);
    }
    if (reply.value().payloadSize > outputSize) {
        m_process->end();
        return Failure{win32::ERROR_INSUFFICIENT_BUFFER};
    }
    if (reply.value().payloadSize != 0)
        std::memcpy(output, m_reply.data(), reply.value().payloadSize);
    return reply.value().count;
}

Status DriverHost::unload()
{
    if (m_deviceOpen)
        return Failure{win32::ERROR_SERVICE_CANNOT_ACCEPT_CTRL};
    if (ended())
        return {};
    return Unload(*m_process);
}

} // namespace platform
