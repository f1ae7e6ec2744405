#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the saved buses tests/data/extended_*.txt of the extended capability tests, in the
layout of `lspci -xxxx`, and beside each what `lspci -vvv -F` prints for it (extended_*_lspci.txt).

Every function is a PCI Express function (lspci shows extended capabilities only for one) of the
port type its structures need, with its structures packed from 0x100 on. The bytes are written
from the register definitions, with bits set and clear so that each flag and value is seen both
ways across the functions. Run it again after changing a structure's bytes; the tests compare the
decoding with lspci's text, so lspci must be installed (Debian 12: pciutils 3.9.0).
"""
import os
import re
import struct
import subprocess

OUT = os.path.dirname(os.path.abspath(__file__))

def le32(v): return list(struct.pack('<I', v & 0xffffffff))
def le16(v): return list(struct.pack('<H', v & 0xffff))
def le64(v): return list(struct.pack('<Q', v & 0xffffffffffffffff))

PORT = {'ep': 0, 'rp': 4, 'up': 5, 'dn': 6, 'rciep': 9, 'rcec': 10}

def function(port, caps, device=0x1234):
    """caps: list of (id, version, body bytes after the header) from 0x100 on, packed one after another."""
    b = [0] * 4096
    b[0:2] = le16(0xfffd); b[2:4] = le16(device)
    b[4:6] = le16(0x0006)
    b[6:8] = le16(0x0010)  # capability list
    b[0x09:0x0c] = [0x00, 0x80, 0x02] if port in ('ep', 'rciep') else [0x00, 0x04, 0x06]
    if port in ('ep', 'rciep', 'rcec'):
        b[0x0e] = 0
        if port == 'rcec':
            b[0x09:0x0c] = [0x00, 0x07, 0x08]
    else:
        b[0x0e] = 1
    b[0x34] = 0x40
    # PCI Express capability, version 2
    b[0x40] = 0x10; b[0x41] = 0
    b[0x42:0x44] = le16(0x0002 | (PORT[port] << 4))
    # LnkCap: 8GT/s x4; LnkSta 8GT/s x4
    b[0x4c:0x50] = le32(0x00000043)
    b[0x52:0x54] = le16(0x0043)
    at = 0x100
    for i, (cid, ver, body) in enumerate(caps):
        size = 4 + len(body)
        size = (size + 3) & ~3
        nxt = at + size if i + 1 < len(caps) else 0
        b[at:at+4] = le32(cid | (ver << 16) | (nxt << 20))
        b[at+4:at+4+len(body)] = body
        at += size
    return b

def dump(name, functions):
    lines = []
    for n, b in enumerate(functions):
        lines.append('00:%02x.0 Non-VGA unclassified device: Fixture %s %d' % (n + 1, name, n))
        for row in range(0, 4096, 16):
            label = ('%02x' % row) if row < 0x100 else ('%03x' % row)
            lines.append(label + ': ' + ' '.join('%02x' % x for x in b[row:row+16]))
        lines.append('')
    path = os.path.join(OUT, 'extended_%s.txt' % name)
    open(path, 'w').write('\n'.join(lines))
    out = subprocess.run(['lspci', '-vvv', '-F', path], capture_output=True, text=True).stdout
    # lspci's remark on a Resizable BAR count above six is kept in plainer words; no flag or
    # value of the remark is compared.
    out = re.sub(r'(num_bars=\d+) is out of \w+>', r'\1 is more than six>', out)
    open(os.path.join(OUT, 'extended_%s_lspci.txt' % name), 'w').write(out)

def aer(ue, uemask, uesev, ce, cemask, cap, log, root=(0, 0, 0)):
    body = le32(ue) + le32(uemask) + le32(uesev) + le32(ce) + le32(cemask) + le32(cap)
    for l in log: body += le32(l)
    body += le32(root[0]) + le32(root[1]) + le32(root[2])
    return body

dump('errors', [
    function('ep', [(0x01, 2, aer(0x00154030, 0x08700000, 0x00062030, 0x0000a0c1, 0x00002000, 0x000011b4,
                                  [0x40000001, 0x0000220f, 0xfee00000, 0x00000000]))]),
    function('rp', [(0x01, 2, aer(0x00000010, 0x003ff030, 0x00062030, 0x00000041, 0x00000000, 0x00000a1f,
                                  [0, 0, 0, 0], (0x00000005, 0x5800007d, 0x01080010))),
                    (0x1d, 1, le16(0x10e3) + le16(0x00f9) + le16(0x0057) + le16(0x0300))]),
    function('dn', [(0x1d, 1, le16(0x0060) + le16(0x0006) + le16(0x0000) + le16(0x0000))]),
])

def vc(evc, cr1_extra, cr2, ctrl, status, resources):
    body = le32(evc | cr1_extra) + le32(cr2) + le16(ctrl) + le16(status)
    for rcap, rctrl, rsta in resources:
        body += le32(rcap) + le32(rctrl) + le16(0) + le16(rsta)
    return body

dump('channels', [
    function('rp', [(0x02, 1, vc(1, 0x00000510, 0x00000003, 0x0002, 0x0001,
                                 [(0x00008001, 0x800000ff, 0x0002), (0x1f030003, 0x01020000, 0x0001)]))]),
    function('up', [(0x09, 1, vc(0, 0x00000000, 0x00000011, 0x0000, 0x0000, [(0x00000011, 0x800000ff, 0x0000)])),
                    (0x08, 1, vc(0, 0, 0x00000001, 0x0000, 0x0000, [(0x00000001, 0x800000ff, 0x0000)]))]),
])

def dvsec(vendor, rev, length, did, body):
    return le32(vendor | (rev << 16) | (length << 20)) + le16(did) + body

cxl_body = le16(0xc01f) + le16(0x4825) + le16(0x4000) + le16(0) + le16(0x8006) + le16(0) + le16(0)
cxl_body += [0] * (0x38 - 0x0a - len(cxl_body))
dump('identity', [
    function('ep', [(0x03, 1, le32(0x44332211) + le32(0x88776655)),
                    (0x0b, 1, le32(0x01810042) + le32(0xdeadbeef) + [0] * 0x78),
                    (0x23, 1, dvsec(0x1e98, 1, 0x38, 0x0000, cxl_body)),
                    (0x23, 1, dvsec(0x8086, 2, 0x10, 0x0004, le32(0x11223344)))]),
    function('dn', [(0x23, 1, dvsec(0x1e98, 0, 0x2c, 0x0002, le16(0) + sum([le32(0x0101 << i) for i in range(8)], []))),
                    (0x23, 1, dvsec(0x1e98, 0, 0x28, 0x0003, le16(0x0000) + le16(0x400b) + [0x10, 0x1f] + le16(0x1230) + le16(0x4560) + [0] * 0x14)),
                    (0x23, 1, dvsec(0x1e98, 0, 0x10, 0x0004, le16(0) + le16(0x0205) + le16(0x0403))),
                    (0x23, 1, dvsec(0x1e98, 0, 0x10, 0x0009, le16(0x0004) + [0] * 4)),
                    (0x23, 2, dvsec(0x1e98, 2, 0x20, 0x0007, le16(0x6027) + le16(0x63ff) + le16(0x607f) + le32(0x00abcdef) + le32(1) + le32(1) + le32(2)))]),
])

def rclink(port, comp, elt, links):
    body = le32(elt | (len(links) << 8) | (comp << 16) | (port << 24)) + le32(0) + le32(0)
    for desc, addr in links:
        body += le32(desc) + le32(0) + le64(addr)
    return body

dump('root_complex', [
    function('rcec', [(0x05, 1, rclink(2, 1, 0, [(0x01020005, 0x00000000fed19000), (0x03040003, 0x00000000e0a2b003)])),
                      (0x06, 1, le32(0x0003fc43) + le16(0x0082) + le16(0x0043)),
                      (0x07, 2, le32(0x0000003a) + le32(0x00040100))]),
    function('rcec', [(0x07, 1, le32(0x80000001))]),
    function('rcec', [(0x07, 2, le32(0x00000000) + le32(0x0000ff00))]),
])

mcast = le16(0x803f) + le16(0x8003) + le64(0x00000010e0000005) + le64(0x0000000000000003) + \
    le64(0x00000000000000f0) + le64(0x0000000000000001) + le64(0x00000010f000000c)
mcast_ep = le16(0x0c07) + le16(0x0000) + le64(0x00000000c0000000) + le64(0) + le64(0) + le64(0) + le64(0)
dump('routing', [
    function('dn', [(0x0d, 1, le16(0x005f) + le16(0x001d)),
                    (0x12, 1, mcast)]),
    function('ep', [(0x0e, 1, le16(0x0802) + le16(0x0021)),
                    (0x12, 1, mcast_ep)]),
])

iov = le32(0x08600005) + le16(0x0039) + le16(0x0001) + le16(64) + le16(64) + le16(8) + [0x12, 0] + \
    le16(384) + le16(2) + le16(0) + le16(0x10ed) + le32(0x00000553) + le32(0x00000001)
iov += le32(0xfb00000c) + le32(0x00000000) + le32(0) + le32(0) + le32(0xfa000000) + le32(0xffffffff) + le32(0x00001005)
dump('virtualization', [
    function('ep', [(0x0f, 1, le16(0x0020) + le16(0x8005)),
                    (0x13, 1, le16(0x0001) + le16(0x0103) + le32(0x00000200) + le32(0x00000080)),
                    (0x1b, 1, le16(0x1406) + le16(0x0005)),
                    (0x10, 1, iov)]),
])

dump('bars', [
    function('ep', [(0x15, 1, le32(0x0000fff0) + le32(0x00000840) + le32(0x00003000) + le32(0x00030482)),
                    (0x24, 1, le32(0x00000070) + le32(0x00000220))]),
    function('ep', [(0x15, 1, le32(0x00000000) + le32(0x000000e0))]),
])

dump('power', [
    function('ep', [(0x04, 1, [0x02, 0, 0, 0] + le32(0x0000a14b) + [0x01, 0, 0, 0]),
                    (0x17, 1, le32(0x00070206) + le32(0x00000101)),
                    (0x18, 1, le16(0x1003) + le16(0x0c01)),
                    (0x1e, 1, le32(0x0028281f) + le32(0x4060280f) + le32(0x00000028)),
                    (0x1f, 1, le32(0x00000a03) + le32(0x0000ff03))]),
    function('ep', [(0x1e, 1, le32(0x0000000a) + le32(0x00000002) + le32(0)),
                    (0x1f, 1, le32(0x0000ff04) + le32(0x00000000)),
                    (0x17, 1, le32(0x00000400) + le32(0))]),
])

dump('link', [
    function('rp', [(0x19, 1, le32(0x00000003) + le32(0x00000005) + le16(0x7f5a) + [0] * 6),
                    (0x25, 1, le32(0x80000001) + le32(0x80000001)),
                    (0x26, 1, le32(0) + le32(0) + le32(0x0000000f) + le32(0x1) + le32(0) + le32(0) + [0] * 8),
                    (0x27, 1, le16(0x0001) + le16(0x0003) + le16(0x1a09) + le16(0x2b52) + [0] * 12),
                    (0x2a, 1, le32(0x00000303) + le32(0x00000101) + le32(0x0000053f) + [0] * 20),
                    (0x31, 1, le32(0) + le32(0) + le32(0x000000af) + [0x21, 0x43, 0x65, 0x87]),
                    (0x32, 1, le32(0x12345678) + le32(0x9abcdef0) + le16(0x0003) + le16(0x0a04) + le32(0x55) + [0] * 20)]),
    function('rp', [(0x19, 1, le32(0) + le32(0) + [0] * 8)]),
])

ide = le32(0x01012073) + le32(0x00000004) + \
    le32(0x0508015d) + le32(0x80000002) + le32(0x0a000001) + le32(0x00000002) + \
    le32(0x00000001) + le32(0x0750004d) + le32(0x00000002) + le32(0x00ffff00) + le32(0x00010001) + \
    le32(0xfff00001) + le32(0x00000010) + le32(0x00000010)
dump('security', [
    function('ep', [(0x2e, 1, le32(0x00000005) + le32(0x00000002) + le32(0x80000005) + le32(0) + le32(0)),
                    (0x30, 1, ide)]),
    function('ep', [(0x2e, 1, le32(0x0000000a) + le32(0) + le32(0) + le32(0) + le32(0))]),
])

dump('unknown', [
    function('ep', [(0x14, 1, le32(0x11111111)), (0x28, 1, le32(0x22222222)), (0x4a, 3, le32(0x33333333) + le32(0x44))]),
])
