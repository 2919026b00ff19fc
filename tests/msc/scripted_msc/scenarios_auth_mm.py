"""Scenarios of the authentication and MM procedures (auth_mm.py): the
authentication reject procedure, the UMTS re-synchronisation, the
supervision timers T3250, T3260 and T3270, and CM SERVICE ABORT.  By default
the MSC plays 3GPP's behaviour; each fault plays what the newer release does
instead: LU REJECT #3 without AUTHENTICATION REJECT, CM SERVICE ABORT not
understood, and its connection set-up guard (--conn-guard, the suite's
MSC_Settings.mp_msc_conn_setup_guard), which rejects with #22 at its end,
counted from the COMPLETE LAYER 3, before T3250, T3260 or T3270 could expire
(the CTest msc_couplings holds the guard of their runs under those timers).  Two more
refuse at once a location update or CM service that the test case expects
accepted, which ends the handler's wait naming the reject.  The guard's
scenarios of test cases whose subscribers other scenarios use, or whose
mobile names no known identity (an unknown TMSI), have no subscriber: they
apply to every connection; so has the ignored abort whose request is then
rejected with #188, as the recording of that release shows, beside the
ignored abort of the same test case that rejects with #34."""
from scenarios import Scenario
import timer_faults


def _no_reject(after):
    return ('^\\[auth-reject\\] no AUTHENTICATION REJECT after %s [(]24[.]008 4[.]3[.]2[.]5[)]: '
            'LOCATION UPDATING REJECT #3 instead$' % after)


def _guard_early(tmr, after, clause):
    """The connection set-up guard's reject #22 during the update, named as the early expiry of
    the timer the test case awaits."""
    return timer_faults.reason('early', tmr, 'LOCATION UPDATING REJECT #22', after, 12.0, 'mp_' + tmr.lower(),
                               '24.008 %s, Table 11.2' % clause)


def _guard(tmr, after, clause, outcome=None):
    """That early reject, and where the clause aborts the procedure without one, the timer's
    deviation of the reject (outcome: what the clause does instead)."""
    early = _guard_early(tmr, after, clause)
    if outcome is None:
        return '^' + early + '$'
    return ('^2 deviations: %s. \\[t%s-expiry\\] LOCATION UPDATING REJECT #22 [0-9.]+ s after %s: %s at the expiry '
            'of %s [(]12[.]0 s, 24[.]008 %s, Table 11[.]2[)], never rejected$'
            % (early, tmr[1:], after, outcome, tmr, clause.replace('.', '[.]')))


_NO_AUTH_REJECT = 'no AUTHENTICATION REJECT: the request rejected with #3 (the newer release)'
_GUARD = ('the connection set-up guard rejects with #22 at its end, counted from the COMPLETE LAYER 3, before the '
          'timer the procedure runs (the newer release)')
_T3260 = _guard('T3260', 'the AUTHENTICATION REQUEST', '4.3.2.6',
                'the procedure is aborted and the connection released')
_T3270 = _guard('T3270', 'the IDENTITY REQUEST', '4.3.3.3')
_T3250 = _guard('T3250', 'the LOCATION UPDATING ACCEPT with a TMSI', '4.3.1.5',
                'an accepted update is aborted and released')
NO_ABORT_FAULT = 'CM SERVICE ABORT not understood, ignored (the newer release)'
NO_ABORT = ('^\\[cm-serv-abort\\] no release within 5[.]0 s after CM SERVICE ABORT [(]24[.]008 4[.]5[.]1[.]7: the establishment is '
             'aborted and the connection released[)]$')
REJECT_188_FAULT = (NO_ABORT_FAULT + ', and the abandoned request rejected with #188 at T3260\'s expiry, a cause '
                    '24.008 10.5.3.6 does not define (the newer release)')
REJECT_188 = ('^2 deviations: ' + NO_ABORT[1:-1] + '. \\[cm-serv-reject-cause-defined\\] CM SERVICE REJECT: cause #188 '
              '[(]unassigned[)], expected one 24[.]008 10[.]5[.]3[.]6 defines [(]a mobile takes any other for #34 service '
              'option temporarily out of order[)]$')
T3260_REJECT_188_FAULT = ('the update whose AUTHENTICATION REQUEST the mobile leaves unanswered rejected with #188 at '
                          'T3260\'s expiry, a cause 24.008 10.5.3.6 does not define, where 3GPP aborts it (the real MSC)')
