/* Fuzz target: what the MGCP codec port and the IPA emulation do with a
 * received datagram (refuse non-ASCII octets, decode one command or response
 * with its SDP body, keep the text after it), then print the accepted message
 * again and read the print back, as an answer built from it would be. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "MGCP_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	const OCTETSTRING datagram(static_cast<int>(size), data);
	dezud_fuzz_guard([&] {
		MGCP__Types::MgcpMessage msg;
		CHARSTRING rest;
		if (MGCP__Types::f__MgcpMessage__dec__octets(datagram, msg, rest) == 0) {
			CHARSTRING text = MGCP__Types::enc__MgcpMessage(msg);
			MGCP__Types::MgcpMessage again;
			(void)MGCP__Types::f__MgcpMessage__dec(text, again);
		}
	});
	return 0;
}
