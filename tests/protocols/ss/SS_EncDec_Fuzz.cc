/* Fuzz target: the supplementary-service facility decoder on whatever a
 * mobile may put into a Facility IE.  A facility that decodes is encoded
 * again, which walks every field the decoder filled. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "SS_Types.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	dezud_fuzz_guard([&] {
		OCTETSTRING stream(static_cast<int>(size), data);
		SS__Types::SS__FacilityInformation facility;
		if (SS__Types::dec__SS__FacilityInformation__backtrack(stream, facility) == 0)
			(void)SS__Types::enc__SS__FacilityInformation(facility);
	});
	return 0;
}