T3260_REJECT_188 = ('^2 deviations: \\[lu-reject-cause-defined\\] LOCATION UPDATING REJECT: cause #188 [(]unassigned[)], '
                    'expected one 24[.]008 10[.]5[.]3[.]6 defines [(]a mobile takes any other for #34 service option '
                    'temporarily out of order[)]. \\[t3260-expiry\\] LOCATION UPDATING REJECT #188 [0-9.]+ s after the '
                    'AUTHENTICATION REQUEST: the procedure is aborted and the connection released at the expiry of T3260 '
                    '[(]12[.]0 s, 24[.]008 4[.]3[.]2[.]6, Table 11[.]2[)], never rejected$')
_RESYNC = ('^\\[gsup-sai-resync-auts\\] SendAuthInfo request after AUTHENTICATION FAILURE #21 synch failure without the AUTS and the RAND '
           'of the failed challenge [(]33[.]102 6[.]3[.]5, 24[.]008 4[.]3[.]2[.]5, 4[.]3[.]2[.]6[)]: ')
_SYNCH_AGAIN = 'a second AUTHENTICATION FAILURE #21 synch failure'
_SECOND_VECTOR = ("^\\[auth-request-vector\\] AUTHENTICATION REQUEST: RAND of the HLR's vector 2 of 3, expected "
                  "0x[0-9A-F]{32}, the HLR's vector 1 of 3, the next unused [(]33[.]102 6[.]3[.]2, 6[.]3[.]3, 6[.]3[.]5[)]$")


def _mm_timer(when, tmr, after, clause):
    """The reason of a supervision timer run early or late: the connection released outside the
    window around 12 s, the timer's setting (MSC_Settings.mp_t32x0)."""
    return '^' + timer_faults.reason(when, tmr, 'the connection released', after, 12.0, 'mp_' + tmr.lower(),
                                     '24.008 %s, Table 11.2' % clause) + '$'


_TIMER_FAULT = '%s runs %s (%s s instead of 12 s, 24.008 Table 11.2)'
# The three timers on A, each run early and late: the test case names when its release came.
_MM_TIMERS = [('T3250', 'TC_lu_imsi_timeout_tmsi_realloc', 'the LOCATION UPDATING ACCEPT with a TMSI', '4.3.1.5'),
              ('T3260', 'TC_lu_t3260', 'the AUTHENTICATION REQUEST', '4.3.2.6'),
              ('T3270', 'TC_lu_tmsi_t3270', 'the IDENTITY REQUEST', '4.3.3.3')]

# A request refused at once: the step the handler waited in, the reject and the RAN it came on.
_REFUSED = (r'^waiting for %s [(]since [0-9:.]+[)], got %s cause #17 on %s: the MSC refused the '
            r'procedure$')

