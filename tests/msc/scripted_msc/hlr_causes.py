"""The MM cause of the reject that follows the HLR's answer to a request of
the MSC (UpdateLocation, SendAuthInfo): relayed, or mapped where no
network's reject may carry it (TS 24.008 Annex G, TS 29.010 4).  Location
updating (vlr.py, iu.py, sgs.py) and CM service (cm_service.py) read it."""

import dtap
import gsup


def hlr_reject_cause(msc, imsi, answer):
    """The MM cause of the reject after the HLR's answer to a request: its
    GSUP cause (a TS 24.008 cause) relayed, #17 network failure when it sent
    none or never answered (TS 29.010 4) or one that no network's reject
    carries (not dtap.in_network_reject: the mobile's own, #23 among them,
    which the recordings' real MSC relays on UpdateLocation, its fault).  The
    faults of scenarios_causes.py play MSCs that say otherwise."""
    if answer is None:
        if msc.faults.on('hlr_silent_congestion'):
            print('fault: reject #22 for the HLR\'s silence towards %s' % imsi, flush=True)
            return dtap.CAUSE_CONGESTION
        return dtap.CAUSE_NETWORK_FAILURE
    cause = answer.get('cause', dtap.CAUSE_NETWORK_FAILURE)
    if len(answer['ies'].get(gsup.IE_CAUSE, b'')) > gsup.CAUSE_MAX:
        n = len(answer['ies'][gsup.IE_CAUSE])
        if msc.faults.on('gsup_cause_overlong_invalid'):
            print('GSUP: fault: Cause of %d octets: reject #96' % n, flush=True)
            return dtap.CAUSE_INVALID_MANDATORY_INFO
        if msc.gsup_overlong_cause_failure:
            # no cause the MSC can read, as if the HLR sent none
            print('GSUP: Cause of %d octets, at most %d: reject #17' % (n, gsup.CAUSE_MAX), flush=True)
            return dtap.CAUSE_NETWORK_FAILURE
        # the octet the cause defines read, those behind it ignored, as the real MSC reads it
        print('GSUP: Cause of %d octets: its first read' % n, flush=True)
    if answer['type'] in (gsup.UL_ERR, gsup.SAI_ERR) and msc.faults.on('hlr_cause_not_relayed'):
        print('fault: reject #17 instead of the HLR\'s cause %d for %s' % (cause, imsi), flush=True)
        return dtap.CAUSE_NETWORK_FAILURE
    if answer['type'] in (gsup.UL_ERR, gsup.SAI_ERR) and not dtap.in_network_reject(cause):
        if msc.faults.on('hlr_cause_relayed'):
            print('fault: reject with the HLR\'s cause %d, which no network\'s reject carries, for %s'
                  % (cause, imsi), flush=True)
            return cause
        return dtap.CAUSE_NETWORK_FAILURE
    return cause


def reject_cause(c):
    """The cause of the reject of a request whose authentication failed: the
    HLR's, when its answer was the reason."""
    return getattr(c, 'hlr_cause', None) or dtap.CAUSE_NETWORK_FAILURE
