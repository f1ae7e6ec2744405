#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes tests/data/cfgsnap_sriov.txt, a saved bus in the layout of `lspci -D -xxxx` with SR-IOV
physical functions and their virtual functions, for the index tree arranged by connection.

The bytes are written from the register definitions, modelled on what such machines show:
- 0000:00:01.0, a root port leading to bus 1, with a two-port 10-Gigabit adapter there: each port
  a physical function (8086:10fb) whose SR-IOV capability (at 0x160, after AER and ARI) enables
  virtual functions at First VF Offset 0x80 and VF Stride 2, so that the two ports' functions
  interleave on device 0x10 (port 0: 01:10.0 .2 .4 .6; port 1: 01:10.1 .3);
- 0000:00:02.0, a root port leading to buses 2-3, with a physical function at 02:00.0 whose First
  VF Offset 0x100 puts its two virtual functions on the next bus, 03:00.0 and 03:00.1;
- 0000:00:03.0, an endpoint whose capability has VF Enable clear, and 0000:00:13.0, where its first
  virtual function would answer: a function of its own on bus 0.
A virtual function's Vendor and Device ID registers read ffff, as SR-IOV has them; its other
registers are mostly zero. Run it again after changing the bytes.
"""
import os
import struct

OUT = os.path.dirname(os.path.abspath(__file__))

def le32(v): return list(struct.pack('<I', v & 0xffffffff))
def le16(v): return list(struct.pack('<H', v & 0xffff))

def space(vendor, device, klass, layout=0, port=None, caps=()):
    """port: PCI Express device/port type (0 endpoint, 4 root port) or None for no capability list."""
    b = [0] * 4096
    b[0:2] = le16(vendor); b[2:4] = le16(device)
    b[4:6] = le16(0x0406 if vendor != 0xffff else 0x0000)
    b[0x08] = 0x01
    b[0x09:0x0c] = [klass & 0xff, (klass >> 8) & 0xff, (klass >> 16) & 0xff]
    b[0x0e] = layout
    if port is None:
        return b
    b[6:8] = le16(0x0010)  # capability list
    b[0x34] = 0xa0
    b[0xa0] = 0x10; b[0xa1] = 0x00  # PCI Express, last in the list
    b[0xa2:0xa4] = le16(0x0002 | (port << 4))
    b[0xac:0xb0] = le32(0x00000043)  # LnkCap 8GT/s x4
    b[0xb2:0xb4] = le16(0x0043)
    at = 0x100
    for i, (cid, ver, body, where) in enumerate(caps):
        nxt = caps[i + 1][3] if i + 1 < len(caps) else 0
        b[at:at+4] = le32(cid | (ver << 16) | (nxt << 20))
        b[at+4:at+4+len(body)] = body
        at = nxt
    return b

def bridge(device, secondary, subordinate):
    b = space(0x8086, device, 0x060400, layout=1, port=4)
    b[0x18:0x1b] = [0, secondary, subordinate]
    return b

def sriov(enable, num, offset, stride, vf_device):
    control = 0x0019 if enable else 0x0010  # VF Enable, VF MSE, ARI Capable Hierarchy
    body = le32(0) + le16(control) + le16(0) + le16(64) + le16(64) + le16(num) + [0, 0] + \
        le16(offset) + le16(stride) + le16(0) + le16(vf_device) + le32(0x00000553) + le32(0x00000001)
    body += le32(0xfb00000c) + le32(0) + le32(0) + le32(0xfa00000c) + le32(0) + le32(0) + le32(0)
    return body

def physical(device, port, num, offset, stride, vf_device, enable=True):
    caps = [
        (0x01, 2, [0] * 0x44, 0x100),                       # Advanced Error Reporting
        (0x0e, 1, le16(0) + le16(0), 0x150),  # Alternative Routing-ID
        (0x10, 1, sriov(enable, num, offset, stride, vf_device), 0x160),
    ]
    # The ARI capability's next-function number: the other port, or none.
    b = space(0x8086, device, 0x020000, port=0, caps=caps)
    b[0x154] = 0; b[0x155] = port + 1 if port == 0 else 0
    return b

def virtual():
    return space(0xffff, 0xffff, 0x020000, port=0, caps=[(0x0e, 1, le16(0) + le16(0), 0x100)])

functions = [
    ((0, 0x00, 0), space(0x8086, 0x3e30, 0x060000)),
    ((0, 0x01, 0), bridge(0x1901, 1, 1)),
    ((0, 0x02, 0), bridge(0x1905, 2, 3)),
    ((0, 0x03, 0), physical(0x1533, 0, 4, 0x80, 2, 0x1520, enable=False)),
    ((0, 0x13, 0), space(0x8086, 0xa0a3, 0x0c0500)),
    ((1, 0x00, 0), physical(0x10fb, 0, 4, 0x80, 2, 0x10ed)),
    ((1, 0x00, 1), physical(0x10fb, 1, 2, 0x80, 2, 0x10ed)),
]
for vf in (0, 2, 4, 6, 1, 3):  # port 0's four, then port 1's two
    functions.append(((1, 0x10, vf), virtual()))
functions.append(((2, 0x00, 0), physical(0x1572, 0, 2, 0x100, 1, 0x154c)))
functions.append(((3, 0x00, 0), virtual()))
functions.append(((3, 0x00, 1), virtual()))

NAMES = {0x060000: 'Host bridge', 0x060400: 'PCI bridge', 0x020000: 'Ethernet controller', 0x0c0500: 'SMBus'}
lines = []
for (bus, device, function), b in sorted(functions, key=lambda f: f[0]):
    klass = b[0x0b] << 16 | b[0x0a] << 8 | b[0x09]
    ident = '%04x:%04x' % (b[0] | b[1] << 8, b[2] | b[3] << 8)
    lines.append('0000:%02x:%02x.%d %s: Device %s' % (bus, device, function, NAMES[klass], ident))
    for row in range(0, 4096, 16):
        label = ('%02x' % row) if row < 0x100 else ('%03x' % row)
        lines.append(label + ': ' + ' '.join('%02x' % x for x in b[row:row+16]))
    lines.append('')
open(os.path.join(OUT, 'cfgsnap_sriov.txt'), 'w').write('\n'.join(lines))