SCENARIOS = [
    Scenario('lu_mm_failed_unanswered', 'TC_lu_imsi_auth_tmsi_encr_3_1', None,
             'the update that no permitted algorithm can cipher neither rejected nor released: the VLR '
             'falls silent',
             {'TC_lu_imsi_auth_tmsi_encr_3_1': r'^Timeout waiting for LOCATION UPDATING REJECT on BSC 0 in '
                                               r'f_lu_no_common_a5 [(]since [0-9:.]+[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, '
                                               r'nothing at the head of a queue$'}),
    # No subscriber: the mobile names only an unknown TMSI.
    Scenario('mm_id_resp_no_identity_kept', 'TC_mm_id_resp_no_identity', None,
             'an IDENTITY RESPONSE that names nobody answered with an MM STATUS #96, the connection kept '
             'past T3270',
             {'TC_mm_id_resp_no_identity': r'^no release within T3270 [(]12[.]0 s, 24[.]008 '
                                           r'4[.]3[.]3[.]3, Table 11[.]2[)] and a margin of 26[.]0 '
                                           r's after the IDENTITY REQUEST. waited [0-9]+[.][0-9] '
                                           r's. at the head of the queue of BSC 0 since '
                                           r'[0-9]+[.][0-9] s into the wait: MM STATUS cause #96$'}),
    Scenario('auth_2g_fail', 'TC_lu_auth_2G_fail', 23, _NO_AUTH_REJECT,
             {'TC_lu_auth_2G_fail': _no_reject('the wrong SRES')}),
    Scenario('auth_gsm_with_autn', 'TC_lu_auth_2G_fail', None, 'a GSM challenge with an AUTN of zeros',
             {'TC_lu_auth_2G_fail': r'^\[auth-request-gsm-no-autn\] AUTHENTICATION REQUEST of a '
                                    r'GSM challenge: AUTN 0x0+, expected none: AUTN goes with a '
                                    r'UMTS challenge alone [(]24[.]008 9[.]2[.]2[.]1[)]$'}),
    Scenario('auth_request_cksn_7', 'TC_lu_auth_2G_fail', None, 'an AUTHENTICATION REQUEST whose CKSN is 7, no key',
             {'TC_lu_auth_2G_fail': r'^\[auth-request-cksn\] AUTHENTICATION REQUEST: CKSN 7 [(]no '
                                    r'key is available[)], expected one of 0 to 6, the sequence '
                                    r'number the network gives the new key [(]24[.]008 '
                                    r'4[.]3[.]2[.]1, 10[.]5[.]1[.]2[)]$'}),
    Scenario('auth_reject_res_2g', 'TC_lu_auth_reject_sres', 3400, _NO_AUTH_REJECT,
             {'TC_lu_auth_reject_sres': _no_reject('the wrong SRES')}),
    Scenario('auth_reject_res_3g', 'TC_lu_auth_reject_res', 3401, _NO_AUTH_REJECT,
             {'TC_lu_auth_reject_res': _no_reject('the wrong RES')}),
    Scenario('auth_reject_tmsi_res', 'TC_lu_tmsi_auth_reject_sres', 3402, _NO_AUTH_REJECT,
             {'TC_lu_tmsi_auth_reject_sres': _no_reject('the wrong SRES of a LU by TMSI')}),
    Scenario('auth_reject_identity_again', 'TC_lu_tmsi_auth_reject_sres', None,
             'a second IDENTITY REQUEST after the identification of the authentication reject procedure',
             {'TC_lu_tmsi_auth_reject_sres': r'^\[auth-reject-identity-again\] IDENTITY REQUEST '
                                             r'again after the wrong SRES of a LU by TMSI and the '
                                             r"mobile's IMSI in its IDENTITY RESPONSE, expected "
                                             r'AUTHENTICATION REJECT [(]24[.]008 4[.]3[.]2[.]5[)]$'}),
    Scenario('auth_reject_identity_after_identified', 'TC_lu_unknown_tmsi_auth_resync_wrong_res', 56000,
             'the IMSI that an unknown TMSI made the MSC ask for before the authentication asked for again '
             'after the second failure, before the reject',
             {'TC_lu_unknown_tmsi_auth_resync_wrong_res': r'^\[auth-reject-identity-again\] IDENTITY REQUEST again '
                                                          r'after the wrong RES to the re-synchronised challenge '
                                                          r"and the mobile's IMSI in its IDENTITY RESPONSE, "
                                                          r'expected AUTHENTICATION REJECT [(]24[.]008 '
                                                          r'4[.]3[.]2[.]5[)]$'}),
    Scenario('auth_fail_mac', 'TC_lu_auth_fail_mac', 3403, _NO_AUTH_REJECT,
             {'TC_lu_auth_fail_mac': _no_reject('AUTHENTICATION FAILURE #20 MAC failure')}),
    Scenario('auth_fail_gsm_unacceptable', 'TC_lu_auth_fail_gsm_unacceptable', 3404, _NO_AUTH_REJECT,
             {'TC_lu_auth_fail_gsm_unacceptable': _no_reject('AUTHENTICATION FAILURE #23 GSM authentication unacceptable')}),
    Scenario('iu_auth_reject_res', 'TC_iu_lu_auth_reject_res', 3450, _NO_AUTH_REJECT,
             {'TC_iu_lu_auth_reject_res': _no_reject('the wrong RES')}),
    Scenario('auth_resync', 'TC_lu_auth_resync', 3410,
             'the re-synchronisation asks the HLR for a vector without AUTS and RAND',
             {'TC_lu_auth_resync': _RESYNC}),
    Scenario('iu_auth_resync', 'TC_iu_lu_auth_resync', 3460,
             'the re-synchronisation asks the HLR for a vector without AUTS and RAND',
             {'TC_iu_lu_auth_resync': _RESYNC}),
    # No subscriber: TC_lu_auth_resync's and TC_iu_lu_auth_resync's are auth_resync's and
    # iu_auth_resync's.
    Scenario('auth_resync_second_vector', 'TC_lu_auth_resync', None,
             'the challenge after the re-synchronisation takes the second of the HLR\'s new vectors',
             {tc: _SECOND_VECTOR for tc in ('TC_lu_auth_resync', 'TC_iu_lu_auth_resync')}),
    Scenario('auth_resync_fail_again', 'TC_lu_auth_resync_fail_again', 3411, _NO_AUTH_REJECT,
             {'TC_lu_auth_resync_fail_again': _no_reject(_SYNCH_AGAIN)}),
    Scenario('iu_auth_resync_fail_again', 'TC_iu_lu_auth_resync_fail_again', 3461, _NO_AUTH_REJECT,
             {'TC_iu_lu_auth_resync_fail_again': _no_reject(_SYNCH_AGAIN)}),
    Scenario('t3260_2g', 'TC_lu_t3260', 3420, _GUARD, {'TC_lu_t3260': _T3260}),
    Scenario('t3260_3g', 'TC_lu_auth3g_t3260', 3421, _GUARD, {'TC_lu_auth3g_t3260': _T3260}),
    # No subscriber: the three T3260 test cases (A, A with UMTS AKA, Iu) show it.
    Scenario('t3260_reject_188', 'TC_lu_t3260', None, T3260_REJECT_188_FAULT, {}),
    Scenario('t3270', 'TC_lu_tmsi_t3270', None, _GUARD, {'TC_lu_tmsi_t3270': _T3270}),
    Scenario('iu_t3260', 'TC_iu_lu_t3260', 3470, _GUARD, {'TC_iu_lu_t3260': _T3260}),
    Scenario('iu_t3270', 'TC_iu_lu_t3270', None, _GUARD, {'TC_iu_lu_t3270': _T3270}),
    Scenario('conn_guard_tmsi_realloc', 'TC_lu_imsi_timeout_tmsi_realloc', None, _GUARD, {'TC_lu_imsi_timeout_tmsi_realloc': _T3250}),
    Scenario('iu_conn_guard_tmsi_realloc', 'TC_iu_lu_imsi_timeout_tmsi_realloc', None, _GUARD, {'TC_iu_lu_imsi_timeout_tmsi_realloc': _T3250}),
    Scenario('conn_guard_lu_by_imei', 'TC_lu_by_imei', None, _GUARD, {'TC_lu_by_imei': _T3270}),
    Scenario('iu_conn_guard_lu_by_imei', 'TC_iu_lu_by_imei', None, _GUARD, {'TC_iu_lu_by_imei': _T3270}),
    Scenario('cm_serv_abort_mo_call', 'TC_cm_serv_abort_mo_call', 3430,
             NO_ABORT_FAULT,
             {'TC_cm_serv_abort_mo_call': NO_ABORT}),
    Scenario('cm_serv_abort_sms', 'TC_cm_serv_abort_sms', 3431,
             NO_ABORT_FAULT,
             {'TC_cm_serv_abort_sms': NO_ABORT}),
    Scenario('cm_serv_abort_ss', 'TC_cm_serv_abort_ss', 3432,
             NO_ABORT_FAULT,
             {'TC_cm_serv_abort_ss': NO_ABORT}),
    Scenario('cm_serv_abort_reject_188', 'TC_cm_serv_abort_mo_call', None, REJECT_188_FAULT,
             {'TC_cm_serv_abort_mo_call': REJECT_188}),
    # No subscriber: each refuses every request of its kind, in runs of test cases that expect
    # it accepted; the reject ends the handler's wait, named, on whichever interface the wait
    # stood (the HLR's SendAuthInfo, the COMMON ID), and no guard runs out.
    Scenario('lu_refused_at_once', 'TC_lu_imsi_auth_tmsi', None,
             'every LOCATION UPDATING REQUEST refused with #17 at once, before any procedure, the HLR never asked',
             {'TC_lu_imsi_auth_tmsi': _REFUSED % ('GSUP SendAuthInfo request on GSUP in f_mm_auth',
                                                  'LOCATION UPDATING REJECT', 'BSC 0'),
              'TC_lu_imsi_noauth_tmsi': _REFUSED % ('COMMON ID on BSC 0 in f_expect_common_id',
                                                    'LOCATION UPDATING REJECT', 'BSC 0'),
              'TC_iu_lu_and_mo_call': _REFUSED % ('GSUP SendAuthInfo request on GSUP in f_mm_auth',
                                                  'LOCATION UPDATING REJECT', 'RNC 2')}),
    Scenario('cm_service_refused', 'TC_lu_and_mo_call', None,
             'every CM SERVICE REQUEST of a known subscriber refused with #17 at once, before any procedure',
             {'TC_lu_and_mo_call': _REFUSED % ('COMMON ID on BSC 0 in f_expect_common_id',
                                               'CM SERVICE REJECT', 'BSC 0'),
              'TC_iu_lu_and_mo_call': _REFUSED % ('GSUP SendAuthInfo request on GSUP in f_mm_auth',
                                                  'CM SERVICE REJECT', 'RNC 2')}),
    # The emergency call by IMEI identified instead of refused: the wait for its CM SERVICE REJECT
    # ends at the IDENTITY REQUEST, named.
    Scenario('emerg_call_imei_identified', 'TC_emerg_call_imei_reject', None,
             'the emergency call by IMEI answered with an IDENTITY REQUEST for the IMSI, not refused',
             {'TC_emerg_call_imei_reject': r'^waiting for CM SERVICE REJECT .*on BSC 0 in '
                                           r'f_tc_emerg_call_imei_reject [(]since [0-9:.]+[)], got IDENTITY REQUEST '
                                           r'on BSC 0: the MSC asked the mobile of the emergency call by IMEI for an '
                                           r'identity instead of refusing the call, expected CM SERVICE REJECT #5 '
                                           r'IMEI not accepted [(]24[.]008 4[.]5[.]1[.]5[)]$'}),
    # No subscriber: the update's wait for the HLR's SendAuthInfo request (once the vectors came,
    # for the challenge) ends on what the MSC did instead, at once, or on its own bound where the
    # MSC did nothing; no guard runs out.
    Scenario('lu_never_served', 'TC_lu_imsi_auth_tmsi', None,
             'every LOCATION UPDATING REQUEST taken and left: neither the HLR asked nor the mobile answered',
             {'TC_lu_imsi_auth_tmsi': r'^Timeout waiting for GSUP SendAuthInfo request on GSUP in f_mm_auth '
                                      r'[(]since [0-9:.]+[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the head of a queue$'}),
    Scenario('auth_never_challenged', 'TC_lu_imsi_auth_tmsi', None,
             "the HLR's vectors taken and the mobile never challenged: no AUTHENTICATION REQUEST, the "
             'connection left',
             {'TC_lu_imsi_auth_tmsi': r'^Timeout waiting for AUTHENTICATION REQUEST on BSC 0 in f_mm_auth '
                                      r'[(]since [0-9:.]+[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the head of a queue$'}),
    Scenario('lu_released_at_once', 'TC_lu_imsi_auth_tmsi', None,
             'the connection of every LOCATION UPDATING REQUEST released at once, without a reject or a CLEAR '
             'COMMAND, the HLR never asked',
             {'TC_lu_imsi_auth_tmsi': r'^waiting for GSUP SendAuthInfo request on GSUP in f_mm_auth [(]since '
                                      r'[0-9:.]+[)], got SCCP RELEASED on BSC 0: the MSC released the connection$'}),
    Scenario('auth_skipped', 'TC_lu_imsi_auth_tmsi', None,
             'no authentication where the network asks for it: the HLR asked to update the location at once',
             {'TC_lu_imsi_auth_tmsi': r'^waiting for GSUP SendAuthInfo request on GSUP in f_mm_auth [(]since '
                                      r'[0-9:.]+[)], got UPDATE LOCATION REQUEST on GSUP: the MSC sent another '
                                      r'message than the step awaits$'}),
]
# No subscriber: the fault holds for whoever the run has, whose run holds the timer's test case alone.
for _tmr, _tc, _after, _clause in _MM_TIMERS:
    for _when, _factor in (('early', timer_faults.EARLY), ('late', timer_faults.LATE)):
        SCENARIOS.append(Scenario('%s_%s' % (_tmr.lower(), _when), _tc, None,
                                  _TIMER_FAULT % (_tmr, _when, '%g' % (12.0 * _factor)),
                                  {_tc: _mm_timer(_when, _tmr, _after, _clause)}))
