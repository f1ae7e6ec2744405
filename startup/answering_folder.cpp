// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/answering_folder.h"

#include "platform/wait_pump.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace startup {
namespace {

struct Answer {
    std::mutex mutex;
    std::condition_variable came;
    bool answered = false;
};

} // namespace

std::string PathInAnsweringFolder(const std::string& path, const std::string& fallbackFolder,
                                  std::chrono::milliseconds bound)
{
    return PathInAnsweringFolder(path, fallbackFolder, bound, [](const std::string& folder) {
        struct stat info {};
        (void)::stat(folder.c_str(), &info);
    });
}

std::string PathInAnsweringFolder(const std::string& path, const std::string& fallbackFolder,
                                  std::chrono::milliseconds bound, std::function<void(const std::string&)> look)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    // Shared with the thread, which may outlive this call by as long as the file system hangs.
    auto answer = std::make_shared<Answer>();
    std::thread([answer, folder, look = std::move(look)] {
        look(folder);
        std::lock_guard lock(answer->mutex);
        answer->answered = true;
        answer->came.notify_all();
    }).detach();

    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(answer->mutex);
    while (!answer->answered && std::chrono::steady_clock::now() < deadline) {
        answer->came.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + platform::kPumpInterval));
        lock.unlock();
        platform::PumpIfDue();
        lock.lock();
    }
    if (answer->answered)
        return path;
    return fallbackFolder + "/" + name;
}

} // namespace startup
