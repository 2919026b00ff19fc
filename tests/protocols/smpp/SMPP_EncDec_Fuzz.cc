/* Fuzz target: the SMPP decoder on whatever the SMSC side may send. A PDU that
 * decodes is encoded again, which walks every field the decoder filled; the
 * log mask for binds and the framing length read the same octets. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "SMPP_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	OCTETSTRING msg(static_cast<int>(size), data);
	dezud_fuzz_guard([&] { (void)SMPP__Types::f__msg__length(msg); });
	dezud_fuzz_guard([&] { (void)SMPP__Types::f__SMPP__mask__password(msg); });
	dezud_fuzz_guard([&] {
		SMPP__Types::SMPP__PDU pdu;
		if (SMPP__Types::f__decode__SMPP(msg, pdu) == 0 && pdu.is_bound()) {
			OCTETSTRING again;
			SMPP__Types::f__encode__SMPP(pdu, again);
		}
	});
	return 0;
}
