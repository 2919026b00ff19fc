/* Fuzz target: what the M3UA emulation does with a payload of its own
 * association (f_M3UA_decode: parameters of unknown tag cut out, the length
 * checked, the message decoded with the codec's faults as warnings), and a
 * message that decodes encoded again, which walks every field the decoder
 * filled. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "M3UA_Emulation.hh"
#include "M3UA_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	const OCTETSTRING payload(static_cast<int>(size), data);
	dezud_fuzz_guard([&] {
		M3UA__Types::PDU__M3UA pdu;
		INTEGER rest;
		if (M3UA__Emulation::f__M3UA__decode(payload, pdu, rest) == 0)
			(void)M3UA__Types::enc__PDU__M3UA(pdu);
	});
	return 0;
}
