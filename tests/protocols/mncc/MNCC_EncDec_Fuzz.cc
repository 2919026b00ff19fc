/* Fuzz target: the MNCC socket decoder on whatever the call-control socket may
 * deliver.  The first octet picks the socket version the decoder expects (the
 * layouts of versions 7 and 8 differ), the rest is the message.  A message that
 * decodes is encoded again, which walks every field the decoder filled. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "MNCC_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	dezud_fuzz_init();
	dezud_fuzz_guard([&] {
		MNCC__Types::set__MNCC__version(INTEGER((data[0] & 1) ? 8 : 7));
		OCTETSTRING msg(static_cast<int>(size - 1), data + 1);
		MNCC__Types::MNCC__PDU pdu = MNCC__Types::dec__MNCC__PDU(msg);
		if (pdu.is_bound())
			(void)MNCC__Types::enc__MNCC__PDU(pdu);
	});
	return 0;
}
