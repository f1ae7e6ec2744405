// Writes the benchmark's saved bus to a file, so that other readers can be timed on it:
//   cfgsnap_make_dump <path> [function count, default 4096]

#include "bench/cfgsnap/dump_generator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <path> [function count]\n", argv[0]);
        return 2;
    }
    const std::size_t count = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 4096;
    if (!cfgsnapbench::WriteDump(argv[1], count)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
