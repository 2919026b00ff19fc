"""Telephony BCD (3GPP TS 29.002 TBCD-STRING, TS 24.008 10.5.1.4): two digits
per octet, the first in the low nibble, an odd count filled with 0xF."""


def encode(digits):
    d = digits + ('f' if len(digits) % 2 else '')
    return bytes((int(d[i + 1], 16) << 4) | int(d[i], 16) for i in range(0, len(d), 2))


def decode(octets):
    out = ''
    for b in octets:
        for nib in (b & 0x0F, b >> 4):
            if nib != 0x0F:
                out += '%x' % nib
    return out
