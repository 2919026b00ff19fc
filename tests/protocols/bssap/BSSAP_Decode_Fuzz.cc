/* Fuzz target: the BSSAP decoder on whatever the MSC may put in an SCCP user
 * data field, as the BSSAP codec port runs it (the raising decoder, which
 * reads with the sliding one and, on failure, raises through the strict one).
 * A frame that decodes is encoded again, which walks every field the decoder
 * filled; a DTAP frame's layer-3 message goes through the layer-3 decoders of
 * both directions, as the RAN emulation reads it.  (dec_PDU_BSSAP_backtrack
 * reads with the same sliding decoder: another pass would halve the speed of a
 * target whose message union is tried alternative by alternative.) */

#include <cstddef>
#include <cstdint>

#include "BSSAP_Types.hh"
#include "DezudFuzz.hh"
#include "DezudFuzzL3.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	const OCTETSTRING frame(static_cast<int>(size), data);
	dezud_fuzz_guard([&] {
		BSSAP__Types::PDU__BSSAP pdu = BSSAP__Types::dec__PDU__BSSAP(frame);
		(void)BSSAP__Types::enc__PDU__BSSAP(pdu);
		if (pdu.pdu().get_selection() == BSSAP__Types::BSSMAPorDTAP::ALT_dtap)
			dezud_fuzz_decode_l3(pdu.pdu().dtap());
	});
	return 0;
}
