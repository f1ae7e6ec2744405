// SPDX-License-Identifier: GPL-2.0-or-later
#include "driverhost/host_session.h"

#include "driverhost/image_copy.h"
#include "driverhost/installed_image.h"
#include "platform/driver_host_protocol.h"
#include "platform/host_channel.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

namespace driverhost {

namespace proto = platform::hostproto;

HostSession::HostSession(int socket, bool elevated) : m_socket(socket), m_elevated(elevated) {}

int HostSession::run(const std::function<void()>& afterHello)
{
    reply(proto::Hello, 0, m_elevated ? proto::kHostElevated : 0);
    if (afterHello)
        afterHello();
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
    const bool listRequest = inputSize == 0 && m_driver->listNextCode() != 0 &&
                             (code == m_driver->listFirstCode() || code == m_driver->listNextCode());
    if (listRequest) {
        listControl(code, outputSize);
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

void HostSession::listControl(std::uint32_t code, std::uint32_t outputSize)
{
    // As many entries as one packet holds, so that a batch costs one wake-up on each side;
    // at least the one asked for.
    const std::size_t entrySize = sizeof(proto::ListAnswer) + outputSize;
    const std::size_t room = proto::kMaxListAnswersSize - sizeof(proto::ListAnswers);
    const std::size_t entries = std::clamp<std::size_t>(room / entrySize, 1, kListBatchEntries);
    const proto::ListAnswers batch{m_driver->listNextCode(), outputSize, m_driver->directOutput() ? 1u : 0u};
    m_batch.clear();
    try {
        m_batch.reserve(sizeof batch + entries * entrySize);
        const auto* start = reinterpret_cast<const unsigned char*>(&batch);
        m_batch.insert(m_batch.end(), start, start + sizeof batch);
    } catch (const std::bad_alloc&) {
        reply(proto::Control, win32::ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    for (std::size_t i = 0; i < entries; ++i, code = m_driver->listNextCode()) {
        platform::Result<platform::LoadedDriver::Transfer> done =
            m_driver->control(code, nullptr, 0, m_output.data(), outputSize);
        proto::ListAnswer answer{done.ok() ? 0u : done.error(), done.ok() ? done.value().copied : 0u,
                                 done.ok() ? done.value().returned : 0u};
        const auto* header = reinterpret_cast<const unsigned char*>(&answer);
        m_batch.insert(m_batch.end(), header, header + sizeof answer);
        m_batch.insert(m_batch.end(), m_output.begin(), m_output.begin() + answer.copied);
        if (!done.ok())
            break; // the end of the list: nothing is asked past it
    }
    reply(proto::Control, 0, proto::kListAnswers, m_batch.data(), m_batch.size(), 0);
}

} // namespace driverhost
