"""The MSC's VLR (Vlr, a part of msc.Msc): its subscribers and their identities, the TMSIs it
allocates, the location update with the HLR's UpdateLocation and InsertSubscriberData (GSUP),
the authentication, security and COMMON ID every MM procedure starts with (mm_common), the
HLR's requests and answers, the IMSI detach with its purge, a subscriber's new registration or
detach while something is under way for it, and an expiry that waited for its connection's
end."""
import asyncio
import os
import struct

import auth_mm
import bssmap
import cancel
import dtap
import gsup
import handover
import hlr_causes
import imei
import mm_info
import sms
import ussd
from a_link import Closed

# The causes of a call whose paging a new registration or a detach gave up (24.008 Annex H):
# #41 temporary failure, #20 subscriber absent.
CAUSE_TEMPORARY_FAILURE, CAUSE_SUBSCRIBER_ABSENT = 41, 20
# MCC 262, MNC 42 as the PLMN identity of TS 24.008 10.5.1.3
OWN_PLMN = b'\x62\xf2\x24'


class Subscriber:
    def __init__(self, imsi):
        self.imsi = imsi
        self.msisdn = ''
        self.tmsi = None
        self.lac = self.ci = None
        # The radio access of its last location update ('geran', 'utran'): an MT call
        # goes there.
        self.ran = 'geran'
        self.attached = False
        self.paged = False
        # The paging was answered over SGs for a call: the mobile comes to
        # the A interface by CS fallback.
        self.csfb = False
        self.conn = None
        # What the mobile gave of its classmarks, the newest of each
        # ('cm1', 'cm2', 'cm3': their value parts; handover.note_classmarks).
        self.classmarks = {}
        # Expired from the VTY while in use: released when its connection ends.
        self.expire_pending = False
        # Withdrawn by the HLR's Cancel Location since its last location update.
        self.cancelled = False
        # Purged at the HLR after its IMSI detach: while detached, the VLR
        # holds no record of it.
        self.purged = False
        # Expired from the VTY (at once, or when its connection ended).
        self.expired = False
        # Cancelled by the HLR and yet kept in the VLR (the fault gsup_cancel_record_kept).
        self.kept_after_cancel = False
        # What the last paging was for, as its RANAP Paging Cause names it.
        self.paging_for = None

    def vlr_name(self):
        """The subscriber as the VLR names it in its VTY answers."""
        name = 'IMSI-%s' % self.imsi
        if self.msisdn:
            name += ':MSISDN-%s' % self.msisdn
        if self.tmsi:
            name += ':TMSI-0x%s' % self.tmsi.hex().upper()
        return name


