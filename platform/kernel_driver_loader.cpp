// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/kernel_driver_loader.h"

#include "platform/elf_image.h"
#include "platform/read_only_file.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include <dlfcn.h>

namespace platform {
namespace {

bool IsValidDeviceName(const char* name, std::size_t size)
{
    const void* end = std::memchr(name, '\0', size);
    if (end == nullptr)
        return false;
    return std::strchr(name, '\\') == nullptr && std::strchr(name, '/') == nullptr;
}

std::string AbsoluteImagePath(const std::string& imagePath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(imagePath, error);
    return error ? imagePath : absolute.string();
}

} // namespace

void LoadedDriver::LibraryCloser::operator()(void* library) const
{
    ::dlclose(library);
}

LoadedDriver::LoadedDriver(Key, Library library, std::string serviceName, GuardedBuffer driver)
    : m_library(std::move(library)), m_serviceName(std::move(serviceName)), m_driverBuffer(std::move(driver)),
      m_driver(static_cast<SlotweaveDriver*>(m_driverBuffer.data()))
{
}

LoadedDriver::~LoadedDriver() = default;

Result<std::unique_ptr<LoadedDriver>> LoadedDriver::load(const std::string& imagePath, const std::string& serviceName,
                                                         const InUse& inUse)
{
    if (imagePath.empty())
        return Failure{win32::ERROR_FILE_NOT_FOUND};
    const std::string path = AbsoluteImagePath(imagePath);

    // Inspect before mapping: dlopen of a truncated image maps pages past the end of the file,
    // and touching those kills the process.
    {
        Result<ReadOnlyFile> file = OpenReadOnly(path.c_str());
        if (!file.ok())
            return Failure{file.error()};
        if (const win32::DWORD error = LoadErrorCode(InspectElf(file.value().fd.get())))
            return Failure{error};
    }

    // RTLD_NOW: an image with unresolved symbols fails here instead of in the middle of a call.
    Library library(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library)
        return Failure{win32::ERROR_MOD_NOT_FOUND};
    // dlopen hands out the same mapping again for the same file; two services must not
    // share one image, whose state is its own.
    if (inUse && inUse(library.get()))
        return Failure{win32::ERROR_ALREADY_EXISTS};

    auto entry = reinterpret_cast<SlotweaveDriverEntryRoutine>(::dlsym(library.get(), SLOTWEAVE_DRIVER_ENTRY_SYMBOL));
    if (entry == nullptr)
        return Failure{win32::ERROR_PROC_NOT_FOUND};

    // The structure ends where a guard page begins: an entry point that writes past it faults.
    Result<GuardedBuffer> structure = GuardedBuffer::create(sizeof(SlotweaveDriver));
    if (!structure.ok())
        return Failure{structure.error()};
    static_assert(sizeof(SlotweaveDriver) % alignof(SlotweaveDriver) == 0, "the guarded structure stays aligned");
    auto driver = std::make_unique<LoadedDriver>(Key(), std::move(library), serviceName, std::move(structure.value()));
    driver->m_driver->abiVersion = SLOTWEAVE_DRIVER_ABI_VERSION;
    driver->m_driver->serviceName = driver->m_serviceName.c_str();
    if (const SlotweaveStatus status = entry(driver->m_driver))
        return Failure{status};

    if (!IsValidDeviceName(driver->m_driver->deviceName, sizeof driver->m_driver->deviceName)) {
        // The entry point succeeded, so the driver holds state that only unload releases.
        (void)driver->unload();
        return Failure{win32::ERROR_INVALID_NAME};
    }
    driver->m_deviceName = driver->m_driver->deviceName;
    return driver;
}

void LoadedDriver::openDevice()
{
    m_deviceOpen = true;
    if (m_driver->open != nullptr)
        m_driver->open(m_driver->context);
}

void LoadedDriver::closeDevice()
{
    if (!m_deviceOpen)
        return;
    m_deviceOpen = false;
    if (m_driver->close != nullptr)
        m_driver->close(m_driver->context);
}

Result<LoadedDriver::Transfer> LoadedDriver::control(std::uint32_t code, const void* input, std::uint32_t inputSize,
                                                     void* output, std::uint32_t outputSize)
{
    if (m_driver->deviceControl == nullptr)
        return Failure{win32::ERROR_INVALID_FUNCTION};
    // The driver works on buffers of its own, so it can neither read past the caller's input
    // nor write past the caller's output, and a failed request leaves the output untouched.
    // The output ends at a guard page: a driver that writes past it faults there.
    try {
        m_inputBuffer.assign(static_cast<const unsigned char*>(input),
                             static_cast<const unsigned char*>(input) + (input != nullptr ? inputSize : 0));
    } catch (const std::bad_alloc&) {
        return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
    }
    if (m_outputBuffer.size() != outputSize) {
        Result<GuardedBuffer> buffer = GuardedBuffer::create(outputSize);
        if (!buffer.ok())
            return Failure{buffer.error()};
        m_outputBuffer = std::move(buffer.value());
    } else {
        m_outputBuffer.clear();
    }
    std::uint32_t reported = 0;
    const SlotweaveStatus status =
        m_driver->deviceControl(m_driver->context, code, m_inputBuffer.empty() ? nullptr : m_inputBuffer.data(),
                                inputSize, m_outputBuffer.data(), outputSize, &reported);
    if (status != 0)
        return Failure{status};
    const std::uint32_t returned = std::min(reported, outputSize);
    const std::uint32_t copied = (m_driver->flags & SLOTWEAVE_DRIVER_DIRECT_OUTPUT) != 0 ? outputSize : returned;
    if (copied != 0)
        std::memcpy(output, m_outputBuffer.data(), copied);
    return Transfer{copied, returned};
}

Status LoadedDriver::unload()
{
    if (m_deviceOpen)
        return Failure{win32::ERROR_SERVICE_CANNOT_ACCEPT_CTRL};
    if (m_driver->unload != nullptr) {
        if (const SlotweaveStatus status = m_driver->unload(m_driver->context))
            return Failure{status};
    }
    return {};
}

} // namespace platform
