// SPDX-License-Identifier: GPL-2.0-or-later
// The browser as whole processes, timed from outside on a real X display (run it under
// xvfb-run): for saved buses of different sizes, the program is started as a user starts it,
// and three figures are taken per run:
//   open_ms   from the exec to the sheet's window shown and the program idle again (the last
//             moment it ran before a quiet spell),
//   close_ms  from the sheet's close box to the program idle again,
//   peak_kib  the process's peak resident set once the sheet is up.
// "Idle" is read from the kernel's accounting of the program's threads, not from inside it:
// a spell of kQuietMs in which no 5 ms stretch held more than 1 ms of its CPU time (a blinking
// cursor does not count as work). Medians of the runs are printed, one line per size, and the
// growth of the peak per function between the first two sizes.
// Usage: exec_to_sheet [-n RUNS] [BIN-FOLDER] [FUNCTIONS]...   (default 5 runs; the folder of
// this program; 1024 16384 65536)

#include "bench/cfgsnap/dump_generator.h"
#include "platform/registry.h"
#include "registry/registry_access.h"

#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kPoll = std::chrono::milliseconds(1);
constexpr auto kBusyWindow = std::chrono::milliseconds(5);
constexpr std::uint64_t kBusyNanoseconds = 1'000'000;
constexpr auto kQuiet = std::chrono::milliseconds(300);
constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr int kWindowCheckEvery = 5; // polls

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time of every thread of `pid` so far, in nanoseconds.
std::optional<std::uint64_t> runTime(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(tasks.c_str()), closedir);
    if (!dir)
        return std::nullopt;
    std::uint64_t total = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        std::uint64_t ran = 0;
        if (stat >> ran)
            total += ran;
    }
    return total;
}

long peakKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The display the program shows its windows on.
class Display {
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    [[nodiscard]] bool usable() const { return xcb_connection_has_error(m_connection) == 0; }

    // A shown top-level window whose title holds `part`, or 0.
    xcb_window_t shownWindowTitled(const std::string& part)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        return find(screen->root, part, 0);
    }

    // As a click on the window's close box: the window manager's request to close it.
    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::string title(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    bool shown(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Top-level windows sit under the root, or one or two levels down under a window manager's
    // frames.
    xcb_window_t find(xcb_window_t parent, const std::string& part, int depth)
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr), &std::free);
        if (!tree)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            if (shown(children[i]) && title(children[i]).find(part) != std::string::npos)
                return children[i];
            if (depth < 2) {
                if (const xcb_window_t found = find(children[i], part, depth + 1))
                    return found;
            }
        }
        return 0;
    }

    xcb_connection_t* m_connection;
};

// Follows the program's CPU time and tells when it went quiet.
class IdleWatch {
public:
    explicit IdleWatch(pid_t pid) : m_pid(pid) {}

    // Samples once; false when the process is gone.
    bool sample(Clock::time_point now)
    {
        const std::optional<std::uint64_t> ran = runTime(m_pid);
        if (!ran)
            return false;
        m_samples.push_back({now, *ran});
        while (m_samples.size() > 1 && now - m_samples.front().at > kBusyWindow)
            m_samples.pop_front();
        if (m_samples.back().ran - m_samples.front().ran > kBusyNanoseconds)
            m_lastBusy = now;
        return true;
    }
    void restart(Clock::time_point now)
    {
        m_lastBusy = now;
        m_samples.clear();
    }
    [[nodiscard]] Clock::time_point lastBusy() const { return m_lastBusy; }
    [[nodiscard]] bool quietSince(Clock::time_point now) const { return now - m_lastBusy >= kQuiet; }

private:
    struct Sample {
        Clock::time_point at;
        std::uint64_t ran;
    };
    pid_t m_pid;
    std::deque<Sample> m_samples;
    Clock::time_point m_lastBusy;
};

struct Run {
    double openMs = 0;
    double closeMs = 0;
    long peakKiB = 0;
};

