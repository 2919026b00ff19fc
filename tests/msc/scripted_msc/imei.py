"""The IMEI check during location updating ("check-imei-rqd" of the VTY's msc
node: 0 none, 1 late, after the HLR update, "early" right after the request
and before any authentication).  The MSC asks the mobile for its IMEI (late)
or IMEISV (early) with an IDENTITY REQUEST (TS 24.008 9.2.10) and the HLR
(as the EIR) with a GSUP Check-IMEI request; only an acknowledgement lets the
update go on."""
import time

import auth
import auth_mm
import dtap
import gsup

CHECK_IMEI_REQ, CHECK_IMEI_ERR, CHECK_IMEI_RES = 0x30, 0x31, 0x32
# What the core hands on to the procedure waiting for the HLR's answer.
HLR_ANSWERS = (CHECK_IMEI_RES, CHECK_IMEI_ERR)
IE_IMEI = 0x50
IE_IMEI_RESULT = 0x51
IMEI_RESULT_ACK = 0

MM_ID_REQUEST = 0x18
MM_ID_RESPONSE = 0x19
ID_IMSI, ID_IMEI, ID_IMEISV = 1, 2, 3

# The cause of the LOCATION UPDATING REJECT for a refused equipment: the
# subscriber is not at fault, so "illegal ME" (24.008 10.5.3.6).
CAUSE_ILLEGAL_ME = 0x06


class Mode:
    def __init__(self):
        self.value = '0'

    def configure(self, node, line):
        words = line.split()
        if node == 'config-msc' and len(words) == 2 and words[0] == 'check-imei-rqd' and \
                words[1] in ('0', '1', 'early'):
            self.value = words[1]


def luhn(digits):
    """Check digit of TS 23.003 Annex B over the 14 digits of TAC and SNR."""
    total = 0
    for i, d in enumerate(reversed(digits)):
        v = int(d)
        if i % 2 == 0:
            v *= 2
            if v > 9:
                v -= 9
        total += v
    return str((10 - total % 10) % 10)


def identity(v):
    """Type and digits of a mobile identity value (10.5.1.4)."""
    if not v:
        return None, ''
    return v[0] & 0x07, ('%x' % (v[0] >> 4)) + dtap.bcd.decode(v[1:])


def imei_of(kind, digits):
    """The 15-digit IMEI an identity names: an IMEISV carries TAC and SNR
    and its software version instead of the check digit (23.003 6.2.2)."""
    if kind == ID_IMEI and len(digits) == 15:
        return digits
    if kind == ID_IMEISV and len(digits) == 16:
        return digits[:14] + luhn(digits[:14])
    return None


def id_request(kind):
    return dtap.mm(MM_ID_REQUEST, [kind])