DETACH_AT_T3212_FAULT = ('the subscriber detached when T3212 runs out, without the mobile reachable timer\'s '
                         'margin (the newer release)')
DETACHED_EARLY = ('^\\[implicit-detach\\] implicitly detached [0-9.]+ s after its update, before the mobile reachable timer [(]T3212 10 s '
                  '[+] 240[.]0 s, 24[.]008 4[.]4[.]2[)] could expire$')
SCENARIOS.append(Scenario('implicit_detach', 'TC_lu_implicit_detach', 3442, DETACH_AT_T3212_FAULT,
                          {'TC_lu_implicit_detach': DETACHED_EARLY}))
# The subscribers that earlier test cases left attached, expired by the shortened T3212: the
# HLR answers the purge of each, but no other message for one of them.
SCENARIOS.append(Scenario(
    'implicit_detach_others_asked', 'TC_lu_implicit_detach', None,
    'the VLR asks the HLR for the authentication of each subscriber it expires instead of purging it',
    {'TC_lu_implicit_detach': r"^emulation/gsup/GSUP_Emulation[.]ttcn:[0-9]+: Couldn't find "
                              r'GsupExpect for incoming imsi 262420000000001$'}))
# A PURGE MS with an element the procedure gave no value: the HLR never sent an HLR Number.
SCENARIOS.append(Scenario(
    'purge_empty_hlr_number', 'TC_lu_implicit_detach', None,
    'the PURGE MS of every subscriber the VLR expires carries an empty HLR Number element',
    {'TC_lu_implicit_detach': r'^\[gsup-empty-element\] GSUP PURGE_MS_REQUEST: element '
                              r'HLR_NUMBER_IE empty, expected it left out where the procedure '
                              r'gave it no value$'}))
