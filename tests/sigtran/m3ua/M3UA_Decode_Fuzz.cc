/* Fuzz target: what the M3UA emulation does with a payload of its own
 * association: parameters of unknown tag cut out, then the message decoded
 * with the codec's faults as warnings (the emulation's decvalue), and a
 * message that decodes encoded again, which walks every field the decoder
 * filled.  The raising decoder reads the same octets. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "M3UA_Emulation.hh"
#include "M3UA_Types.hh"

namespace {

// The decoding steps of the emulation's receive function, which is private to
// it: error behaviour and its reset as the compiler writes them for decvalue.
void receive(const OCTETSTRING &payload)
{
	OCTETSTRING stream = M3UA__Emulation::f__M3UA__strip__unknown__params(payload);
	M3UA__Types::PDU__M3UA pdu;
	TTCN_EncDec::set_error_behavior(TTCN_EncDec::ET_ALL, TTCN_EncDec::EB_WARNING);
	TTCN_EncDec::clear_error();
	const int rc = M3UA__Types::PDU__M3UA_decoder(stream, pdu, M3UA__Types::PDU__M3UA_default_coding);
	TTCN_EncDec::set_error_behavior(TTCN_EncDec::ET_ALL, TTCN_EncDec::EB_DEFAULT);
	TTCN_EncDec::clear_error();
	if (rc == 0)
		(void)M3UA__Types::enc__PDU__M3UA(pdu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	const OCTETSTRING payload(static_cast<int>(size), data);
	dezud_fuzz_guard([&] { receive(payload); });
	dezud_fuzz_guard([&] {
		TTCN_EncDec::set_error_behavior(TTCN_EncDec::ET_ALL, TTCN_EncDec::EB_DEFAULT);
		M3UA__Types::PDU__M3UA pdu = M3UA__Types::dec__PDU__M3UA(payload);
		(void)M3UA__Types::enc__PDU__M3UA(pdu);
	});
	return 0;
}
