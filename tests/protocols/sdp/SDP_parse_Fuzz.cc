/* Fuzz target: the session-description parser (scanner and LALR parser, both
 * instrumented here) in both of its modes, and the printers on what it accepted. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "SDP_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	const CHARSTRING text(static_cast<int>(size), reinterpret_cast<const char *>(data));
	dezud_fuzz_guard([&] {
		SDP__Types::SDP__Message msg;
		if (SDP__Types::f__SDP__decodeMessage(text, msg) == 0) {
			(void)SDP__Types::f__SDP__enc__Message(msg);
			(void)SDP__Types::f__SDP__enc__Message__RFC822Name(msg);
		}
	});
	dezud_fuzz_guard([&] { (void)SDP__Types::f__SDP__dec__Message(text); });
	return 0;
}
