// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A running kernel driver, as the service manager holds it: its image loaded by a driver host
// process (driverhost/), reached over that host's socket. Whatever the driver does there, each
// call here returns, within a bound, with a result or a Win32 code:
//
//   ERROR_PROCESS_ABORTED (1067)          the host ended (a crash, an exit) during the call, or
//                                         had been ended after an earlier fault
//   ERROR_SERVICE_REQUEST_TIMEOUT (1053)  the start was not answered within kStartBound
//   ERROR_TIMEOUT (1460)                  a later request was not answered within its bound
//   ERROR_INVALID_DATA (13)               a reply out of shape
//   ERROR_INSUFFICIENT_BUFFER (122)       a reply larger than the caller's buffer
//
// After any of these the host is ended and reaped; it is never left behind.

#include "platform/host_process.h"
#include "platform/list_ahead.h"
#include "platform/result.h"
#include "platform/share_lock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

namespace platform {

// A start (the host's Hello, and the load with the driver's entry point) must be answered
// within this; a blocking constructor meets it.
inline constexpr std::chrono::milliseconds kStartBound{10000};
// The user may be typing a password for the elevation command meanwhile.
inline constexpr std::chrono::milliseconds kElevationBound{120000};
// A device request: the first scan request reads the whole bus.
inline constexpr std::chrono::milliseconds kRequestBound{30000};

// What became of a driver's wish for rights it lacks.
enum class Elevation {
    NotAsked,     // the driver has what it needs
    Elevated,     // it runs in a host with administrator rights
    NotInstalled, // its image is not the installed one, so it runs with the user's rights
    Refused,      // the elevation command is missing, refused, cancelled or brought no rights
};

struct ElevationOutcome {
    Elevation kind = Elevation::NotAsked;
    // The first line the elevation command wrote to its standard error, when it failed (pkexec
    // without polkit running, say); kept for the report instead of the terminal.
    std::string commandMessage;
};

struct ImageIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const ImageIdentity&) const = default;
};

class DriverHost {
public:
    // Told the identity of the image file about to be started; true when a running service
    // already runs that file, which then may not start a second time (ERROR_ALREADY_EXISTS).
    using InUse = std::function<bool(const ImageIdentity&)>;

    // Opens and holds the image as this process's user (the codes of FileHold::Take), starts a
    // host and
    // has it load a private copy of the image and run its entry point (the loader's codes, see
    // kernel_driver_loader.h, or a host fault above). When the driver asks for rights it lacks
    // and the image belongs to root and no one else may write it, the driver is started again in
    // a host run through ElevationCommand(): only when the image is the installed one (the same
    // file), and then that host opens the installed image itself. Otherwise, or when elevation
    // cannot be had (no such command, refused, cancelled, or it brings no rights), the first
    // host stays; elevation() says which.
    static Result<std::unique_ptr<DriverHost>> start(const std::string& imagePath, const std::string& serviceName,
                                                     const InUse& inUse);

    class Key {
        friend class DriverHost;
        Key() = default;
    };
    DriverHost(Key, std::unique_ptr<HostProcess> process, ImageIdentity image, std::string deviceName,
               ElevationOutcome elevation);
    ~DriverHost();
    DriverHost(const DriverHost&) = delete;
    DriverHost& operator=(const DriverHost&) = delete;

    const ImageIdentity& image() const { return m_image; }
    const std::string& deviceName() const { return m_deviceName; }
    bool hasDevice() const { return !m_deviceName.empty(); }
    bool deviceOpen() const { return m_deviceOpen; }
    // The host runs with more rights than this process.
    bool elevated() const { return m_process->elevated(); }
    // The host has ended, by itself or after a fault; nothing of the driver is left to unload.
    bool ended() const { return m_process->broken(); }
    pid_t hostPid() const { return m_process->pid(); }
    const ElevationOutcome& elevation() const { return m_elevation; }

    Status openDevice();
    // The handle goes in any case; the result says whether the host took the close.
    Status closeDevice();
    // One request; the value is the byte count the driver reported. Only the bytes the driver
    // wrote reach `output`: those it reported, or all of it for a driver of direct output.
    Result<std::uint32_t> control(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                                  std::uint32_t outputSize);
    // The driver's unload routine, then the host's end. Refused while the device is open
    // (ERROR_SERVICE_CANNOT_ACCEPT_CTRL) or by the routine. A host that has already ended has
    // nothing left to unload: that stop succeeds.
    Status unload();

private:
    std::unique_ptr<HostProcess> m_process;
    std::optional<FileHold> m_hold; // the image file, held while the service runs
    ImageIdentity m_image;
    std::string m_deviceName;
    ElevationOutcome m_elevation;
    bool m_deviceOpen = false;
    ListAhead m_listAhead;
    std::vector<unsigned char> m_reply;
};

} // namespace platform
