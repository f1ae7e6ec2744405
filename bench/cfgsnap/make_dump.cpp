// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the benchmark's saved bus to a file, so that other readers can be timed on it:
//   cfgsnap_make_dump <path> [function count, default 4096]

#include "bench/cfgsnap/dump_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void usage(std::FILE* to, const char* program)
{
    std::fprintf(to,
                 "Usage: %s <path> [function count]\n"
                 "Writes a saved bus of <function count> functions (default 4096) in the format of\n"
                 "lspci -xxxx to <path>, for timing readers of saved buses.\n"
                 "\n"
                 "  -h, --help  print this help and exit\n",
                 program);
}

// A count of functions: digits only, at least one function.
bool parseCount(const char* text, std::size_t& count)
{
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0)
        return false;
    count = static_cast<std::size_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* program = argc > 0 ? argv[0] : "cfgsnap_make_dump";
    const char* path = nullptr;
    const char* countText = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            usage(stdout, program);
            return 0;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // No options beyond --help: a name that begins with a dash is a mistyped option, not
        // a file to write.
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            std::fprintf(stderr, "%s: unknown option '%s'\n", program, argv[i]);
            usage(stderr, program);
            return 2;
        }
        if (path == nullptr) {
            path = argv[i];
        } else if (countText == nullptr) {
            countText = argv[i];
        } else {
            std::fprintf(stderr, "%s: too many arguments\n", program);
            usage(stderr, program);
            return 2;
        }
    }
    if (path == nullptr) {
        usage(stderr, program);
        return 2;
    }
    std::size_t count = 4096;
    if (countText != nullptr && !parseCount(countText, count)) {
        std::fprintf(stderr, "%s: not a function count: '%s'\n", program, countText);
        return 2;
    }
    if (!cfgsnapbench::WriteDump(path, count)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, path);
        return 1;
    }
    return 0;
}
