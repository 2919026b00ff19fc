/* Fuzz target: the GSUP decoders on whatever the MSC may send on the IPA
 * GSUP stream.  The whole-message decoder that the IPA emulation uses (each
 * element within its own length), then what the emulation does with an
 * accepted message: the IMSI filler removed, and on the way back added and
 * the message encoded.  (The plain RAW decoder dec_GSUP_PDU is left out: the
 * runtime's RAW decoder reads a fixed-size value cut short by its element's
 * length past the end of its buffer, which is why nothing decodes received
 * octets with it.) */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "GSUP_Templates.hh"
#include "GSUP_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	const OCTETSTRING msg(static_cast<int>(size), data);
	dezud_fuzz_guard([&] {
		GSUP__Types::GSUP__PDU pdu;
		if (GSUP__Types::f__dec__GSUP__PDU(msg, pdu)) {
			GSUP__Templates::f__gsup__postprocess__decoded(pdu);
			GSUP__Templates::f__gsup__preprocess__encoded(pdu);
			(void)GSUP__Types::enc__GSUP__PDU(pdu);
		}
	});
	return 0;
}
