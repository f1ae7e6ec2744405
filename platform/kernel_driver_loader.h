// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A kernel-driver image loaded from its file: the shared object mapped with dlopen, its entry
// point run, and the device and routines it registered. The driver host does this, in a process
// of its own (driverhost/), so that whatever the driver does cannot reach the program.

#include "platform/guarded_buffer.h"
#include "platform/kernel_driver_abi.h"
#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class LoadedDriver {
public:
    // Told the library handle of a freshly mapped image; true when a running driver already
    // uses that image, which then may not start a second time.
    using InUse = std::function<bool(const void* library)>;

    // A relative image path is taken relative to the current folder (dlopen alone would
    // search the library path for a bare name). The file is inspected before it is mapped:
    // a missing file gives the code of the failed open, anything but an ELF shared object
    // of this machine ERROR_BAD_EXE_FORMAT or ERROR_EXE_MACHINE_TYPE_MISMATCH, an image that
    // dlopen refuses (a missing dependency, say) ERROR_MOD_NOT_FOUND, one without the entry
    // point ERROR_PROC_NOT_FOUND, an image already in use ERROR_ALREADY_EXISTS, an invalid
    // device name ERROR_INVALID_NAME, and a refusing entry point its own code.
    static Result<std::unique_ptr<LoadedDriver>> load(const std::string& imagePath, const std::string& serviceName,
                                                      const InUse& inUse);

    // Only load() can make the key, so only load() constructs.
    class Key {
        friend class LoadedDriver;
        Key() = default;
    };
    struct LibraryCloser {
        void operator()(void* library) const;
    };
    using Library = std::unique_ptr<void, LibraryCloser>;
    LoadedDriver(Key, Library library, std::string serviceName, GuardedBuffer driver);

    // Unmaps the image. The unload routine must have run before (see unload()).
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    const void* library() const { return m_library.get(); }
    const std::string& deviceName() const { return m_deviceName; }
    bool hasDevice() const { return !m_deviceName.empty(); }
    bool deviceOpen() const { return m_deviceOpen; }
    bool wantsRights() const { return (m_driver->flags & SLOTWEAVE_DRIVER_WANTS_RIGHTS) != 0; }
    bool directOutput() const { return (m_driver->flags & SLOTWEAVE_DRIVER_DIRECT_OUTPUT) != 0; }
    // The requests that walk the driver's list, or 0 when it has none (see kernel_driver_abi.h).
    std::uint32_t listFirstCode() const { return m_driver->listFirstCode; }
    std::uint32_t listNextCode() const { return m_driver->listNextCode; }

    void openDevice();
    void closeDevice();

    struct Transfer {
        std::uint32_t copied;   // bytes of `output` written
        std::uint32_t returned; // the count the driver reported, at most outputSize
    };
    // Runs one request; buffered unless the driver writes its output in place.
    Result<Transfer> control(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                             std::uint32_t outputSize);

    // Asks the driver to let go of everything it holds. Refused while the device is open
    // (ERROR_SERVICE_CANNOT_ACCEPT_CTRL) or when the driver's unload routine refuses.
    Status unload();

private:
    Library m_library;
    std::string m_serviceName;    // the entry point was given a pointer into it
    GuardedBuffer m_driverBuffer; // holds m_driver, so that an entry point that overruns it faults
    SlotweaveDriver* m_driver = nullptr;
    std::string m_deviceName;
    bool m_deviceOpen = false;
    std::vector<unsigned char> m_inputBuffer;
    GuardedBuffer m_outputBuffer; // kept between requests of the same size
};

} // namespace platform
