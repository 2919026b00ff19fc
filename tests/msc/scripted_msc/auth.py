"""Authentication and ciphering on the A interface: the MSC's policy (the
"authentication" and "encryption a5" lines of the VTY's network node), the
SendAuthInfo exchange with the HLR, the MM authentication of TS 24.008 4.3.2
and the BSSMAP cipher mode procedure of TS 48.008 3.1.14.

What the policy decides (the behaviour a subscriber's handler expects):
- authentication is attempted when it is required or when an algorithm other
  than A5/0 is permitted (ciphering needs the key of a vector);
- without a vector from the HLR the request is refused when authentication
  is required or A5/0 is not permitted, and goes on unauthenticated
  otherwise;
- with a vector the mobile is authenticated, then ciphered with the
  permitted algorithms that its classmarks name (A5/4 only with the Kc128
  of a UMTS vector), unless that leaves A5/0 alone (A5/0 alone where the
  policy permits it and the mobile names none of the others); where a
  permitted algorithm needs a classmark the MSC has not got, a CLASSMARK
  REQUEST asks for it first."""

import asyncio
import hashlib
import hmac

import auth_mm
import bssmap
import dtap
import gsup
import hlr_causes
import ie_faults
import switches

AUTH_FAIL_REPORT = 0x0B
MM_AUTH_FAILURE = 0x1C

# BSSMAP, 48.008 3.2.2
CIPHER_MODE_COMMAND = 0x53
IE_KC128 = 0x83
CIPHER_MODE_COMPLETE = 0x55
CIPHER_MODE_REJECT = 0x59
IE_ENCRYPTION_INFO = 0x0A
IE_CIPHER_RESPONSE_MODE, CIPHER_RESPONSE_IMEISV = 0x23, 0x01
IE_CLASSMARK_2 = 0x12
IE_CLASSMARK_3 = 0x13
IE_CHOSEN_ENC_ALG = 0x2C

# The mobile's answers: as long as the HLR's own bound.
T_MOBILE = 10.0


class Policy:
    """What the VTY's "network" node says about authentication and A5."""

    def __init__(self):
        self.auth_required = False
        self.a5 = {0}
        # The key of the last authentication taken again when the mobile
        # names its CKSN (24.008 4.3.2.4); a release without the setting
        # (--no-key-reuse-setting, key_reuse_setting) knows neither form of its command.
        self.key_reuse = False
        switches.set_defaults(self, 'policy')

    def configure(self, node, line):
        """The refusal of a line, or None."""
        if node != 'config-net':
            return None
        words = line.split()
        if words in (['authentication', 'key-reuse'], ['no', 'authentication', 'key-reuse']) and \
                not self.key_reuse_setting:
            return '% Unknown command.'
        if words == ['authentication', 'required']:
            self.auth_required = True
        elif words == ['authentication', 'optional']:
            self.auth_required = False
        elif words == ['authentication', 'key-reuse']:
            self.key_reuse = True
        elif words == ['no', 'authentication', 'key-reuse']:
            self.key_reuse = False
        elif words[:2] == ['encryption', 'a5'] and len(words) > 2 and \
                all(w.isdigit() and int(w) < 8 for w in words[2:]):
            self.a5 = {int(w) for w in words[2:]}

    def mask(self):
        """Permitted algorithms, bit n for A5/n (48.008 3.2.2.10)."""
        return sum(1 << n for n in self.a5)

    def attempt_auth(self):
        return self.auth_required or bool(self.a5 - {0})

    def may_skip_auth(self):
        return not self.auth_required and 0 in self.a5


def note_classmark(c, item):
    """Keeps what a CLASSMARK UPDATE says of the mobile's A5 algorithms on
    its connection, wherever the procedures are when it comes."""
    if item[0] != 'bssmap' or item[1][:1] != bytes([bssmap.CLASSMARK_UPDATE]):
        return
    ies = bssmap.elements(item[1])
    c.mobile_a5 = mobile_a5_mask(ies.get(IE_CLASSMARK_2), ies.get(IE_CLASSMARK_3))


def mobile_a5_mask(cm2, cm3=None):
    """A5/0 always; classmark 2 (24.008 10.5.1.6): A5/1 when bit 4 of its
    first octet is 0, A5/2 and A5/3 in bits 1 and 2 of its third; classmark 3
    (10.5.1.7): A5/4 to A5/7 in the low nibble of its first octet."""
    mask = 0x01
    if cm2 and len(cm2) >= 3:
        if not cm2[0] & 0x08:
            mask |= 0x02
        if cm2[2] & 0x01:
            mask |= 0x04
        if cm2[2] & 0x02:
            mask |= 0x08
    if cm3:
        mask |= (cm3[0] & 0x0F) << 4
    return mask