# A VLR that keeps the record of the subscriber it detached implicitly: the HLR, never told,
# would still route calls and short messages to this VLR.
SCENARIOS.append(Scenario(
    'implicit_detach_not_purged', 'TC_lu_implicit_detach', None,
    'no PURGE MS for the subscriber the VLR detached implicitly',
    {'TC_lu_implicit_detach': r'^Timeout waiting for PURGE MS REQUEST on GSUP in f_tc_am_implicit_detach '
                              r'[(]since [0-9:.]+[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the head of a queue$'}))
SCENARIOS.append(Scenario(
    'lu_normal_other_la', 'TC_lu_normal_other_la', 3441,
    'the VLR keeps the cell of the attach after a normal update from another location area',
    {'TC_lu_normal_other_la': r'^show subscriber imsi [0-9]+ conn shows mismatching LAC / cell ID '
                              r'in the VLR part'}))
SCENARIOS.append(Scenario(
    'auth_reuse_cksn_changed', 'TC_cm_serv_cksn_none', None,
    'the GSM triplet challenged again with a CKSN other than the one it had',
    {'TC_cm_serv_cksn_none': r'^\[auth-request-cksn-key-set\] AUTHENTICATION REQUEST: CKSN 1 with the '
                             r"HLR's vector 1 used before, expected 0, the CKSN it had: its key is the same "
                             r'[(]24[.]008 4[.]3[.]2[.]4[)]$'}))
