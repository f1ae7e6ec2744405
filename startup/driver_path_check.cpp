// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/driver_path_check.h"

#include "platform/binary_type.h"
#include "platform/drive_type.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/lock_holder.h"
#include "platform/split_path.h"
#include "platform/win32_errors.h"
#include "startup/driver_path_check_testing.h"
#include "startup/driver_path_check_worker.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

namespace startup {

namespace {

// The device-path form of a folder on a drive, as in "\\.\C\drivers\".
constexpr std::string_view kDevicePrefix = "\\\\.\\";

class ScopedFile {
public:
    explicit ScopedFile(win32::HANDLE handle) : m_handle(handle) {}
    ~ScopedFile()
    {
        if (isOpen())
            (void)win32::CloseHandle(m_handle);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    bool isOpen() const { return m_handle != win32::INVALID_HANDLE_VALUE && m_handle != nullptr; }

private:
    win32::HANDLE m_handle;
};

} // namespace

win32::UINT GetPathDriveType(const std::string& path)
{
    std::string drive;
    std::string directory;
    win32::_splitpath(path, &drive, &directory, nullptr, nullptr);
    if (!drive.empty())
        return win32::GetDriveTypeA(drive.c_str());

    const win32::UINT type = win32::GetDriveTypeA(directory.c_str());
    if (directory.size() > kDevicePrefix.size() && directory.starts_with(kDevicePrefix)) {
        std::string onDrive = directory.substr(kDevicePrefix.size());
        if (const auto backslash = onDrive.find('\\'); backslash != std::string::npos)
            onDrive[backslash] = ':';
        else
            onDrive += ':';
        return win32::GetDriveTypeA(onDrive.c_str());
    }
    return type;
}

std::optional<win32::UINT> DriveTypeRefusal(win32::UINT driveType)
{
    switch (driveType) {
    case win32::DRIVE_FIXED:
        return std::nullopt;
    case win32::DRIVE_NO_ROOT_DIR:
        return kPathHasNoRoot;
    case win32::DRIVE_REMOVABLE:
        return kDriveIsRemovable;
    case win32::DRIVE_REMOTE:
        return kNetworkDrive;
    case win32::DRIVE_CDROM:
        return kDriveIsCdRom;
    default:
        return kDriveNotValid;
    }
}

std::optional<PathRefusal> StagedDriverFileRefusal(const std::string& path, std::atomic<CheckStage>& stage)
{
    testing::WaitAtCheckGate(path);
    stage = CheckStage::Opening;
    {
        const ScopedFile file(win32::CreateFileA(path.c_str(), win32::GENERIC_READ, 0, nullptr, win32::OPEN_EXISTING,
                                                 win32::FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.isOpen()) {
            PathRefusal refusal(kNoFileOfThisName);
            // Only another Slotweave run's open keeps ours from opening without sharing.
            if (win32::GetLastError() == win32::ERROR_SHARING_VIOLATION) {
                refusal.inUse = true;
                refusal.holder = platform::ShareLockHolder(path.c_str());
            }
            return refusal;
        }
    }
    stage = CheckStage::Classifying;
    if (const auto refusal = DriveTypeRefusal(GetPathDriveType(path)))
        return refusal;
    win32::DWORD type = 0;
    if (!win32::GetBinaryTypeA(path.c_str(), &type) || type != win32::SCS_32BIT_BINARY)
        return kNotAnExecutable;
    return std::nullopt;
}

std::optional<win32::UINT> DriverFileRefusal(const std::string& path)
{
    std::atomic<CheckStage> stage{CheckStage::Opening};
    if (const std::optional<PathRefusal> refusal = StagedDriverFileRefusal(path, stage))
        return refusal->reason;
    return std::nullopt;
}

namespace testing {

namespace {

struct Gate {
    std::string held;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int waiting = 0;
};

std::mutex g_gateMutex;
std::shared_ptr<Gate> g_gate;

} // namespace

void WaitAtCheckGate(const std::string& path)
{
    std::shared_ptr<Gate> gate;
    {
        const std::lock_guard lock(g_gateMutex);
        gate = g_gate;
    }
    if (!gate || !path.starts_with(gate->held))
        return;
    std::unique_lock lock(gate->mutex);
    ++gate->waiting;
    gate->opened.notify_all();
    gate->opened.wait(lock, [&] { return gate->open; });
}

ScopedCheckGate::ScopedCheckGate(std::string held)
{
    auto gate = std::make_shared<Gate>();
    gate->held = std::move(held);
    const std::lock_guard lock(g_gateMutex);
    g_gate = gate;
    m_gate = gate;
}

ScopedCheckGate::~ScopedCheckGate()
{
    open();
    const std::lock_guard lock(g_gateMutex);
    g_gate.reset();
}

void ScopedCheckGate::open()
{
    auto gate = std::static_pointer_cast<Gate>(m_gate);
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
}

int ScopedCheckGate::waiting() const
{
    auto gate = std::static_pointer_cast<Gate>(m_gate);
    const std::lock_guard lock(gate->mutex);
    return gate->waiting;
}

} // namespace testing

} // namespace startup