def request_a5_mask(m):
    """What the mobile's own request says of its algorithms, for a connection
    without CLASSMARK UPDATE: classmark 2 of a CM SERVICE REQUEST or PAGING
    RESPONSE or CM RE-ESTABLISHMENT REQUEST (24.008 9.2.9, 9.1.25, 9.2.4),
    classmark 1 of a LOCATION UPDATING REQUEST (9.2.15, A5/1 only)."""
    if m is None:
        return 0x01
    raw = m['raw']
    if (m['pd'], m['type']) in ((dtap.PD_MM, dtap.MM_CM_SERV_REQUEST), (dtap.PD_RR, dtap.RR_PAGING_RESPONSE),
                                (dtap.PD_MM, dtap.MM_CM_REEST_REQUEST)) and len(raw) > 4:
        return mobile_a5_mask(raw[4:4 + raw[3]])
    if (m['pd'], m['type']) == (dtap.PD_MM, dtap.MM_LU_REQUEST) and len(raw) > 8:
        return 0x01 if raw[8] & 0x08 else 0x03
    return 0x01


def c3(ck, ik):
    """GSM Kc from UMTS keys, TS 33.102 6.8.1.2."""
    return bytes(a ^ b ^ c ^ d for a, b, c, d in zip(ck[:8], ck[8:], ik[:8], ik[8:]))