def check_imei_req(imsi, imei):
    """IMSI, the IMEI as a length octet and TBCD digits, message class.  The
    check digit is not transmitted when the IMEI is checked (23.003 6.2.1):
    the request carries TAC and SNR, 14 digits, as every real MSC sends it."""
    tbcd = gsup.imsi_tbcd(imei[:14])
    return gsup.encode(CHECK_IMEI_REQ, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)),
                                        (IE_IMEI, bytes([len(tbcd)]) + tbcd),
                                        (gsup.IE_MSG_CLASS, [gsup.MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def due(msc, early):
    return msc.imei_mode.value == ('early' if early else '1')


class AcceptAnyway(Exception):
    """The faulty variant: the HLR's refusal ignored, the update accepted."""


async def check(msc, c, sub, early, fault=False):
    """The check of the mode, if it is due now; False when the update must be
    refused.  With fault, a refusal of the HLR raises AcceptAnyway."""
    if not due(msc, early):
        return True
    c.send_dtap(id_request(ID_IMEISV if early else ID_IMEI))
    resp = await c.recv_dtap(dtap.PD_MM, [MM_ID_RESPONSE], timeout=auth.T_MOBILE)
    if resp is None:
        return False
    raw = resp['raw']
    imei = imei_of(*identity(raw[3:3 + raw[2]])) if len(raw) > 3 else None
    if imei is None:
        return False
    res = await msc.hlr_request(sub.imsi, check_imei_req(sub.imsi, imei))
    ok = res is not None and res['type'] == CHECK_IMEI_RES and \
        res['ies'].get(IE_IMEI_RESULT) == bytes([IMEI_RESULT_ACK])
    c.imei_cause = refusal_cause(msc, sub, res)
    if not ok and fault:
        print('A: fault: the HLR refused the IMEI of %s; update accepted' % sub.imsi, flush=True)
        raise AcceptAnyway()
    return ok


def refusal_cause(msc, sub, res):
    """The LU REJECT cause of a refused check: #6 illegal ME for the EIR's
    NACK (23.018 Check_IMEI_VLR, 24.008 Annex G.1), #17 network failure for
    an error or no answer (29.010 4: system failure, procedure error)."""
    if res is not None and res['type'] == CHECK_IMEI_RES:
        if msc.faults.on('check_imei_nack_cause'):
            print('A: fault: LU REJECT #17 for the IMEI NACK of %s' % sub.imsi, flush=True)
            return dtap.CAUSE_NETWORK_FAILURE
        return CAUSE_ILLEGAL_ME
    return dtap.CAUSE_NETWORK_FAILURE


# -- the location update around the HLR's UpdateLocation ---------------------

async def _refuse(msc, c, cause):
    c.send_dtap(dtap.lu_reject(cause))
    await msc.clear(c)


async def _accept_anyway(msc, c, sub):
    plmn = c.cell.get('plmn', b'\x62\xf2\x24')
    c.send_dtap(dtap.lu_accept(plmn, c.cell.get('lac', 0)))
    sub.attached = True
    await msc.clear(c)


async def _lu_check(msc, c, sub, early, nack):
    """One IMEI check of a location update; False when the update was refused
    (rejected and cleared here) or accepted anyway by a faulty variant."""
    try:
        if not await check(msc, c, sub, early, nack):
            await _refuse(msc, c, getattr(c, 'imei_cause', CAUSE_ILLEGAL_ME))
            return False
    except AcceptAnyway:
        await _accept_anyway(msc, c, sub)
        return False
    return True


async def lu_before_hlr(msc, c, sub):
    """The early IMEI check; False when the update was refused."""
    return await _lu_check(msc, c, sub, True, msc.faults.on('check_imei_early_nack'))


async def lu_after_hlr(msc, c, sub):
    """The late IMEI check; False when the update was refused.  The fault imei_late_left leaves
    the update there, the IMEI never asked and the mobile never answered (False)."""
    if due(msc, False) and msc.faults.on('imei_late_left', sub.imsi):
        print('A: fault: the update of %s left after the HLR\'s result: no IMEI asked, no answer' % sub.imsi,
              flush=True)
        return False
    return await _lu_check(msc, c, sub, False, msc.faults.on('check_imei_late_nack', sub.imsi))


async def lu_identity(msc, c, m):
    """A location update by TMSI: the subscriber of a TMSI this MSC gave out,
    else the IMSI the mobile names on an IDENTITY REQUEST (24.008 4.3.3),
    T3270 supervising it (auth_mm; a LU by IMEI is identified so too).  An
    answer that is no IMSI (more than 15 digits, not decimal, no identity) is
    not one: it stops T3270 (24.008 4.3.3.2), and the MSC waits for the next
    until its connection set-up guard (--conn-guard) rejects the update with
    #22 and releases; with --empty-identity-t3270 (a real MSC release) it
    leaves T3270 running, and at its expiry the identification is aborted and
    the connection released without a reject (4.3.3.3), as when no answer
    comes at all.  The request comes back naming the IMSI."""
    known = msc.by_identity(m['mi'])
    if known is not None:
        return dict(m, mi=('imsi', known.imsi))
    kind = ID_IMSI
    if m['mi'][0] == 'imei' and msc.faults.on('lu_by_imei_id_type'):
        print('A: fault: IDENTITY REQUEST for the IMEI on a location update by IMEI', flush=True)
        kind = ID_IMEI
    c.send_dtap(id_request(kind))
    t3270 = auth_mm.timer(msc, c, 'T3270')
    t3270_end = time.monotonic() + t3270
    resp = await auth_mm.await_mobile(msc, c, [MM_ID_RESPONSE], t3270, 'the IDENTITY REQUEST')
    while True:
        if resp is None:
            # T3270 expired: the identification and the update it serves are aborted and
            # the connection released, no reject (24.008 4.3.3.3), as the real MSC does.
            await auth_mm.end(msc, c)
        raw = resp['raw']
        kind, digits = identity(raw[3:3 + raw[2]]) if len(raw) > 3 else (None, '')
        if kind == ID_IMSI and 6 <= len(digits) <= 15 and digits.isdigit():
            # The authentication reject procedure asks no more for it (auth_mm.reject).
            c.imsi_identified = True
            return dict(m, mi=('imsi', digits))
        if msc.faults.on('mm_id_resp_no_identity_kept'):
            print('MM: fault: MM STATUS #96 to an identity response that names no IMSI, the connection kept '
                  'past T3270', flush=True)
            c.send_dtap(dtap.mm(dtap.MM_STATUS, bytes([dtap.CAUSE_INVALID_MANDATORY_INFO])))
            raise auth_mm.Released()
        if msc.empty_identity_t3270:
            resp = await c.recv_dtap(dtap.PD_MM, [MM_ID_RESPONSE],
                                     timeout=max(0.0, t3270_end - time.monotonic()))
            if resp is None:
                print('MM: T3270 expired after an identity response that names no IMSI: '
                      'identification aborted, connection released', flush=True)
                await auth_mm.end(msc, c)
            continue
        resp = await c.recv_dtap(dtap.PD_MM, [MM_ID_RESPONSE], timeout=auth_mm.guard_left(msc, c))
        if resp is None:
            print('MM: connection set-up guard expired after an identity that names no IMSI: reject #22',
                  flush=True)
            await auth_mm.end(msc, c, auth_mm.CAUSE_CONGESTION)
