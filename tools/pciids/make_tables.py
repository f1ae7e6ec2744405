#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Builds the vendor and device rows compiled into Slotweave (pciids/vendor_rows.cpp and
pciids/device_rows.cpp) from two editions of Jim Boemler's public PCI list.

    tools/pciids/make_tables.py --sources DIR [--out DIR]

DIR holds the four tab-separated files named in INPUTS (vendor id, full name, source tag,
short name / vendor id, device id, description, source tag, chip name; texts byte for byte).
Their SHA-256 sums are checked, so the output only ever comes from those exact files.

The tables follow the list as it stood in 1998, between the two editions. The 1999 edition is
the starting point; the rules below say which rows and texts come from elsewhere, and the
checks at the end refuse to write tables that break any of the properties the program relies
on. README.md beside this script tells the whole story.
"""

import argparse
import collections
import hashlib
import pathlib
import re
import sys

INPUTS = {
    "vendors96": ("list-1996-12-20.vendors.tsv", "73e16e5e49246f8b22ff3ff3512a76a7880a029f1acee1f74229c9f091c4db29"),
    "devices96": ("list-1996-12-20.devices.tsv", "60156fc5206b2ca4fa899ed9f500b874d8ea5dafe0ee1ed7bddd4b99d0fbdcd2"),
    "vendors99": ("list-1999-08-20.vendors.tsv", "a3d81c0bfa8097cfb5a62cb417d939816ca9a676bb5de5595061d92f9ed9b067"),
    "devices99": ("list-1999-08-20.devices.tsv", "0cc50937a571998f1c31caf84145bbdfde998f4f4bda67ff6998be8c7fd56cb3"),
}

SHORT_LIMIT = 19  # short names and chip names
LONG_LIMIT = 39  # full names and descriptions
VENDOR_ROWS = 779
DEVICE_ROWS = 654

# ---------------------------------------------------------------------------------------------
# Vendor rows
# ---------------------------------------------------------------------------------------------

# Rows the 1999 edition lacks. `where` is ("before", id) or ("after", id) for a second row of an
# id that already has one (the first row of an id is the one lookups return), None for a new id.
VENDORS_ADDED = [
    ((0x1048, b"ELSA", b"ELSA AG"), ("before", 0x1048)),
    ((0x11AF, b"Avid", b"Avid Technology Inc."), ("after", 0x11FF)),
    ((0x12CA, b"ICE", b"Integrated Computing Engines, Inc."), ("after", 0x12CA)),
    ((0x4594, b"", b"Cogetec Informatique Inc."), None),
    ((0x8008, b"", b"QUANCOM Informationssysteme GmbH"), ("before", 0x8008)),
    # Neither edition has it: pci.ids (2023.04.10) "12e5  Apex Semiconductor Inc", the lowest
    # id above 0x12CA missing from the 1999 edition; the table needs one more vendor there.
    ((0x12E5, b"Apex", b"Apex Semiconductor Inc"), None),
]

# The rows after 0x8008 are one too many. Adaptec's second id goes: it is 1999 only, and its
# only device row there has no name, so the device table leaves it out as well.
VENDORS_DROPPED = {0x9005}

# ---------------------------------------------------------------------------------------------
# Device rows
# ---------------------------------------------------------------------------------------------

E = b""

# Pairs whose rows are fixed, in table order, each with the position of its first row where
# that is fixed too. They replace whatever the editions hold for the pair.
DEVICES_FIXED = {
    (0x0E11, 0x0001): (0, [(b"EISA Bridge", E)]),
    (0x0E11, 0x0002): (1, [(b"ISA Bridge", E)]),
    (0x0E11, 0x1000): (2, [(E, b"Triflex/PCI CPU Bridge")]),
    (0x1000, 0x000C): (22, [(b"SYM53C895", b"Ultra2 SCSI"), (b"53C895", E)]),
    (0x1023, 0x9440): (110, [(b"tgui9440-3", E), (b"9440", E)]),
    (0x1023, 0x9660): (113, [(b"9385", b"Cyber 9385 Portable PC Video Controller"), (b"9660", E)]),
    (0x1023, 0x9750): (116, [(E, E), (b"9750", b"AGP-Chipset")]),
    (0x1025, 0x5215): (129, [(E, E), (b"?", b"EIDE Ctrlr")]),
    (0x1039, 0x0008): (161, [(b"85C503/5513", b"ISA Bridge"), (b"85C503/5513/SiS5595", E)]),
    (0x103C, 0x2925): (182, [(b"E2925A", b"PCI Bus Exerciser"), (E, b"32 bit PCI Bus Exerciser and Analyzer")]),
    (0x1042, 0x1000): (185, [(b"FDC 37C665", b"EIDE"), (b"RZ1000", b"IDE Ctrlr")]),
    (0x1050, 0x0940): (209, [(E, E), (b"w89c940f", b"winbond pci ethernet")]),
    (0x1060, 0x0881): (226, [(b"UM8881", E), (b"UM8881", b"HB4 486 PCI Chipset")]),
    (0x1069, 0x0001): (244, [(b"DAC960P", b"Wide SCSI w/RAID"), (b"DAC960P", b"DAC960P 3 ch SCSI RAID Controller")]),
    (0x10F0, 0xA800): (352, [(b"VCL-P", b"Graphics board"), (b"VCL-P", b"VCL-P graphics board")]),
    (0x1139, 0x0001): (414, [(E, b"VGA"), (E, b"VGA compatible 3D graphics")]),
    (0x1191, 0x0004): (465, [(E, E), (b"AEC3240s", E), (b"ATP8400", b"ASIC cache accelerator ")]),
    (0x1191, 0x8002): (469, [(E, b"SCSI-2 Cntrlr"), (b"0x1191", b"artop ATP-850S")]),
    (0x1C1C, 0x0001): (503, [(b"82C101", b"IDE Ctrlr"), (b"FR710", b"EIDE Ctrlr")]),
    (0x5333, 0x8880): (518, [(E, b"Vision 868 GUI Accelerator"), (b"86C868", b"GUI Accelerator v0")]),
    (0x5333, 0x8881): (520, [(b"86C868", b"GUI Accelerator v1"), (E, b"Vision 868 GUI Accelerator")]),
    (0x5333, 0x8882): (522, [(E, b"Vision 868 GUI Accelerator"), (b"86C868", b"GUI Accelerator v2")]),
    (0x5333, 0x8883): (524, [(b"86C868", b"GUI Accelerator v3"), (E, b"Vision 868 GUI Accelerator")]),
    (0x8086, 0x1229): (560, [(b"82557", b"Fast Ethernet LAN Controller"),
                             (b"82557", b"Fast Ethernet PCI Bus controller")]),
    (0x8086, 0x1234): (565, [(b"82371MX", b"Mobile PCI I/O IDE Xcelerator (MPIIX)"),
                             (E, b"Bridge: Intel Unknown device (rev 3)")]),
    (0x9004, 0x7895): (636, [(b"AIC-7895", b"Ultra-Wide SCSI Ctrlr"), (b"AHA-2940U/UW AHA-39", b"SCSI controller")]),
    (0xEDD8, 0xA099): (651, [(b"Stingray", b"2000PV GUI Accelerator")]),
    (0xEDD8, 0xA0A1): (652, [(b"ark2000mt", b"64-bit GUI accelerator w/DCI playback")]),
    (0xFFFF, 0x0140): (653, [(b"BAD Buslogic BT-946", E)]),
    (0x109E, 0x8230): (None, [(b"?", b"?")]),
    (0xD4D4, 0x0601): (None, [(E, E)]),
}

# Rows that stand before a smaller device id of their own vendor: (row, the row it precedes).
DEVICES_MOVED = [
    ((0x1000, 0x000F), (0x1000, 0x000C)),
    ((0x102B, 0x0D10), (0x102B, 0x051F)),
    ((0x1112, 0x2340), (0x1112, 0x2200)),
]

# 1999 rows left out beyond the nameless ones: 0x5333:0x883D (1999 only) makes room in its
# stretch of the table for 0x5333:0x8812, which only the 1996 edition has.
DEVICES_DROPPED = {(0x5333, 0x883D)}

# Whole rows taken as the 1996 edition has them: the only two rows where 1996 lacks a
# description that 1999 gives; without them the table has two empty descriptions too few.
DEVICES_FROM_1996 = {(0x103C, 0x1030), (0x10AA, 0x0000)}

# Rows neither edition names. The stretches of the table between fixed rows need more rows than
# the editions hold, and the 1999 edition lists some pairs with no text at all. These come from
# pci.ids 2023.04.10 (the PCI ID Repository, https://pci-ids.ucw.cz, BSD-3-Clause): its name
# split into a part number and a description in the list's manner, "?" (the list's own mark for
# an unknown name) where pci.ids gives no part or nothing besides it. The pci.ids name follows
# each row.
DEVICES_SUPPLIED = {
    # Pairs the 1999 edition lists without any name. In each stretch the first ones in table
    # order are kept, as many as the stretch needs.
    (0x1000, 0x000D): (b"53c885", b"?"),  # 53c885
    (0x102B, 0x051F): (b"MGA 2164W", b"[Millennium II] AGP"),  # MGA 2164W [Millennium II] AGP
    (0x1039, 0x5597): (b"5597", b"[SiS5582]"),  # 5597 [SiS5582]
    (0x104C, 0xAC17): (b"PCI1220", b"?"),  # PCI1220
    (0x1095, 0x0643): (b"PCI0643", b"?"),  # PCI0643
    (0x1105, 0x8300): (b"REALmagic", b"Hollywood Plus DVD Decoder"),  # REALmagic Hollywood Plus DVD Decoder
    # VT82C586A/B/VT82C686/A/B/VT823x/A/C PIPC Bus Master IDE
    (0x1106, 0x0571): (b"VT82C586A/B/VT82C686/A/B/VT823x/A/C", b"PIPC Bus Master IDE"),
    (0x1106, 0x0597): (b"VT82C597", b"[Apollo VP3]"),  # VT82C597 [Apollo VP3]
    # Intel 8-way XEON Profusion Chipset [Cache Coherency Filter]
    (0x118C, 0x1117): (b"?", b"Intel 8-way XEON Profusion Chipset [Cache Coherency Filter]"),
    (0x1199, 0x0001): (b"?", b"?"),  # not in pci.ids
    (0x1199, 0x0002): (b"?", b"?"),  # not in pci.ids
    (0x1199, 0x0201): (b"?", b"?"),  # not in pci.ids
    (0x121A, 0x0003): (b"Voodoo Banshee", b"?"),  # Voodoo Banshee
    (0x12BE, 0x3042): (b"AN3042Q", b"CO-MEM Lite"),  # AN3042Q CO-MEM Lite
    (0x5333, 0x8A01): (b"86c375", b"[ViRGE/DX] or 86c385 [ViRGE/GX]"),  # 86c375 [ViRGE/DX] or 86c385 [ViRGE/GX]
    (0x8086, 0x7111): (b"82371AB/EB/MB", b"PIIX4 IDE"),  # 82371AB/EB/MB PIIX4 IDE
    (0x8086, 0x7112): (b"82371AB/EB/MB", b"PIIX4 USB"),  # 82371AB/EB/MB PIIX4 USB
    (0x8086, 0x7113): (b"82371AB/EB/MB", b"PIIX4 ACPI"),  # 82371AB/EB/MB PIIX4 ACPI
    # Pairs whose place is fixed but whose texts are not (the chip name of 0x102B:0x051B is).
    (0x102B, 0x051B): (b"'subsysDevice $102B", b"MGA 2164W [Millennium II]"),  # MGA 2164W [Millennium II]
    (0x1112, 0x2340): (b"?", b"4 Port Fast Ethernet Adapter"),  # 4 Port Fast Ethernet Adapter
    # Pairs in neither edition: the lowest-numbered pci.ids devices of each stretch's id range,
    # except that 0x106B:0x0001 stands for 0x1069:0x0020 to bring in the one vendor more that
    # the table covers.
    (0x1039, 0x0009): (b"5595", b"Power Management Controller"),  # 5595 Power Management Controller
    (0x1039, 0x000A): (b"?", b"PCI-to-PCI bridge"),  # PCI-to-PCI bridge
    (0x1039, 0x0016): (b"SiS961/2/3", b"SMBus controller"),  # SiS961/2/3 SMBus controller
    (0x103C, 0x3206): (b"?", b"Adaptec Embedded Serial ATA HostRAID"),  # Adaptec Embedded Serial ATA HostRAID
    (0x1042, 0x3000): (b"Samurai_0", b"?"),  # Samurai_0
    (0x1050, 0x5A5A): (b"W89C940F", b"?"),  # W89C940F
    (0x1069, 0x0002): (b"DAC960PD", b"?"),  # DAC960PD
    (0x1069, 0x0010): (b"DAC960PG", b"?"),  # DAC960PG
    (0x106B, 0x0001): (b"Bandit", b"PowerPC host bridge"),  # Bandit PowerPC host bridge
    (0x113C, 0x0000): (b"PCI-9060", b"i960 Bridge"),  # PCI-9060 i960 Bridge
    (0x113C, 0x0914): (b"PCI-914", b"[I/O Controller w/ secondary PCI bus]"),  # PCI-914 [I/O Controller ...]
    (0x113F, 0x0808): (b"SST-64P", b"Adapter"),  # SST-64P Adapter
    (0x113F, 0x1010): (b"SST-128P", b"Adapter"),  # SST-128P Adapter
    (0x5333, 0x8900): (b"86c755", b"[Trio 64V2/DX]"),  # 86c755 [Trio 64V2/DX]
}

# ---------------------------------------------------------------------------------------------


def fail(message):
    sys.exit("make_tables.py: " + message)


def read_tsv(directory, key, columns):
    name, digest = INPUTS[key]
    data = (directory / name).read_bytes()
    if hashlib.sha256(data).hexdigest() != digest:
        fail(f"{name} is not the expected edition (SHA-256 differs)")
    rows = []
    for number, line in enumerate(data.split(b"\n"), 1):
        if not line:
            continue
        fields = line.split(b"\t")
        if len(fields) != columns:
            fail(f"{name}:{number}: {len(fields)} columns, expected {columns}")
        rows.append(fields)
    return rows


def read_vendors(directory, key):
    return [(int(f[0], 16), f[3], f[1]) for f in read_tsv(directory, key, 4)]


def read_devices(directory, key):
    return [(int(f[0], 16), int(f[1], 16), f[4], f[2]) for f in read_tsv(directory, key, 5)]


def mangled_in_1999(old, new):
    """Whether `new` is `old` as the 1999 edition's format rewrote it: blanks at the ends
    trimmed, commas dropped, bytes above 0x7F replaced by '_', full names cut at 36."""
    if not new or old == new:
        return False
    return (
        old.strip(b" ") == new
        or old.replace(b",", b"").strip(b" ") == new
        or re.sub(rb"[\x80-\xff]", b"_", old) == new
        or (len(new) >= 36 and old.startswith(new))
    )


def pick(old, new):
    return old if old is not None and mangled_in_1999(old, new) else new


def build_vendors(v96, v99):
    first96 = {}
    for vid, short, full in v96:
        first96.setdefault(vid, (short, full))
    rows = []
    for vid, short, full in v99:
        if vid in VENDORS_DROPPED:
            continue
        old_short, old_full = first96.get(vid, (None, None))
        rows.append((vid, pick(old_short, short), pick(old_full, full)))
    for row, where in VENDORS_ADDED:
        ids = [r[0] for r in rows]
        if where is None:
            if row[0] in ids:
                fail(f"vendor {row[0]:04X} is not new")
            at = sum(1 for i in ids if i < row[0])
        elif where[0] == "before":
            at = ids.index(where[1])
        else:
            at = len(ids) - ids[::-1].index(where[1])
        rows.insert(at, row)
    return rows


def build_devices(d96, d99):
    rows96 = collections.defaultdict(list)
    for vid, did, chip, desc in d96:
        rows96[(vid, did)].append((chip, desc))
    rows99 = collections.defaultdict(list)
    for vid, did, chip, desc in d99:
        rows99[(vid, did)].append((chip, desc))

    texts = {}
    for pair, rows in rows99.items():
        if pair in DEVICES_FIXED or pair in DEVICES_DROPPED:
            continue
        if pair in DEVICES_SUPPLIED:
            if any(chip or desc for chip, desc in rows):
                fail(f"{pair[0]:04X}:{pair[1]:04X} has names in 1999")
            continue
        if pair in DEVICES_FROM_1996:
            texts[pair] = list(rows96[pair])
            continue
        named = [(chip, desc) for chip, desc in rows if chip or desc]
        if not named:
            continue  # a 1999 placeholder without any name
        old = rows96.get(pair)
        if old and len(old) == 1 and len(named) == 1:
            named = [(pick(old[0][0], named[0][0]), pick(old[0][1], named[0][1]))]
        texts[pair] = named
    for pair, rows in rows96.items():
        if pair not in rows99 and pair not in DEVICES_FIXED:
            texts[pair] = list(rows)  # every pair only the 1996 edition has is kept
    for pair, (_, rows) in DEVICES_FIXED.items():
        texts[pair] = list(rows)
    for pair, row in DEVICES_SUPPLIED.items():
        if pair in texts:
            fail(f"{pair[0]:04X}:{pair[1]:04X} is supplied but already present")
        texts[pair] = [row]

    order = sorted(texts)
    for pair, before in DEVICES_MOVED:
        order.remove(pair)
        order.insert(order.index(before), pair)
    return [(vid, did, chip, desc) for vid, did in order for chip, desc in texts[(vid, did)]]


def cut(text, limit):
    return text[:limit]


def check_vendors(rows):
    problems = []
    if len(rows) != VENDOR_ROWS:
        problems.append(f"{len(rows)} vendor rows")
    for i, (vid, short, full) in enumerate(rows):
        if len(short) > SHORT_LIMIT or len(full) > LONG_LIMIT or not full:
            problems.append(f"vendor row {i} texts out of limits")
        if vid == 0:
            problems.append("vendor 0x0000 present")
    fixed = {67: (0x1048, b"ELSA AG"), 68: (0x1048, b"ELSA GmbH"), 421: (0x11AF, b"Pro-Log Corporation"),
             502: (0x11AF, b"Avid Technology Inc."), 698: (0x12CA, b"Integrated Computing Engines"),
             699: (0x12CA, b"Integrated Computing Engines, Inc."), 766: (0x8008, b"QUANCOM Informationssysteme GmbH"),
             767: (0x8008, b"Quancom Electronic GmbH"), 778: (0xFFFF, b"ILLEGITIMATE VENDOR ID")}
    for at, (vid, full) in fixed.items():
        if at >= len(rows) or (rows[at][0], rows[at][2]) != (vid, full):
            problems.append(f"vendor row {at} is not {vid:04X} {full!r}")
    return problems


def check_devices(rows, vendor_ids):
    problems = []
    if len(rows) != DEVICE_ROWS:
        problems.append(f"{len(rows)} device rows")
    for pair, (at, fixed) in DEVICES_FIXED.items():
        if at is None:
            continue
        got = [(r[2], r[3]) for r in rows[at:at + len(fixed)] if r[:2] == pair]
        if got != fixed:
            problems.append(f"device rows at {at} are not those of {pair[0]:04X}:{pair[1]:04X}")
    groups = collections.Counter(r[0] for r in rows)
    if len(groups) != 153:
        problems.append(f"{len(groups)} vendors in the device table")
    if not set(groups) <= vendor_ids:
        problems.append("device vendors missing from the vendor table")
    for vid, size in ((0x9004, 62), (0x8086, 36), (0x5333, 34)):
        if groups[vid] != size:
            problems.append(f"group {vid:04X} has {groups[vid]} rows, expected {size}")
    descents = [(rows[i - 1][:2], rows[i][:2]) for i in range(1, len(rows)) if rows[i][:2] < rows[i - 1][:2]]
    if descents != DEVICES_MOVED:
        problems.append(f"order breaks at {descents}")
    empty_chip = sum(1 for r in rows if not r[2])
    empty_desc = sum(1 for r in rows if not r[3])
    empty_both = sum(1 for r in rows if not r[2] and not r[3])
    if (empty_chip, empty_desc, empty_both) != (152, 42, 5):
        problems.append(f"empty chip/description/both: {empty_chip}/{empty_desc}/{empty_both}")
    pairs = collections.Counter(r[:2] for r in rows)
    if len(pairs) != 630:
        problems.append(f"{len(pairs)} distinct pairs")
    for r in rows:
        if len(r[2]) > SHORT_LIMIT or len(r[3]) > LONG_LIMIT:
            problems.append(f"device row {r[0]:04X}:{r[1]:04X} texts out of limits")
    return problems


def literal(text):
    out = []
    hex_open = False
    for byte in text:
        ch = chr(byte)
        if byte < 0x20 or byte > 0x7E:
            out.append(f"\\x{byte:02x}")
            hex_open = True
            continue
        if hex_open and ch in "0123456789abcdefABCDEF":
            out.append('" "')  # a hex escape would swallow the digit
        hex_open = False
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "?" and out and out[-1].endswith("?"):
            out.append("\\?")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


HEADER = """\
// SPDX-License-Identifier: GPL-2.0-or-later
// Generated by tools/pciids/make_tables.py from Jim Boemler's PCI list (1996 and 1999 editions;
// the list was compiled by Jim Boemler with many contributors), with the few rows neither
// edition holds taken from pci.ids (see pciids/README.md). Do not edit: change the script and
// run it again.
"""


def write_vendors(path, rows):
    lines = [HEADER, '#include "pciids/pci_tables.h"', "", "namespace pciids {", "",
             "constinit const std::array<VendorEntry, 779> VendorTable = std::to_array<VendorEntry>({"]
    for vid, short, full in rows:
        lines.append(f"    {{0x{vid:04X}, {literal(short)}, {literal(full)}}},")
    lines += ["});", "", "} // namespace pciids", ""]
    path.write_text("\n".join(lines), encoding="ascii")


def write_devices(path, rows):
    lines = [HEADER, '#include "pciids/pci_tables.h"', "", "namespace pciids {", "",
             "constinit const std::array<DeviceEntry, 654> DeviceTable = std::to_array<DeviceEntry>({"]
    for vid, did, chip, desc in rows:
        lines.append(f"    {{0x{vid:04X}, 0x{did:04X}, {literal(chip)}, {literal(desc)}}},")
    lines += ["});", "", "} // namespace pciids", ""]
    path.write_text("\n".join(lines), encoding="ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sources", required=True, type=pathlib.Path, help="folder with the four list files")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parents[2] / "pciids")
    args = parser.parse_args()

    v96 = read_vendors(args.sources, "vendors96")
    v99 = read_vendors(args.sources, "vendors99")
    d96 = read_devices(args.sources, "devices96")
    d99 = read_devices(args.sources, "devices99")

    vendors = [(vid, cut(short, SHORT_LIMIT), cut(full, LONG_LIMIT))
               for vid, short, full in build_vendors(v96, v99)]
    devices = [(vid, did, cut(chip, SHORT_LIMIT), cut(desc, LONG_LIMIT))
               for vid, did, chip, desc in build_devices(d96, d99)]

    problems = check_vendors(vendors) + check_devices(devices, {r[0] for r in vendors})
    if problems:
        fail("tables not written:\n  " + "\n  ".join(problems))
    write_vendors(args.out / "vendor_rows.cpp", vendors)
    write_devices(args.out / "device_rows.cpp", devices)
    print(f"{len(vendors)} vendor rows, {len(devices)} device rows written to {args.out}")


if __name__ == "__main__":
    main()