def auth_fail_report(imsi):
    return gsup.encode(AUTH_FAIL_REPORT, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)),
                                          (gsup.IE_CN_DOMAIN, [gsup.CN_DOMAIN_CS]),
                                          (gsup.IE_MSG_CLASS, [gsup.MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def kdf_kc128(ck, ik):
    """The 128-bit key of A5/4 from UMTS keys (33.102 6.8.1.2, with the key
    derivation function of 33.220 Annex B, FC 0x32): the first 16 octets of
    HMAC-SHA-256 over FC keyed with CK || IK."""
    return hmac.new(ck + ik, b'\x32', hashlib.sha256).digest()[:16]


def kc128_element(kc128):
    """Kc128 (48.008 3.2.2.109): its identifier and 16 octets, no length."""
    return bytes([IE_KC128]) + kc128


def cipher_mode_command(permitted, kc, kc128=None):
    """Encryption information: permitted algorithms, then the key; the
    Cipher Response Mode asking for the IMEISV in the CIPHER MODE COMPLETE
    (48.008 3.2.2.34, a TV element), which a real MSC sends in every one; and
    where A5/4 is permitted the Kc128 it needs (3.2.1.30), from a UMTS vector."""
    body = (bytes([CIPHER_MODE_COMMAND]) + bssmap.tlv(IE_ENCRYPTION_INFO, bytes([permitted]) + kc) +
            bytes([IE_CIPHER_RESPONSE_MODE, CIPHER_RESPONSE_IMEISV]))
    if permitted & 0x10 and kc128 is not None:
        body += kc128_element(kc128)
    return bssmap.bssmap(body)


def classmark_needed(a5, classmarks):
    """Whether the MSC asks the BSS for the mobile's classmarks before it
    ciphers (48.008 3.1.13 classmark request): an algorithm is permitted
    that only a classmark the connection has not given can tell the mobile
    supports, A5/2 and A5/3 its classmark 2 (24.008 10.5.1.6; a LOCATION
    UPDATING REQUEST gives classmark 1 alone), A5/4 to A5/7 its classmark 3
    (10.5.1.7).  As the real MSC, which asks also where the classmark 2
    names no classmark 3 options."""
    return bool(a5 & {2, 3}) and 'cm2' not in classmarks or \
        bool(a5 & {4, 5, 6, 7}) and 'cm3' not in classmarks


def chosen_algorithm(complete):
    """The Chosen Encryption Algorithm of a CIPHER MODE COMPLETE (48.008
    3.2.1.32: a TLV Layer 3 Message Contents, then this TV element,
    3.2.2.44), its algorithm identifier, or None."""
    i = 1
    while i + 1 < len(complete):
        if complete[i] == IE_CHOSEN_ENC_ALG:
            return complete[i + 1]
        i += 2 + complete[i + 1]
    return None


def best_algorithm(permitted):
    """The algorithm identifier (3.2.2.44: A5/n is n + 1) a BSS picks from
    the permitted ones: the strongest, A5/1 before A5/2."""
    for n in (7, 6, 5, 4, 3, 1, 2, 0):
        if permitted & (1 << n):
            return n + 1
    return 1


def known_classmarks(c):
    """The classmarks the MSC knows of connection c's mobile: what the
    connection gave, and for a connection other than a location update what
    the VLR kept of its subscriber (a location update starts them anew)."""
    r = c.request or {}
    if c.sub is None or (r.get('pd'), r.get('type')) == (dtap.PD_MM, dtap.MM_LU_REQUEST):
        return c.classmarks
    return dict(c.sub.classmarks, **c.classmarks)


def mobile_algorithms(c):
    """The A5 algorithms of connection c's mobile: what its CLASSMARK UPDATE
    said, else its classmark 2 and 3 as the MSC knows them (known_classmarks:
    a CM SERVICE REQUEST's classmark 2 with the classmark 3 the VLR kept),
    else what its request says.  The fault classmark_update_ignored plays an
    MSC that leaves the CLASSMARK UPDATE unread and ciphers by the request's
    classmark alone."""
    mask = getattr(c, 'mobile_a5', None)
    if mask is not None and c.sub is not None and c.link.msc.faults.on('classmark_update_ignored', c.sub.imsi):
        print('A: fault: the CLASSMARK UPDATE not taken: ciphered by the request\'s classmark', flush=True)
        return request_a5_mask(c.request)
    if mask is not None:
        return mask
    known = known_classmarks(c)
    if 'cm2' in known:
        return mobile_a5_mask(known['cm2'], known.get('cm3'))
    return request_a5_mask(c.request)


async def request_classmark(c):
    """CLASSMARK REQUEST, and the CLASSMARK UPDATE that answers it (its
    classmarks are noted on arrival, auth.note_classmark and
    handover.note_classmark_update)."""
    c.send(ie_faults.classmark_request(c.link.msc.faults))
    await c.recv_bssmap(bssmap.CLASSMARK_UPDATE, timeout=T_MOBILE)


async def authenticate(msc, c, imsi):
    """Authentication as the policy says; False when the request is to be
    refused for want of a vector (the challenge itself ends the connection
    when it fails, auth_mm).  The key of a vector is kept on the connection for the
    ciphering."""
    policy = msc.policy
    c.kc = None
    if not policy.attempt_auth():
        return True
    if msc.faults.on('auth_skipped'):
        print('A: fault: no authentication though the network asks for it', flush=True)
        return True
    sub = c.sub
    r = c.request or {}
    # The key the mobile holds, by the CKSN of its request (24.008 10.5.1.2: 7 for none).
    cksn_held = r.get('cksn')
    if sub is not None and getattr(sub, 'kc', None) is not None and msc.faults.on('cksn_compared_with_0', sub.imsi):
        print('A: fault: the last key compared with CKSN 0, not with the CKSN %s of the request' % cksn_held,
              flush=True)
        cksn_held = 0
    key_reuse = policy.key_reuse
    if not key_reuse and sub is not None and getattr(sub, 'kc', None) is not None and \
            msc.faults.on('key_reused_when_off', sub.imsi):
        print('A: fault: the last key re-used although key re-use is off', flush=True)
        key_reuse = True
    if key_reuse and sub is not None and getattr(sub, 'kc', None) is not None and \
            cksn_held == getattr(sub, 'cksn', None):
        if not msc.faults.on('cksn_reuse', sub.imsi):
            c.kc, c.kc128 = sub.kc, getattr(sub, 'kc128', None)
            return True
        print('A: fault: the key of CKSN %d not re-used' % sub.cksn, flush=True)
    def report():
        print('A: authentication of %s failed' % imsi, flush=True)
        msc.gsup.send(auth_fail_report(imsi))
    triplet = getattr(sub, 'triplet', None) if policy.key_reuse and sub is not None else None
    if triplet is not None:
        # A VLR that re-uses keys re-uses the GSM triplet it holds as well: the challenge
        # of a mobile without that key (CKSN 7) takes it again, no SendAuthInfo before it,
        # as the real MSC's recording of TC_cm_serv_cksn_none shows (43.020 leaves the
        # re-use of a triplet to the operator; a UMTS quintet is never kept for it).
        print('A: the GSM triplet of the last authentication of %s challenged again' % imsi, flush=True)
        # The triplet's key is the one it gave before: it keeps its CKSN (24.008 4.3.2.4).
        cksn = sub.cksn
        if msc.faults.on('auth_reuse_cksn_changed', imsi):
            print('A: fault: the re-used triplet numbered anew, CKSN %d' % ((cksn + 1) % 7), flush=True)
            cksn = (cksn + 1) % 7
        vec = await auth_mm.challenge(msc, c, imsi, dict(triplet), False,
                                      lambda msg: msc.hlr_request(imsi, msg), report, cksn=cksn)
        c.kc, c.kc128 = vec.get('kc', bytes(8)), None
        sub.cksn, sub.kc, sub.kc128 = c.auth_cksn, c.kc, None
        return True
    domain = gsup.CN_DOMAIN_CS
    if msc.faults.on('gsup_sai_ps_domain', imsi):
        print('GSUP: fault: SendAuthInfo request with CN Domain PS', flush=True)
        domain = gsup.CN_DOMAIN_PS
    answer = await msc.hlr_request(imsi, gsup.sai_req(imsi, domain))
    vec = gsup.auth_tuple(answer) if answer and answer['type'] == gsup.SAI_RES else {}
    umts = all(k in vec for k in ('autn', 'res', 'ck', 'ik'))
    if 'rand' not in vec or not (umts or 'sres' in vec):
        c.hlr_cause = hlr_causes.hlr_reject_cause(msc, imsi, answer)
        # authentication optional, but no A5/0 permitted: the MSC would go on without the
        # vectors and then find no key to cipher with (cm_service.py cm_serv_refusal_cause)
        c.no_key_to_cipher = not policy.auth_required and 0 not in policy.a5
        if policy.may_skip_auth() and sub is not None and msc.faults.on('sai_no_vectors_refused', sub.imsi):
            print('A: fault: no vector from the HLR: refused although authentication is optional', flush=True)
            return False
        return policy.may_skip_auth()

    vec = await auth_mm.challenge(msc, c, imsi, vec, umts, lambda msg: msc.hlr_request(imsi, msg), report)
    c.kc = c3(vec['ck'], vec['ik']) if umts else vec.get('kc', bytes(8))
    c.kc128 = kdf_kc128(vec['ck'], vec['ik']) if umts else None
    if sub is not None:
        # The CKSN the AUTHENTICATION REQUEST gave the key (auth_mm.new_cksn).
        sub.cksn, sub.kc, sub.kc128 = c.auth_cksn, c.kc, c.kc128
        sub.triplet = None if umts else dict(vec)
    return True


async def cipher(c):
    """The cipher mode procedure when the policy permits an algorithm beyond A5/0
    for the mobile and a key is there; False when ciphering is needed and
    fails."""
    msc = c.link.msc
    if getattr(c, 'kc', None) is not None and classmark_needed(msc.policy.a5, known_classmarks(c)):
        await request_classmark(c)
    permitted = msc.policy.mask() & mobile_algorithms(c)
    if permitted & 0x10 and getattr(c, 'kc', None) is not None and getattr(c, 'kc128', None) is None:
        # A5/4 needs the 128-bit key of a UMTS authentication (33.102 6.8.1.2): after a GSM one
        # (the HLR's triplet) it is left out, whatever the network is set to use.
        if c.sub is not None and msc.faults.on('cipher_a5_4_gsm_key', c.sub.imsi):
            print('A: fault: CIPHER MODE COMMAND permitting A5/4 after a GSM authentication', flush=True)
        else:
            permitted &= ~0x10
            if msc.faults.on('cipher_a5_4_gsm_key_a5_0_left_out'):
                print('A: fault: CIPHER MODE COMMAND leaving A5/0 out with A5/4 after a GSM authentication',
                      flush=True)
                permitted &= ~0x01
    # Where ciphering is configured but the mobile names none of the network's algorithms
    # beyond A5/0, the command permits no encryption alone (48.008 3.2.2.10 allows that
    # mask), as a real MSC sends it: the BSS answers with A5/0 chosen.
    if permitted & ~0x01 == 0 and not (permitted and msc.policy.mask() & ~0x01) or \
            getattr(c, 'kc', None) is None:
        if not permitted & 0x01:
            # No CIPHER MODE COMMAND can be built: the update is rejected.
            msc.counters.uncounted(c, 'loc_update_resp.failed', 'stat_lu_reject_no_cm_uncounted',
                                   'the LOCATION UPDATING REJECT without a CIPHER MODE COMMAND')
        return bool(permitted & 0x01)
    kc = c.kc
    if c.sub is not None and msc.faults.on('auth_options_3', c.sub.imsi):
        print('A: fault: CIPHER MODE COMMAND with a key that is not the vector\'s', flush=True)
        kc = bytes(b ^ 0xFF for b in kc)
    kc128 = getattr(c, 'kc128', None)
    if kc128 is not None and permitted & 0x10 and msc.faults.on('ies_cipher_kc128_wrong'):
        print('A: fault: CIPHER MODE COMMAND with a Kc128 that is not the vector\'s', flush=True)
        kc128 = bytes(b ^ 0xFF for b in kc128)
    cmd = cipher_mode_command(permitted, kc, kc128)
    if msc.faults.on('ies_cipher_kc128_unasked'):
        print('A: fault: CIPHER MODE COMMAND with a Kc128, A5/4 not permitted', flush=True)
        # Kc128: its identifier and 16 octets, no length (as HANDOVER REQUEST carries it)
        cmd = bssmap.bssmap(cmd[2:] + bytes([IE_KC128]) + bytes(range(16)))
    c.send(cmd)

    def answer(item):
        if item[0] == 'bssmap' and item[1][:1] in (bytes([CIPHER_MODE_COMPLETE]), bytes([CIPHER_MODE_REJECT])):
            return item[1]
        return None
    got = await c.recv_first(answer, timeout=T_MOBILE)
    c.ciphered = got is not None and got[0] == CIPHER_MODE_COMPLETE
    if c.ciphered:
        # What a HANDOVER REQUEST of the connection's call carries on (48.008 3.2.1.8).
        c.cipher_permitted = permitted
        c.cipher_chosen = chosen_algorithm(got) or best_algorithm(permitted)
    if got is not None and got[0] == CIPHER_MODE_REJECT and c.sub is not None and \
            msc.faults.on('ran_cipher_mode_reject', c.sub.imsi):
        print('A: fault: the connection goes on in clear after CIPHER MODE REJECT', flush=True)
        return True
    return c.ciphered


# What ends the wait for a request without one: the BSC's CLEAR REQUEST.
_CLEAR_REQUESTED = object()
# How late the fault cm_serv_clear_request_late answers the BSC's CLEAR REQUEST of an accepted
# connection: past the suite's 1 s of a clear at once, within its bound of a clear.
CLEAR_REQUEST_LATE = 2.0


async def wait_setup(c, sub, first, timeout=5.0):
    """What the mobile asks for on its accepted connection: the first value
    that first(item) gives (the CC SETUP, say), or None when nothing comes
    in time (the connection set-up guard, timeout) or the BSC asks for the
    clearing.  A further CM SERVICE REQUEST
    that names another subscriber is rejected (24.008 4.5.1.1: the identity
    belongs to the connection), with #3 illegal MS as a real MSC, or with
    --other-identity-imsi-unknown #4 IMSI unknown in VLR: Annex G.1 fits both."""
    msc = c.link.msc
    def want(item):
        got = first(item)
        if got is not None:
            return got
        if item[0] == 'bssmap':
            if item[1][:1] != bytes([bssmap.CLEAR_REQUEST]):
                return None
            if msc.faults.on('cm_serv_clear_request_ignored', sub.imsi):
                # as an MSC that leaves the request to its connection set-up guard
                print('A: fault: the CLEAR REQUEST of the accepted connection ignored', flush=True)
                return None
            return _CLEAR_REQUESTED
        if item[0] != 'dtap':
            return None
        m = dtap.decode(item[2])
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_CM_SERV_REQUEST:
            mi = m.get('mi', (None, None))
            if mi != ('imsi', sub.imsi) and mi != ('tmsi', sub.tmsi):
                cause = dtap.CAUSE_ILLEGAL_MS
                if msc.other_identity_imsi_unknown:
                    cause = dtap.CAUSE_IMSI_UNKNOWN_IN_VLR
                if msc.faults.on('cm_serv_other_identity_cause'):
                    print('A: fault: CM SERVICE REJECT #17 for another subscriber\'s identity', flush=True)
                    cause = dtap.CAUSE_NETWORK_FAILURE
                c.send_dtap(dtap.cm_serv_reject(cause))
        return None
    got = await c.recv_first(want, timeout)
    if got is _CLEAR_REQUESTED and msc.faults.on('cm_serv_clear_request_late', sub.imsi):
        # as an MSC that leaves the request to a timer of its own
        print('A: fault: the CLEAR REQUEST of the accepted connection answered %.0f s late' % CLEAR_REQUEST_LATE,
              flush=True)
        await asyncio.sleep(CLEAR_REQUEST_LATE)
    return None if got is _CLEAR_REQUESTED else got
