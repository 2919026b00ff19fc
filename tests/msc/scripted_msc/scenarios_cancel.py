"""Faults of the subscriber the HLR withdrew and of the group call service
the MSC does not offer: the CM SERVICE REJECT after Cancel Location with
#17 network failure instead of #4 IMSI unknown in VLR (24.008 4.5.1.1), the
cancelled subscriber's record kept in the VLR once its connection ended
(29.002 8.1.3: the VLR deletes it), and the CM SERVICE REQUEST for a voice
group call, with group calls disabled, rejected with #17 instead of #32
service option not supported.  The first two name no subscriber (index 33 of
TC_gsup_cancel is the group call tests' caller), applying to every
subscriber the HLR cancelled in the run; the last is
TC_cm_serv_req_vgcs_reject's (tests/msc/cancel)."""
from scenarios import Scenario

# Reasons that several fault runs share.
_CANCEL_CMSERV_REJECT_CAUSE = (r'^\[cm-serv-reject-cause-unknown\] CM SERVICE REJECT after the '
                               r"HLR's Cancel Location: cause #17 [(]network failure[)], expected "
                               r'#4 IMSI unknown in VLR [(]24[.]008 4[.]5[.]1[.]1, Annex G[.]1[)]$')
_CANCEL_RECORD_KEPT = (r"^\[gsup-cancel-record-deleted\] after the HLR's LOCATION CANCEL REQUEST and the "
                       r"end of the subscriber's connections: the VTY still shows its record, expected "
                       r'its record deleted [(]29[.]002 8[.]1[.]3[)]$')


SCENARIOS = [
    Scenario('cancel_cmserv_reject_cause', 'TC_gsup_cancel', None,
             "CM SERVICE REJECT #17 for the subscriber the HLR's Cancel Location withdrew",
             {'TC_gsup_cancel': _CANCEL_CMSERV_REJECT_CAUSE,
              'TC_iu_gsup_cancel': _CANCEL_CMSERV_REJECT_CAUSE}),
    Scenario('gsup_cancel_record_kept', 'TC_gsup_cancel', None,
             "the record of the subscriber the HLR's Cancel Location withdrew kept in the VLR, shown "
             "by the VTY, once its connection ended (no PURGE MS either)",
             {'TC_gsup_cancel': _CANCEL_RECORD_KEPT, 'TC_iu_gsup_cancel': _CANCEL_RECORD_KEPT}),
    Scenario('vgcs_disabled_reject_cause', 'TC_cm_serv_req_vgcs_reject', 19,
             'CM SERVICE REJECT #17 for a voice group call while group calls are disabled',
             {'TC_cm_serv_req_vgcs_reject': r'^\[cm-serv-reject-cause-service\] CM SERVICE REJECT '
                                            r'for the service type 9 the MSC does not offer: '
                                            r'cause #17 [(]network failure[)], expected #32 '
                                            r'service option not supported [(]24[.]008 '
                                            r'4[.]5[.]1[.]1[)]$'}),
]
