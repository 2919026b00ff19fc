/* The layer-3 decoders of both directions on a NAS or DTAP container, as the
 * emulations read one (each message that decodes encoded again), for the fuzz
 * targets whose messages carry layer-3 messages. */
#ifndef DEZUD_FUZZ_L3_HH
#define DEZUD_FUZZ_L3_HH

#include "MobileL3_Types.hh"

inline void dezud_fuzz_decode_l3(const OCTETSTRING &l3)
{
	MobileL3__Types::PDU__ML3__MS__NW mo;
	if (MobileL3__Types::f__dec__PDU__ML3__MS__NW(l3, mo) == 0)
		(void)MobileL3__Types::enc__PDU__ML3__MS__NW(mo);
	MobileL3__Types::PDU__ML3__NW__MS mt;
	if (MobileL3__Types::f__dec__PDU__ML3__NW__MS(l3, mt) == 0)
		(void)MobileL3__Types::enc__PDU__ML3__NW__MS(mt);
}

#endif