class Vlr:
    """The VLR's part of the MSC (msc.Msc): its subscribers, the location update and
    the HLR."""

    def new_tmsi(self):
        """The next TMSI of the VLR's range (23.003 2.4: the two top bits 00, 01 or 10)."""
        if self.faults.on('tmsi_same_for_all'):
            print('VLR: fault: the same TMSI for every subscriber', flush=True)
            return struct.pack('>I', self.next_tmsi)
        self.next_tmsi += 1
        if self.faults.on('tmsi_all_ones'):
            print('VLR: fault: the all-ones TMSI, which is no valid TMSI', flush=True)
            return b'\xff\xff\xff\xff'
        if self.faults.on('tmsi_sgsn_range'):
            print('VLR: fault: a TMSI with both top bits set, of the SGSN\'s range', flush=True)
            return struct.pack('>I', 0xC0000000 | self.next_tmsi)
        return struct.pack('>I', self.next_tmsi)

    def subscriber(self, imsi):
        if imsi not in self.subscribers:
            self.subscribers[imsi] = Subscriber(imsi)
        return self.subscribers[imsi]

    def by_identity(self, mi):
        kind, value = mi
        if kind == 'imsi':
            s = self.subscribers.get(value)
        elif kind == 'tmsi':
            s = next((s for s in self.subscribers.values() if s.tmsi == value), None)
        else:
            s = None
        # One the HLR withdrew while a connection still held it is no subscriber of the VLR's
        # any more for a new request, as one withdrawn without a connection (cancel.py).
        return s if s and s.attached and not cancel.withdrawn(s) else None

    def conn_ended(self, sub, c):
        """The subscriber's connection c is over: an expiry from the VTY or the HLR's
        cancellation that waited for it takes effect now."""
        if sub is None or sub.conn is not c:
            return
        sub.conn = None
        if sub.expire_pending:
            sub.expire_pending = False
            sub.attached = False
            sub.expired = True
            if not sub.cancelled and self.faults.on('vlr_expire_counted_as_detach'):
                print('VLR: fault: the expiry of %s counted as an IMSI detach, a second late' % sub.imsi, flush=True)
                asyncio.get_running_loop().call_later(auth_mm.T3212_COUNT_LATE, self.counters.count,
                                                      'vlr.0.detach.imsi_det_req')
            cancel.forgotten(self, sub)

    def identity_change(self, sub, c, detach=False):
        """The subscriber registers again (a location update, whatever identity
        it gave) or detaches on connection c while something the MSC began for
        it is under way: that ends, as at its radio connection's loss, with its
        release.  Its other connection is released as at the BSC's CLEAR
        REQUEST (its call towards call control and the gateway, its SS session
        towards the HLR, its silent call; a short message not acknowledged is
        kept for the next contact); a paging it has not answered is given up,
        the call it was for released towards call control (#20 subscriber
        absent after a detach, #41 temporary failure after a new
        registration), the short messages it was for kept (delivered on the
        new registration's connection).  The fault
        identity_change_abort plays an MSC that aborts there; id_change_other_la_restart_links_kept
        one that crashes at an update from another location area and restarts behind its STP,
        the RAN links kept (Msc.restart_links_kept), the update's connection lost with it;
        id_change_other_la_restart_reset_ignored the same, its new process refusing a BSC's next
        connection even after that BSC's RESET."""
        old = sub.conn
        busy = old is not None and old is not c and not old.released
        if not (busy or sub.paged):
            return
        if self.faults.on('identity_change_abort'):
            self.restart('aborted at the %s of %s while something was under way' %
                         ('detach' if detach else 'new registration', sub.imsi), close_vty=True)
        if (busy and not detach and old.cell.get('lac') != c.cell.get('lac') and
                (self.faults.on('id_change_other_la_crash') or
                 self.faults.on('id_change_other_la_crash_restarted'))):
            print('MSC: fault: gone (a crash) at the update of %s from another location area while its '
                  'connection serves something' % sub.imsi, flush=True)
            os._exit(3)
        if (busy and not detach and old.cell.get('lac') != c.cell.get('lac') and
                (self.faults.on('id_change_other_la_restart_links_kept') or
                 self.faults.on('id_change_other_la_restart_reset_ignored'))):
            self.restart_links_kept('crashed at the update of %s from another location area while its '
                                    'connection served something' % sub.imsi)
            raise Closed()
        if busy:
            print('MSC: %s registers again: its other connection released' % sub.imsi, flush=True)
            old.queue.put_nowait(('bssmap', bytes([bssmap.CLEAR_REQUEST])))
        if sub.paged:
            print('MSC: %s registers again: its paging given up' % sub.imsi, flush=True)
            sub.paged = False
            self.paging_waiters.pop(sub.imsi, None)
            abort = self.paging_aborts.pop(sub.imsi, None)
            if abort is not None and not detach and self.faults.on('id_change_paging_timer_lost'):
                print('MSC: fault: the paging of %s moved to its new registration without its timer: its '
                      'call never released' % sub.imsi, flush=True)
                abort(None)
            elif abort is not None:
                abort(CAUSE_SUBSCRIBER_ABSENT if detach else CAUSE_TEMPORARY_FAILURE)
            self.sms.paging_overtaken(sub, detach)

    async def location_update(self, c, m):
        imsi = m['mi'][1]
        sub = self.subscriber(imsi)
        self.identity_change(sub, c)
        # A subscriber that expired is known anew from its next update on.
        sub.expired = False
        c.sub = sub
        sub.conn = c
        if not self.keep_classmark3:
            # What the VLR held of the mobile's classmarks starts anew with its update
            # (--keep-classmark3 keeps the classmark 3, as a real MSC's VLR does).
            sub.classmarks.pop('cm3', None)
        handover.bind_classmarks(c, sub)
        if not await imei.lu_before_hlr(self, c, sub):
            return
        if not await self.mm_common(c, sub):
            if self.faults.on('lu_mm_failed_unanswered', imsi):
                print('VLR: fault: no LOCATION UPDATING REJECT after the failed authentication or ciphering',
                      flush=True)
                return
            c.send_dtap(dtap.lu_reject(hlr_causes.reject_cause(c)))
            await self.clear(c)
            return
        plmn = c.cell.get('plmn', OWN_PLMN)
        if plmn != OWN_PLMN and not self.faults.on('iu_lu_foreign_plmn', imsi):
            # A cell of another network: refused without asking the HLR
            # (TS 24.008 4.4.4.7, cause #11).
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_PLMN_NOT_ALLOWED))
            await self.clear(c)
            return
        if plmn != OWN_PLMN:
            print('A: fault: location update of %s in the foreign PLMN %s' % (imsi, plmn.hex()),
                  flush=True)
        res = await self.hlr_update_location(sub)
        lac = c.cell.get('lac', 0)
        if c.link.conns.get(c.ours) is not c:
            # The BSC released the connection while the HLR was asked (TC_lu_disconnect): the
            # update ends with it, and no reject goes out on a connection that is gone, as the
            # real MSC's recording shows.
            print('A: connection released during the update of %s: nothing sent' % imsi, flush=True)
            return
        if res is None:
            c.send_dtap(dtap.lu_reject(hlr_causes.hlr_reject_cause(self, imsi, res)))
            await self.clear(c)
            return
        if res['type'] == gsup.UL_ERR and not (self.faults.on('lu_imsi_reject', imsi) or
                                               self.faults.on('iu_lu_imsi_reject', imsi)):
            c.send_dtap(dtap.lu_reject(hlr_causes.hlr_reject_cause(self, imsi, res)))
            await self.clear(c)
            return
        if res['type'] == gsup.UL_ERR:
            print('A: fault: LU ACCEPT after the HLR refused %s' % imsi, flush=True)
        hlr_number = res['ies'].get(gsup.IE_HLR_NUMBER, b'')
        if len(hlr_number) > gsup.HLR_NUMBER_MAX and self.faults.on('gsup_hlr_number_reject_mobile_cause'):
            # the HLR's fault blamed on the mobile's message
            print('GSUP: fault: HLR Number of %d octets: the update rejected with #96' % len(hlr_number), flush=True)
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_INVALID_MANDATORY_INFO))
            await self.clear(c)
            return
        if len(hlr_number) > gsup.HLR_NUMBER_MAX and self.faults.on('gsup_limit_truncated'):
            print('GSUP: fault: HLR Number of %d octets cut to %d and taken' % (len(hlr_number), gsup.HLR_NUMBER_MAX),
                  flush=True)
        elif len(hlr_number) > gsup.HLR_NUMBER_MAX:
            # GSUP is no MAP: the update's result does not depend on the HLR Number, which the
            # VLR drops and accepts the update, as the real MSC does
            print('GSUP: HLR Number of %d octets, at most %d: dropped, the update accepted' %
                  (len(hlr_number), gsup.HLR_NUMBER_MAX), flush=True)
        if self.faults.on('iu_multi_lu_reject_one', imsi):
            print('Iu: fault: location update of %s rejected' % imsi, flush=True)
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_NETWORK_FAILURE))
            await self.clear(c)
            return
        if not await imei.lu_after_hlr(self, c, sub):
            return
        tmsi = self.new_tmsi() if self.assign_tmsi else None
        if tmsi and self.faults.on('lu_imsi_noauth_tmsi', imsi):
            print('A: fault: LU ACCEPT without TMSI for %s' % imsi, flush=True)
            tmsi = None
        if self.lu_delay:
            await asyncio.sleep(self.lu_delay)
        if self.faults.on('lu_accept_old_lai'):
            # the LAI the mobile gave, its last one, instead of the serving cell's
            print('A: fault: LU ACCEPT with the LAI of the request', flush=True)
            plmn, lac = m['lai'][:3], int.from_bytes(m['lai'][3:5], 'big')
        c.send_dtap(dtap.lu_accept(plmn, lac, tmsi))
        sub.attached = True
        cancel.located(sub)
        auth_mm.reachable(self, sub)
        if self.sgs:
            self.sgs.left_for_a(sub)
        if sub.lac is not None and auth_mm.deviates(self, auth_mm.KEEPS_OLD_CELL, c):
            print('A: fault: the VLR keeps the old cell of %s' % imsi, flush=True)
        else:
            sub.lac, sub.ci = c.cell.get('lac'), c.cell.get('ci')
        sub.ran = c.ran
        if tmsi:
            done = await auth_mm.await_mobile(self, c, [dtap.MM_TMSI_REALLOC_COMPLETE],
                                              auth_mm.timer(self, c, 'T3250'),
                                              'the TMSI in the LOCATION UPDATING ACCEPT')
            # Unconfirmed, the new TMSI is not used (24.008 4.3.1.5), and at
            # T3250's expiry the update is aborted and the connection released.
            sub.tmsi = tmsi if done else None
            if not done:
                await self.clear(c)
                return
            if self.faults.on('lu_ends_at_tmsi_complete', imsi):
                # as an MSC that takes the TMSI's confirmation for the update's last message
                print('MM: fault: the update of %s ended at its TMSI REALLOCATION COMPLETE' % imsi, flush=True)
                await self.clear(c)
                return
        mm_info.send_after_update(self, c, m.get('lu_type', 0))
        if await self.sms.location_updated(c, sub):
            return
        if c.ran != 'utran' and self.faults.on('common_id_late_other_imsi'):
            # a COMMON ID no step awaits, naming another subscriber, as from a connection's
            # record reused uncleared
            print('A: fault: a second COMMON ID with another IMSI at the end of the update', flush=True)
            c.send(bssmap.common_id(dtap.imsi_mi('262420000054998')))
        await self.clear(c)

    async def mm_common(self, c, sub, security=True):
        """Authentication and security where the RAN needs them (Iu always
        does), then the subscriber's IMSI to the RAN (48.008 3.1.17, 25.413
        8.15); False when the first two fail.  security False leaves the
        ciphering out (a group call's set-up on A)."""
        if not await c.authenticate(self, sub.imsi):
            return False
        if security and not await c.start_security():
            return False
        # A mobile that CS fallback brought from E-UTRAN: the PLMN it used
        # there, for the BSS's way back (48.008 3.2.1.68).
        plmn = self.sgs.last_eutran_plmn(sub) if self.sgs and getattr(c, 'csfb', False) else None
        if plmn is not None and self.faults.on('sgs_csfb_common_id_plmn_missing'):
            print('A: fault: the COMMON ID of a CS fallback connection without the last used E-UTRAN PLMN',
                  flush=True)
            plmn = None
        c.send(bssmap.common_id(dtap.imsi_mi(sub.imsi), plmn))
        return True

    async def hlr_update_location(self, sub, timeout=10.0):
        """UpdateLocation: answers the HLR's InsertSubscriberData on the way;
        the result or error, None when the HLR is silent."""
        domain = gsup.CN_DOMAIN_CS
        if self.faults.on('gsup_ul_ps_domain', sub.imsi):
            print('GSUP: fault: UpdateLocation request with CN Domain PS', flush=True)
            domain = gsup.CN_DOMAIN_PS
        msg = gsup.ul_req(sub.imsi, domain)
        if self.faults.on('gsup_ul_req_undecodable', sub.imsi):
            # The IMSI whole, its CN Domain cut to no octets: no decoder reads the request.
            print('GSUP: fault: UpdateLocation request with a CN Domain of no octets', flush=True)
            msg = gsup.ul_req_undecodable(sub.imsi)
        return await self.hlr_request(sub.imsi, msg, timeout)

    async def hlr_request(self, imsi, msg, timeout=10.0):
        """msg to the HLR; its result or error for the IMSI, None when the
        HLR is silent."""
        if not self.gsup:
            return None
        fut = asyncio.get_running_loop().create_future()
        self.gsup_waiters[imsi] = fut
        self.gsup.send(msg)
        try:
            return await asyncio.wait_for(fut, timeout)
        except asyncio.TimeoutError:
            return None
        finally:
            self.gsup_waiters.pop(imsi, None)

    async def on_gsup(self, m):
        imsi = m.get('imsi')
        if gsup.closed_at_row(self, m):
            return
        if handover.on_gsup(self, m):
            return
        if self.sms.on_gsup(m):
            return
        if cancel.on_gsup(self, m):
            return
        if m['type'] == gsup.ISD_REQ and imsi and len(m['ies'][gsup.IE_IMSI]) > gsup.IMSI_MAX:
            if not self.faults.on('gsup_limit_truncated'):
                # As the real MSC of the recordings: an IMSI that does not decode names no
                # subscriber, and GSUP addresses every answer by its IMSI: dropped unanswered.
                print('GSUP: IMSI of %d octets, at most %d: the request dropped unanswered' %
                      (len(m['ies'][gsup.IE_IMSI]), gsup.IMSI_MAX), flush=True)
                self.gsup_dropped_undecodable = True
                return
            print('GSUP: fault: IMSI of %d octets cut to %d and taken' % (len(m['ies'][gsup.IE_IMSI]), gsup.IMSI_MAX),
                  flush=True)
            # the 15 digits an IMSI has at most (23.003 2.2), the filler's place dropped
            imsi = gsup.tbcd_digits(m['ies'][gsup.IE_IMSI][:gsup.IMSI_MAX])[:2 * gsup.IMSI_MAX - 1]
        if m['type'] == gsup.ISD_REQ and imsi and self.gsup_dropped_undecodable:
            self.gsup_dropped_undecodable = False
            if self.faults.on('gsup_limit_dropped_stuck'):
                print('GSUP: fault: the InsertSubscriberData request after one dropped left unanswered too',
                      flush=True)
                return
        if m['type'] == gsup.ISD_REQ and imsi:
            msisdn = m['ies'].get(gsup.IE_MSISDN)
            if msisdn is not None and len(msisdn) > gsup.MSISDN_MAX and self.faults.on('gsup_limit_as_recorded'):
                print('GSUP: fault: MSISDN of %d octets kept cut to 15 digits' % len(msisdn), flush=True)
                msisdn = bytes([8]) + msisdn[1:9]
                self.subscriber(imsi).msisdn = gsup.msisdn_digits(msisdn)[:15]
                msisdn = None
            if msisdn is not None and len(msisdn) > gsup.MSISDN_MAX:
                if not self.faults.on('gsup_limit_truncated'):
                    print('GSUP: MSISDN of %d octets, at most %d: INSERT DATA ERROR' % (len(msisdn), gsup.MSISDN_MAX),
                          flush=True)
                    self.gsup.send(gsup.isd_err(imsi, gsup.CAUSE_INVALID_MANDATORY_INFO))
                    return
                print('GSUP: fault: MSISDN of %d octets cut to %d and taken' % (len(msisdn), gsup.MSISDN_MAX),
                      flush=True)
                # the digits that fit, behind their length
                msisdn = bytes([gsup.MSISDN_MAX - 1]) + msisdn[1:gsup.MSISDN_MAX]
            if msisdn:
                self.subscriber(imsi).msisdn = gsup.msisdn_digits(msisdn)
            res = gsup.isd_res(imsi)
            if self.faults.on('gsup_isd_res_length_past_end', imsi):
                print('GSUP: fault: INSERT DATA RESULT whose Message Class claims 4 octets where 1 follows',
                      flush=True)
                res = res[:-2] + bytes([4]) + res[-1:]
            if self.faults.on('gsup_isd_res_not_in_type', imsi):
                print('GSUP: fault: INSERT DATA RESULT with a Cause, which the message type does not have',
                      flush=True)
                res = res + bytes([gsup.IE_CAUSE, 1, 17])
            self.gsup.send(res)
        elif m['type'] in ussd.GSUP_TYPES:
            self.ss.on_gsup(m)
        elif m['type'] in (gsup.PURGE_RES, gsup.PURGE_ERR):
            # The HLR's answer to a purge, which nothing waits for.
            print('GSUP: %s for %s' % (gsup.NAMES[m['type']], imsi), flush=True)
        elif m['type'] in (gsup.UL_RES, gsup.UL_ERR, gsup.SAI_RES, gsup.SAI_ERR) + imei.HLR_ANSWERS:
            fut = self.gsup_waiters.get(imsi)
            if fut and not fut.done():
                fut.set_result(m)

    async def imsi_detach(self, c, m):
        """The mobile's IMSI DETACH INDICATION m on connection c: the subscriber it names
        detached and purged at the HLR, the connection cleared."""
        sub = self.by_identity(m['mi'])
        if sub is not None and m['mi'][0] == 'tmsi' and self.faults.on('imsi_detach_tmsi_ignored'):
            print('A: fault: IMSI DETACH by the TMSI of %s not taken' % sub.imsi, flush=True)
            sub = None
        self.counters.detached(sub)
        if sub is not None:
            self.identity_change(sub, c, detach=True)
            # Detached: the VLR purges the subscriber at the HLR, for
            # the circuit-switched domain (29.002 19.1.4), and holds its
            # record no more.
            sub.attached = False
            if self.gsup:
                self.gsup.send(gsup.purge_ms_req(sub.imsi))
                if self.faults.on('purge_ms_ps_after_cs', sub.imsi):
                    # a second purge, for the domain an MSC's VLR does not serve: no step
                    # waits for it, the handler's end sweep judges it
                    print('A: fault: a PURGE MS for the PS domain after the CS one', flush=True)
                    self.gsup.send(gsup.purge_ms_req(sub.imsi, domain=gsup.CN_DOMAIN_PS))
                if self.faults.on('purge_ms_ps_unowned'):
                    # the purge of another subscriber, one of no handler of the test case (as a
                    # VLR purges those an earlier test case left), for the PS domain: the GSUP
                    # emulation answers it as the HLR and the handler's end judges it
                    print('A: fault: a PURGE MS for the PS domain of a subscriber of no handler', flush=True)
                    self.gsup.send(gsup.purge_ms_req('262420000054999', domain=gsup.CN_DOMAIN_PS))
                sub.purged = True
            # A real MSC tells the ESMEs too, right after the purge and before it
            # clears the connection: an alert_notification saying the subscriber
            # unavailable (SMPP 3.4 5.3.2.30).
            self.sms.alert(sub, sms.MS_UNAVAILABLE)
        await self.clear(c)
