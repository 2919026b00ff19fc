"""Faults of the header and the optional elements of the MSC's DTAP messages
(scenarios_dtap.py), each applied to a message as the MSC built it: N(SD), bits
7 and 8 of the message type octet, set in a message of the network (24.007
11.2.3.2, 24.008 10.4 code them 0), the transaction identifier's flag of the
wrong side (24.007 11.2.3.1.3), and a facility that no supplementary service
asked for (24.008 9.3.1.1)."""


def call_proceeding(l3, faults):
    out = bytearray(l3)
    if faults.on('dtap_call_proc_nsd'):
        print('CC: fault: CALL PROCEEDING with bit 7 of the message type octet set', flush=True)
        out[1] |= 0x40
    if faults.on('dtap_call_proc_ti_flag'):
        print('CC: fault: CALL PROCEEDING with the transaction identifier flag of the mobile', flush=True)
        out[0] ^= 0x80
    return bytes(out)


def unknown_ti_release(l3, faults):
    """The RELEASE that answers a message of a transaction the MSC has no call for
    (--unknown-ti-disconnect-release), with bit 7 of its message type octet set."""
    out = bytearray(l3)
    if faults.on('dtap_unknown_ti_release_nsd'):
        print('CC: fault: RELEASE of the unknown transaction with bit 7 of the message type octet set', flush=True)
        out[1] |= 0x40
    return bytes(out)


def alerting(l3, faults):
    if faults.on('dtap_alerting_facility'):
        print('CC: fault: ALERTING with a Facility element', flush=True)
        # IEI 0x1C, one component: an empty invoke (tag 0xA1, length 0).
        return bytes(l3) + bytes([0x1C, 0x02, 0xA1, 0x00])
    return bytes(l3)
