// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A decoded function made by hand, with one of each thing the renderers meet: header registers,
// a capability with fields on its own line, one with registers below it, an extended
// capability, one this library does not decode, a structure cut off by the end of what was read
// and a broken extended list.

#include "decode/decoded.h"

namespace decodetest {

inline decode::Field Flag(const char* name, unsigned bit, bool set)
{
    return decode::Field{name, static_cast<std::uint8_t>(bit), static_cast<std::uint8_t>(bit), set ? 1u : 0u, true, {},
                         ' '};
}

inline decode::Field Valued(const char* name, unsigned low, unsigned high, std::uint64_t raw, const char* meaning,
                            char joiner = ' ')
{
    return decode::Field{name,  static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high), raw, false, meaning,
                         joiner};
}

inline decode::DecodedFunction SampleFunction()
{
    using namespace decode;
    DecodedFunction f;
    f.bytesRead = 0x200;
    f.header.kind = NodeKind::Header;
    f.header.name = "Header";
    f.header.registers.push_back(Register{
        "Control", 0x04, 2, 0x0406, {Flag("I/O", 0, false), Flag("Mem", 1, true), Flag("BusMaster", 2, true)}});
    f.header.registers.push_back(Register{"Latency", 0x0d, 1, 0, {Valued("", 0, 7, 0, "0")}});
    f.header.registers.push_back(Register{"Region 0", 0x10, 4, 0xf7d00004, {}});

    Node msi;
    msi.kind = NodeKind::Capability;
    msi.name = "MSI";
    msi.id = 0x05;
    msi.offset = 0x50;
    msi.registers.push_back(Register{"",
                                     0x52,
                                     2,
                                     0x0081,
                                     {Flag("Enable", 0, true), Valued("Count", 1, 6, 0, "1/1", '='),
                                      Flag("Maskable", 8, false), Flag("64bit", 7, true)}});
    msi.registers.push_back(
        Register{"Address", 0x54, 8, 0xfee00000, {Valued("", 0, 63, 0xfee00000, "00000000fee00000")}});
    f.capabilities.push_back(msi);

    Node express;
    express.kind = NodeKind::Capability;
    express.name = "Express (v2) Endpoint, MSI 00";
    express.id = 0x10;
    express.offset = 0x70;
    express.registers.push_back(Register{"LnkSta",
                                         0x82,
                                         2,
                                         0x1041,
                                         {Valued("Speed", 0, 3, 1, "2.5GT/s"), Valued("Width", 4, 9, 4, "x4"),
                                          Flag("TrErr", 10, false), Flag("DLActive", 13, false)}});
    express.registers.push_back(Register{"LnkSta", 0x82, 2, 0x1041, {Flag("BWMgmt", 14, false)}});
    f.capabilities.push_back(express);

    Node unknown;
    unknown.kind = NodeKind::Capability;
    unknown.name = "#fb";
    unknown.id = 0xfb;
    unknown.offset = 0xc0;
    unknown.known = false;
    unknown.bytes = {0xfb, 0x00, 0x12, 0x34};
    f.capabilities.push_back(unknown);
    f.capabilityEnd = ListEnd::EndOfList;

    Node aer;
    aer.kind = NodeKind::ExtendedCapability;
    aer.name = "Advanced Error Reporting";
    aer.id = 0x0001;
    aer.offset = 0x100;
    aer.version = 2;
    aer.registers.push_back(Register{"UESta", 0x104, 4, 0x10, {Flag("DLP", 4, true), Flag("SDES", 5, false)}});
    f.extended.push_back(aer);

    Node dsn;
    dsn.kind = NodeKind::ExtendedCapability;
    dsn.name = "Device Serial Number";
    dsn.id = 0x0003;
    dsn.offset = 0x1f8;
    dsn.version = 1;
    dsn.cutOff = true;
    f.extended.push_back(dsn);
    f.extendedEnd = ListEnd::Loop;
    return f;
}

} // namespace decodetest
