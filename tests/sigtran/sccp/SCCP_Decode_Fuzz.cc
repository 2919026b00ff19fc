/* Fuzz target: what the SCCP emulation does with the MSC's octets.  The first
 * octet picks the input: even, the data of an MTP3 transfer indication
 * (service indicator SCCP) through the translation port's decoder, and a
 * message that decodes is encoded again, which walks every field the decoder
 * filled; odd, a called or calling party address in all four address formats,
 * as the emulation turns one into the service primitive's address. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "MTP3asp_Types.hh"
#include "SCCP_Emulation.hh"
#include "SCCP_Mapping.hh"
#include "SCCP_Types.hh"

namespace {

void decode_message(const OCTETSTRING &data)
{
	MTP3asp__Types::ASP__MTP3__TRANSFERind ind;
	// Service indicator 3, SCCP (Q.704 14.2.1), national network.
	ind.sio().ni() = str2bit(CHARSTRING("10"));
	ind.sio().prio() = str2bit(CHARSTRING("00"));
	ind.sio().si() = str2bit(CHARSTRING("0011"));
	ind.opc() = 1;
	ind.dpc() = 2;
	ind.sls() = 0;
	ind.data() = data;
	SCCP__Types::PDU__SCCP pdu;
	if (SCCP__Mapping::f__dec__MTP__to__SCCP(ind, pdu) != 0)
		return;
	(void)SCCP__Types::enc__PDU__SCCP(pdu);
}

void decode_address(const OCTETSTRING &addr)
{
	const SCCP__Types::SCCP__param__CPartyAddressEnc enc(addr.lengthof(), addr);
	dezud_fuzz_guard([&] { (void)SCCP__Emulation::ConvertPDUEncodedAddressToASPAddress__itu(enc); });
	dezud_fuzz_guard([&] { (void)SCCP__Emulation::ConvertPDUEncodedAddressToASPAddress__ansi(enc); });
	dezud_fuzz_guard([&] { (void)SCCP__Emulation::ConvertPDUEncodedAddressToASPAddress__ttc(enc); });
	dezud_fuzz_guard([&] { (void)SCCP__Emulation::ConvertPDUEncodedAddressToASPAddress__mpt(enc); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	dezud_fuzz_init();
	const OCTETSTRING octets(static_cast<int>(size - 1), data + 1);
	if (data[0] & 1) {
		decode_address(octets);
		return 0;
	}
	dezud_fuzz_guard([&] { decode_message(octets); });
	return 0;
}
