// SPDX-License-Identifier: GPL-2.0-or-later
#include "driverhost/host_session.h"

#include "driverhost/image_copy.h"
#include "driverhost/installed_image.h"
#include "platform/driver_host_protocol.h"
#include "platform/host_channel.h"
#include "platform/win32_errors.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

namespace driverhost {

namespace proto = platform::hostproto;

HostSession::HostSession(int socket, bool elevated) : m_socket(socket), m_elevated(elevated) {}

int HostSession::run()
{
    reply(proto::Hello, 0, m_elevated ? proto::kHostElevated : 0);
    for (;;) {
        platform::Result<platform::ChannelMessage> message = platform::ReceiveChannelMessage(
            m_socket, m_incoming, sizeof(proto::Request) + proto::kMaxPayload, std::nullopt);
        if (!message.ok()) {
            // The program hung up, or sent what no program of ours sends. The driver gets no
            // say in that: the host ends at once, without running any more of the driver's code.
            std::_Exit(message.error() == win32::ERROR_PROCESS_ABORTED ? 0 : 1);
        }
        if (!answer(m_incoming.data(), message.value().size, std::move(message.value().descriptor)))
            return 0;
    }
}

bool HostSession::answer(const unsigned char* message, std::size_t size, platform::UniqueFd descriptor)
{
    proto::Request request{};
    if (size < sizeof request)
        return false;
    std::memcpy(&request, message, sizeof request);
    const unsigned char* payload = message + sizeof request;
    const std::size_t payloadSize = size - sizeof request;

    if (request.operation == proto::Load) {
        load(payload, payloadSize, std::move(descriptor));
        return true;
    }
    if (request.operation == proto::LoadInstalled) {
        loadInstalled(payload, payloadSize);
        return true;
    }
    if (!m_driver) {
        reply(request.operation, win32::ERROR_SERVICE_NOT_ACTIVE);
        return true;
    }
    switch (request.operation) {
    case proto::Open:
        m_driver->openDevice();
        reply(request.operation, 0);
        return true;
    case proto::Close:
        m_driver->closeDevice();
        reply(request.operation, 0);
        return true;
    case proto::Control:
        control(request.code, request.outputSize, payload, payloadSize);
        return true;
    case proto::Unload: {
        const platform::Status unloaded = m_driver->unload();
        reply(request.operation, unloaded.error());
        if (!unloaded.ok())
            return true;
        m_driver.reset();
        return false;
    }
    default:
        reply(request.operation, win32::ERROR_INVALID_FUNCTION);
        return true;
    }
}

void HostSession::reply(std::uint32_t operation, std::uint32_t status, std::uint32_t flags, const void* payload,
                        std::size_t payloadSize, std::uint32_t count)
{
    const proto::Reply header{operation, status, flags, count};
    // A program that has gone is noticed by the next receive.
    (void)platform::SendChannelMessage(m_socket, &header, sizeof header, payload, payloadSize);
}

void HostSession::load(const unsigned char* payload, std::size_t size, platform::UniqueFd image)
{
    // A file the caller opened proves nothing about who wrote it: with more rights than the
    // caller, the host loads the installed image alone, which it opens itself.
    if (m_driver || !image.valid() || m_elevated) {
        reply(proto::Load, m_elevated ? win32::ERROR_ACCESS_DENIED : win32::ERROR_INVALID_PARAMETER);
        return;
    }
    loadCopy(proto::Load, std::string(reinterpret_cast<const char*>(payload), size), image.get());
}

void HostSession::loadInstalled(const unsigned char* payload, std::size_t size)
{
    proto::InstalledImage expected{};
    if (m_driver || size < sizeof expected) {
        reply(proto::LoadInstalled, win32::ERROR_INVALID_PARAMETER);
        return;
    }
    std::memcpy(&expected, payload, sizeof expected);
    platform::Result<platform::UniqueFd> image = OpenRootOwnedFile(InstalledImagePath());
    if (!image.ok()) {
        reply(proto::LoadInstalled, image.error());
        return;
    }
    // The program holds the file it means; another one at the installed path is not it.
    struct stat info {};
    if (::fstat(image.value().get(), &info) != 0 || info.st_dev != expected.device || info.st_ino != expected.inode) {
        reply(proto::LoadInstalled, win32::ERROR_ACCESS_DENIED);
        return;
    }
    loadCopy(proto::LoadInstalled,
             std::string(reinterpret_cast<const char*>(payload) + sizeof expected, size - sizeof expected),
             image.value().get());
}

void HostSession::loadCopy(std::uint32_t operation, const std::string& serviceName, int image)
{
    platform::Result<platform::UniqueFd> copy = CopyImage(image);
    if (!copy.ok()) {
        reply(operation, copy.error());
        return;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(copy.value().get());
    platform::Result<std::unique_ptr<platform::LoadedDriver>> loaded =
        platform::LoadedDriver::load(path, serviceName, {});
    if (!loaded.ok()) {
        reply(operation, loaded.error());
        return;
    }
    m_driver = std::move(loaded.value());
    m_image = std::move(copy.value());
    const std::string& device = m_driver->deviceName();
    reply(operation, 0, m_driver->wantsRights() ? proto::kDriverWantsRights : 0, device.data(), device.size());
}

void HostSession::control(std::uint32_t code, std::uint32_t outputSize, const unsigned char* input,
                          std::size_t inputSize)
{
    if (outputSize > proto::kMaxPayload) {
        reply(proto::Control, win32::ERROR_INVALID_PARAMETER);
        return;
    }
    try {
        if (m_output.size() < outputSize)
            m_output.resize(outputSize);
    } catch (const std::bad_alloc&) {
        reply(proto::Control, win32::ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    platform::Result<platform::LoadedDriver::Transfer> done = m_driver->control(
        code, inputSize != 0 ? input : nullptr, static_cast<std::uint32_t>(inputSize), m_output.data(), outputSize);
    if (!done.ok()) {
        reply(proto::Control, done.error());
        return;
    }
    reply(proto::Control, 0, 0, m_output.data(), done.value().copied, done.value().returned);
}

} // namespace driverhost
