// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/cfgsnap/dump_generator.h"

#include <cstdio>
#include <memory>

namespace cfgsnapbench {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool WriteDump(const std::string& path, std::size_t functionCount)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file)
        return false;
    for (std::size_t i = 0; i < functionCount; ++i) {
        const unsigned function = i % 2;
        const unsigned device = (i / 2) % 32;
        const unsigned bus = (i / 64) % 256;
        const unsigned domain = static_cast<unsigned>(i / (64 * 256));
        unsigned char config[256];
        for (unsigned offset = 0; offset < 256; ++offset)
            config[offset] = static_cast<unsigned char>(offset * 7 + i);
        // A plausible header: vendor 0x8086, a device id per function, multi-function devices.
        config[0] = 0x86;
        config[1] = 0x80;
        config[2] = static_cast<unsigned char>(i);
        config[3] = static_cast<unsigned char>(i >> 8);
        config[0x0e] = 0x80;
        std::fprintf(file.get(), "%04x:%02x:%02x.%u Ethernet controller: Device 8086:%04zx\n", domain, bus, device,
                     function, i & 0xffff);
        for (unsigned line = 0; line < 256; line += 16) {
            std::fprintf(file.get(), "%02x:", line);
            for (unsigned offset = line; offset < line + 16; ++offset)
                std::fprintf(file.get(), " %02x", config[offset]);
            std::fputc('\n', file.get());
        }
        std::fputc('\n', file.get());
    }
    return std::fflush(file.get()) == 0;
}

} // namespace cfgsnapbench
