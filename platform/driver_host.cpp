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

// The image's descriptor goes with the request; the host reads it, the path never.
Result<LoadAnswer> Load(HostProcess& host, int image, const std::string& serviceName)
{
    char device[SLOTWEAVE_DEVICE_NAME_SIZE] = {};
    const proto::Request request{proto::Load, 0, sizeof device, 0};
    Result<HostReply> reply =
        host.call(request, serviceName.data(), serviceName.size(), device, sizeof device, kStartBound, image);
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

// An elevated host loads only what its caller could not have changed.
bool OwnedByRootOnly(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

struct StartedHost {
    std::unique_ptr<HostProcess> process;
    LoadAnswer answer;
};

// The driver in a host with administrator rights, or nothing when that cannot be had.
std::optional<StartedHost> StartElevated(const std::string& hostPath, int image, const std::string& serviceName)
{
    std::vector<std::string> argv = ElevationCommand();
    if (argv.empty())
        return std::nullopt;
    argv.push_back(hostPath);
    Result<std::unique_ptr<HostProcess>> host = HostProcess::start(argv, kElevationBound);
    if (!host.ok() || !host.value()->elevated())
        return std::nullopt;
    Result<LoadAnswer> loaded = Load(*host.value(), image, serviceName);
    if (!loaded.ok() || (loaded.value().flags & proto::kDriverWantsRights) != 0)
        return std::nullopt;
    return StartedHost{std::move(host.value()), std::move(loaded.value())};
}

Status Unload(HostProcess& host)
{
    Result<HostReply> reply = host.call(proto::Request{proto::Unload, 0, 0, 0}, nullptr, 0, nullptr, 0, kStopBound);
    if (!reply.ok())
        return Failure{reply.error()};
    if (reply.value().status != 0)
        return Failure{reply.value().status};
    host.end(kStopBound);
    return {};
}

} // namespace

DriverHost::DriverHost(Key, std::unique_ptr<HostProcess> process, ImageIdentity image, std::string deviceName)
    : m_process(std::move(process)), m_image(image), m_deviceName(std::move(deviceName))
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
    if ((started.answer.flags & proto::kDriverWantsRights) != 0 && OwnedByRootOnly(info)) {
        if (std::optional<StartedHost> elevated = StartElevated(hostPath, image, serviceName)) {
            // The driver in the first host did start, so it holds what only unload releases.
            (void)Unload(*started.process);
            started = std::move(*elevated);
        }
    }
    auto driver =
        std::make_unique<DriverHost>(Key(), std::move(started.process), identity, std::move(started.answer.deviceName));
    driver->m_hold = std::move(hold.value());
    return driver;
}

Status DriverHost::openDevice()
{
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
    Result<HostReply> reply = m_process->call(proto::Request{proto::Control, code, outputSize, 0}, input,
                                              input != nullptr ? inputSize : 0, output, outputSize, kRequestBound);
    if (!reply.ok())
        return Failure{reply.error()};
    if (reply.value().status != 0)
        return Failure{reply.value().status};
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