# A row of TC_cm_serv_cksn_ciphered whose mobile has no key, ciphered unauthenticated: the row's
# token, and the words before the row's name.
_CKSN_NONE_CIPHERED = (r'\[cksn-none-authentication\] CKSN row %s [(]%sno key [(]CKSN 7[)], key re-use on[)]: '
                       r'CIPHER MODE COMMAND without authentication for a mobile that has no key [(]CKSN 7, '
                       r'24[.]008 4[.]3[.]2[.]4, 10[.]5[.]1[.]2[)]: ciphered with a key the mobile does not hold')
# The real MSC's fault of a VLR that compares the last key with CKSN 0 instead of the CKSN the
# mobile names: the mobile without a key (CKSN 7) is ciphered with the old key unauthenticated,
# the one whose key is numbered otherwise authenticated again.
SCENARIOS.append(Scenario(
    'cksn_compared_with_0', 'TC_cm_serv_cksn_ciphered', None,
    "the last key compared with CKSN 0, not with the CKSN of the mobile's CM SERVICE REQUEST",
    {'TC_cm_serv_cksn_ciphered': '^3 deviations: ' + _CKSN_NONE_CIPHERED % ('cksn-none-reuse-on', '') + '; ' +
                                 r"\[cksn-reuse\] CKSN row cksn-last-after-0-reuse-on [(]the last key's CKSN after "
                                 r"an update that named CKSN 0, key re-use on[)]: AUTHENTICATION REQUEST although the "
                                 r"mobile's CKSN 1 named the key of its last authentication, the MSC's key re-use is "
                                 r'on and authentication optional: the key is re-used for the ciphering [(]24[.]008 '
                                 r'4[.]3[.]2[.]4[)]; ' +
                                 _CKSN_NONE_CIPHERED % ('paging-cksn-none-reuse-on', 'PAGING RESPONSE with ') + '$',
     'TC_cm_serv_cksn_none': r'^\[cksn-none-authentication\] CM SERVICE ACCEPT without authentication for a '
                             r'mobile that has no key [(]CKSN 7, 24[.]008 4[.]3[.]2[.]4[)]$'}))
