// SPDX-License-Identifier: GPL-2.0-or-later
// The whole decoding of one function on any bytes, as many as the input gives up to the 4096
// of a configuration space: it ends, reads nothing past them (the sanitizers watch), and every
// register it names lies inside them, each structure after the header and none twice.

#include "decode/decode_function.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

void checkRegisters(const decode::Node& node, std::size_t count)
{
    for (const decode::Register& reg : node.registers) {
        if (reg.size == 0 || reg.offset + static_cast<std::size_t>(reg.size) > count)
            std::abort();
        for (const decode::Field& field : reg.fields) {
            if (field.lowBit > field.highBit || field.highBit >= 8u * reg.size)
                std::abort();
        }
    }
    if (node.offset + node.bytes.size() > count)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's length, so that a read past it is caught.
    const std::vector<std::uint8_t> bytes(data, data + std::min(size, decode::kExtendedConfigBytes));
    const decode::DecodedFunction function = decode::DecodeFunction(bytes.data(), bytes.size());
    if (function.bytesRead != bytes.size())
        std::abort();
    checkRegisters(function.header, bytes.size());
    std::set<unsigned> seen;
    for (const decode::Node& node : function.capabilities) {
        if (node.offset < 0x40 || node.offset >= 0x100 || !seen.insert(node.offset).second)
            std::abort();
        checkRegisters(node, bytes.size());
    }
    for (const decode::Node& node : function.extended) {
        if (node.offset < 0x100 || node.offset % 4 != 0 || !seen.insert(node.offset).second)
            std::abort();
        checkRegisters(node, bytes.size());
    }
    return 0;
}
