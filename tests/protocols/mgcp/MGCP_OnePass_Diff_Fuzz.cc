/* Fuzz target: the one-pass reading of MGCP_OnePass.cc against the TEXT decoder of
 * MGCP_Types.  Whatever text the one-pass reading takes, the TEXT decoder must read
 * the same message from it, and nothing must be left over; a text it leaves is the TEXT
 * decoder's alone.  A difference aborts, with both readings on stderr. */

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "DezudFuzz.hh"
#include "MGCP_Types.hh"

static void differ(const CHARSTRING &text, const char *why, const MGCP__Types::MgcpMessage &fast,
		   const MGCP__Types::MgcpMessage *slow)
{
	std::fprintf(stderr, "one-pass and TEXT decoders differ (%s) on: %s\n", why, (const char *)text);
	std::fprintf(stderr, "one-pass: %s\n", (const char *)ttcn_to_string(fast));
	if (slow != nullptr) {
		std::fprintf(stderr, "TEXT: %s\n", (const char *)ttcn_to_string(*slow));
	}
	std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	for (size_t i = 0; i < size; i++) {
		if (data[i] > 127) {
			return 0;  // refused by the codec port before either decoder
		}
	}
	const CHARSTRING text(static_cast<int>(size), reinterpret_cast<const char *>(data));
	dezud_fuzz_guard([&] {
		MGCP__Types::MgcpMessage fast;
		if (MGCP__Types::f__MgcpMessage__dec__one__pass(text, fast) != 0) {
			return;
		}
		CHARSTRING rest(text);
		MGCP__Types::MgcpMessage slow;
		int r;
		try {
			r = MGCP__Types::f__MgcpMessage__dec(rest, slow);
		} catch (const TTCN_Error &) {
			differ(text, "TEXT decoder error", fast, nullptr);
		}
		if (r != 0) {
			differ(text, "TEXT decoder refuses", fast, nullptr);
		}
		if (!(fast == slow)) {
			differ(text, "values", fast, &slow);
		}
		if (rest.lengthof() != 0) {
			differ(text, "TEXT decoder leaves text", fast, &slow);
		}
	});
	return 0;
}
