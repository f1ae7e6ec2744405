// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Two buses, A and B, compared: the functions only one of them has, and for each function both
// have every register that differs, named by its structure and register, with each changed
// field and both of its values. Functions are paired by address; one whose address changed is
// paired by its vendor, device and subsystem IDs when no other unpaired function shares them.
// Bytes that either side did not read are never a change. The work is linear in the size of
// the buses: functions are found by address through a hash, a function's bytes are decoded only
// when they differ, and then only the registers that hold a byte that differs are made.

#include "decode/render_function.h"

#include <cstdint>
#include <string>
#include <vector>

namespace compare {

struct BusFunction {
    decode::FunctionAddress address;
    std::vector<std::uint8_t> bytes; // as many as were read, from offset 0
};

// One change of a function, as a line of the text names it: "Express LnkSta Width x16 -> x8".
struct Change {
    std::string structure; // "Express", "Advanced Error Reporting"; empty for the header
    std::uint16_t offset = 0;
    std::string registerName; // "LnkSta"; empty for a structure's own line or raw bytes
    std::string field;        // "Width"; empty for the register's whole value
    std::string before;       // "x16", "BusMaster+", or bytes in hexadecimal
    std::string after;
};

struct FunctionChanges {
    std::size_t a = 0; // indices into the buses
    std::size_t b = 0;
    bool moved = false; // paired by IDs, at another address
    std::vector<Change> changes;
};

// The IDs that several unpaired functions share, so that none of them could be paired.
struct UnpairedGroup {
    std::uint16_t vendor = 0;
    std::uint16_t device = 0;
    std::uint16_t subsystemVendor = 0;
    std::uint16_t subsystem = 0;
    std::size_t inA = 0;
    std::size_t inB = 0;
};

struct Comparison {
    std::vector<std::size_t> onlyInA; // indices into A, in A's order
    std::vector<std::size_t> onlyInB;
    // Every pair that moved or changed, in A's order; pairs that are equal are left out.
    std::vector<FunctionChanges> functions;
    std::vector<UnpairedGroup> unpaired;
    bool withDomain = false; // some function of either bus lies outside domain 0

    [[nodiscard]] bool equal() const { return onlyInA.empty() && onlyInB.empty() && functions.empty(); }
};

[[nodiscard]] Comparison CompareBuses(const std::vector<BusFunction>& a, const std::vector<BusFunction>& b);

// The changes between one function's bytes on either side, over the bytes both read.
[[nodiscard]] std::vector<Change> CompareFunction(const std::vector<std::uint8_t>& a,
                                                  const std::vector<std::uint8_t>& b);

} // namespace compare