void stop(pid_t pid)
{
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::optional<Run> runOnce(Display& display, const fs::path& program, const std::string& title)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        setpgid(0, 0);
        // What the program prints is not what is measured.
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid);
    IdleWatch watch(pid);
    watch.restart(start);
    Run run;
    xcb_window_t sheet = 0;
    int polls = 0;
    // Up to the sheet shown and the program quiet.
    for (;;) {
        std::this_thread::sleep_for(kPoll);
        const Clock::time_point now = Clock::now();
        if (!watch.sample(now) || now - start > kGiveUp) {
            stop(pid);
            return std::nullopt;
        }
        if (sheet == 0 && ++polls % kWindowCheckEvery == 0)
            sheet = display.shownWindowTitled(title);
        if (sheet != 0 && watch.quietSince(now))
            break;
    }
    run.openMs = milliseconds(watch.lastBusy() - start);
    run.peakKiB = peakKiB(pid);
    // Closing the sheet, up to the program quiet again.
    const Clock::time_point closing = Clock::now();
    display.askToClose(sheet);
    watch.restart(closing);
    for (;;) {
        std::this_thread::sleep_for(kPoll);
        const Clock::time_point now = Clock::now();
        if (!watch.sample(now) || now - closing > kGiveUp) {
            stop(pid);
            return std::nullopt;
        }
        if (watch.quietSince(now) && display.shownWindowTitled(title) == 0)
            break;
    }
    run.closeMs = milliseconds(watch.lastBusy() - closing);
    stop(pid);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-n") == 0) {
        runs = std::max(1, std::atoi(argv[arg + 1]));
        arg += 2;
    }
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    if (arg < argc && fs::is_directory(argv[arg]))
        bin = argv[arg++];
    std::vector<std::size_t> sizes;
    for (; arg < argc; ++arg)
        sizes.push_back(static_cast<std::size_t>(std::strtoul(argv[arg], nullptr, 10)));
    if (sizes.empty())
        sizes = {1024, 16384, 65536};

    Display display;
    if (!display.usable()) {
        std::fprintf(stderr, "exec_to_sheet: no X display (run it under xvfb-run)\n");
        return 1;
    }
    const fs::path work = fs::temp_directory_path() / ("exec_to_sheet." + std::to_string(getpid()));
    fs::create_directories(work);
    std::vector<std::pair<std::size_t, long>> peaks;
    for (const std::size_t functions : sizes) {
        // A file name of its own per size, which the sheet's caption shows.
        const std::string name = "bus-" + std::to_string(functions) + ".txt";
        const fs::path dump = work / name;
        const fs::path config = work / ("config-" + std::to_string(functions));
        const fs::path driver = work / "CFGSNAP.sys";
        std::error_code error;
        fs::copy_file(bin / "CFGSNAP.sys", driver, fs::copy_options::overwrite_existing, error);
        if (error || !cfgsnapbench::WriteDump(dump.string(), functions)) {
            std::fprintf(stderr, "exec_to_sheet: cannot prepare the saved bus in %s\n", work.c_str());
            return 1;
        }
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("CFGSNAP_DUMP", dump.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (!registry::SetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", driver.string())) {
            std::fprintf(stderr, "exec_to_sheet: cannot store the driver path\n");
            return 1;
        }
        std::vector<double> open;
        std::vector<double> close;
        std::vector<double> peak;
        for (int i = 0; i < runs + 1; ++i) {
            const std::optional<Run> run = runOnce(display, bin / "slotweave", name);
            if (!run) {
                std::fprintf(stderr, "exec_to_sheet: the sheet of %zu functions did not open and close\n", functions);
                return 1;
            }
            // The first run warms the caches and is not counted.
            if (i == 0)
                continue;
            open.push_back(run->openMs);
            close.push_back(run->closeMs);
            peak.push_back(static_cast<double>(run->peakKiB));
        }
        std::printf("%6zu functions: open_ms %.0f (%.0f-%.0f)  close_ms %.0f (%.0f-%.0f)  peak_kib %.0f\n", functions,
                    median(open), *std::min_element(open.begin(), open.end()),
                    *std::max_element(open.begin(), open.end()), median(close),
                    *std::min_element(close.begin(), close.end()), *std::max_element(close.begin(), close.end()),
                    median(peak));
        std::fflush(stdout);
        peaks.emplace_back(functions, static_cast<long>(median(peak)));
    }
    if (peaks.size() >= 2 && peaks.back().first > peaks.front().first)
        std::printf("peak growth per function from %zu to %zu: %.0f bytes\n", peaks.front().first, peaks.back().first,
                    static_cast<double>(peaks.back().second - peaks.front().second) * 1024 /
                        static_cast<double>(peaks.back().first - peaks.front().first));
    fs::remove_all(work);
    return 0;
}
