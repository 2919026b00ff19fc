"""Cancel Location (29.002 8.1.3; GSUP LOCATION CANCEL REQUEST): the HLR
withdraws the subscriber from this VLR, for a location update elsewhere or
for good.  The VLR answers with the result and forgets the subscriber, at
once or, while a connection or a paging uses it, when that ends (as an
expiry from the VTY).  The mobile's next CM SERVICE REQUEST then names a
subscriber the VLR does not hold, rejected with #4 IMSI unknown in VLR
(24.008 4.5.1.1, Annex G.1), which makes the mobile update its location."""
import dtap
import gsup


def on_gsup(msc, m):
    """Handles a LOCATION CANCEL REQUEST; False for every other message."""
    imsi = m.get('imsi')
    if m['type'] != gsup.LOC_CANCEL_REQ or not imsi:
        return False
    sub = msc.subscribers.get(imsi)
    if sub is not None and sub.attached:
        msc.counters.count('vlr.0.detach.gsup_cancel_req')
        sub.cancelled = True
        if sub.conn is not None or sub.paged:
            sub.expire_pending = True
        else:
            sub.attached = False
    # The result also for a subscriber already gone: the HLR's record is
    # what the cancellation is about (29.002 8.1.3).
    msc.gsup.send(gsup.loc_cancel_res(imsi))
    if sub is not None and not sub.attached:
        forgotten(msc, sub)
    return True


def withdrawn(sub):
    """Cancelled while a connection or a paging held it: the VLR forgets it when that
    ends, and serves no new request of it meanwhile."""
    return sub.cancelled and sub.expire_pending


def forgotten(msc, sub):
    """The VLR deleted the record of a subscriber: where the HLR had cancelled it, the
    real MSC purges it (--purge-after-cancel), as it purges every record its VLR
    deletes: the HLR has withdrawn the subscriber already, so the purge tells it nothing
    new; nothing forbids it, and nothing asks for it.  The fault gsup_cancel_record_kept
    keeps the cancelled subscriber's record instead, on the VTY's view, and so purges
    nothing."""
    if sub.cancelled and msc.faults.on('gsup_cancel_record_kept'):
        print('VLR: fault: the record of %s kept after the HLR cancelled it' % sub.imsi, flush=True)
        sub.kept_after_cancel = True
        return
    if msc.purge_after_cancel and sub.cancelled:
        msc.gsup.send(gsup.purge_ms_req(sub.imsi))
        sub.purged = True


def record_deleted(sub):
    """Whether the VLR deleted the record of a subscriber it no longer holds as attached:
    purged after its detach, expired, or cancelled by the HLR (29.002 8.1.3: the VLR
    deletes the subscriber's data) unless the fault kept it."""
    return (sub.purged or sub.expired or sub.cancelled) and not sub.kept_after_cancel


def located(sub):
    """A location update accepted: the cancellation is over."""
    sub.cancelled = False
    sub.kept_after_cancel = False


def unknown_subscriber_cause(msc, mi):
    """The CM SERVICE REJECT cause for a subscriber the VLR does not hold."""
    sub = msc.subscribers.get(mi[1]) if mi[0] == 'imsi' else None
    if sub is not None and sub.cancelled and msc.faults.on('cancel_cmserv_reject_cause'):
        print('A: fault: CM SERVICE REJECT #17 after the HLR cancelled %s' % sub.imsi, flush=True)
        return dtap.CAUSE_NETWORK_FAILURE
    return dtap.CAUSE_IMSI_UNKNOWN_IN_VLR
