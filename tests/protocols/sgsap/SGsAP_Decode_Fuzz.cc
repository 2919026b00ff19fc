/* Fuzz target: the SGsAP decoder on whatever the MSC may send over SGs, and
 * the layer-3 decoders on the NAS container of its UNITDATA messages, as the
 * SGsAP emulation runs them.  The first octet picks the input: even, an SGsAP
 * message; odd, a bare layer-3 message in both directions.  A message that
 * decodes is encoded again, which walks every field the decoder filled. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "DezudFuzzL3.hh"
#include "SGsAP_Types.hh"

namespace {

void decode_sgsap(const OCTETSTRING &msg)
{
	SGsAP__Types::PDU__SGsAP pdu;
	if (SGsAP__Types::dec__PDU__SGsAP__backtrack(msg, pdu) != 0)
		return;
	(void)SGsAP__Types::enc__PDU__SGsAP(pdu);
	if (pdu.get_selection() == SGsAP__Types::PDU__SGsAP::ALT_sGsAP__DOWNLINK__UNITDATA)
		dezud_fuzz_decode_l3(pdu.sGsAP__DOWNLINK__UNITDATA().nAS__MessageContainer().nAS__MessageContainer());
	else if (pdu.get_selection() == SGsAP__Types::PDU__SGsAP::ALT_sGsAP__UPLINK__UNITDATA)
		dezud_fuzz_decode_l3(pdu.sGsAP__UPLINK__UNITDATA().nAS__MessageContainer().nAS__MessageContainer());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	dezud_fuzz_init();
	const OCTETSTRING msg(static_cast<int>(size - 1), data + 1);
	dezud_fuzz_guard([&] {
		if (data[0] & 1) {
			dezud_fuzz_decode_l3(msg);
			return;
		}
		decode_sgsap(msg);
		// The raising decoder is the one the codec port's callers meet first.
		SGsAP__Types::PDU__SGsAP pdu = SGsAP__Types::dec__PDU__SGsAP(msg);
		(void)SGsAP__Types::enc__PDU__SGsAP(pdu);
	});
	return 0;
}