# A VLR that re-uses the last key although its key re-use is switched off.
SCENARIOS.append(Scenario(
    'key_reused_when_off', 'TC_cm_serv_cksn_ciphered', None,
    "the last key re-used for the mobile that names its CKSN although the MSC's key re-use is off",
    {'TC_cm_serv_cksn_ciphered': r'^\[cksn-reuse-off-authentication\] CKSN row cksn-last-reuse-off [(]the last '
                                 r"key's CKSN, key re-use off[)]: CIPHER MODE COMMAND without authentication although "
                                 r"the MSC's key re-use is off: the mobile's CKSN 0 named the key of its last "
                                 r'authentication, which the MSC must not take again [(]24[.]008 4[.]3[.]2[.]4[)]$'}))
# The BSC's CLEAR REQUEST of the accepted connection, on which the mobile asked for nothing,
# answered late, at a timer of the MSC's own.
SCENARIOS.append(Scenario(
    'cm_serv_clear_request_late', 'TC_cm_serv_cksn_reuse', None,
    "the BSC's CLEAR REQUEST of a connection with no procedure left on it answered 2 s late",
    {'TC_cm_serv_cksn_reuse': r'^\[clear-request-at-once\] CLEAR COMMAND 2[.][0-9] s after the CLEAR REQUEST '
                              r'of a connection with no procedure left on it, expected at once, within 1 s: '
                              r'the request leaves the MSC nothing to wait for, not a guard of its own '
                              r'[(]48[.]008 3[.]1[.]9[.]1; 25[.]413 8[.]5[.]1[)]$'}))
# The same request left unanswered: the connection cleared at the MSC's connection set-up guard,
# counted from its CM SERVICE ACCEPT.
SCENARIOS.append(Scenario(
    'cm_serv_clear_request_ignored', 'TC_cm_serv_cksn_reuse', None,
    "the BSC's CLEAR REQUEST of a connection with no procedure left on it ignored, the connection cleared at "
    "the MSC's connection set-up guard",
    {'TC_cm_serv_cksn_reuse': r'^\[clear-request-at-once\] CLEAR COMMAND [0-9]+[.][0-9] s after the CLEAR '
                              r'REQUEST of a connection with no procedure left on it, expected at once, within 1 s: '
                              r'the request leaves the MSC nothing to wait for, not a guard of its own '
                              r'[(]48[.]008 3[.]1[.]9[.]1; 25[.]413 8[.]5[.]1[)]$'}))
SCENARIOS.append(Scenario(
    'cksn_reuse', 'TC_cm_serv_cksn_reuse', 3445,
    'the mobile authenticated again although its CKSN names the last key and re-use is configured',
    {'TC_cm_serv_cksn_reuse': r"^\[cksn-reuse\] AUTHENTICATION REQUEST although the mobile's CKSN "
                              r'0 named the key of its last authentication and the MSC may re-use '
                              r'it [(]24[.]008 4[.]3[.]2[.]4[)]$'}))
