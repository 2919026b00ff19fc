/* Coding functions of RTP_Types: RTP and RTCP sharing one port (RFC 5761), told apart
 * by the second octet, with the padding of RFC 3550 5.1 stripped before decoding. */

#include "RTP_Types.hh"

namespace RTP__Types {

OCTETSTRING f__RTP__enc(const RTP__messages__union &pdu)
{
	TTCN_Buffer buf;
	if (pdu.get_selection() == RTP__messages__union::ALT_rtcp) {
		pdu.rtcp().encode(PDU__RTCP_descr_, buf, TTCN_EncDec::CT_RAW);
	} else {
		pdu.rtp().encode(PDU__RTP_descr_, buf, TTCN_EncDec::CT_RAW);
	}
	return OCTETSTRING(buf.get_len(), buf.get_data());
}

RTP__messages__union f__RTP__dec(const OCTETSTRING &stream)
{
	RTP__messages__union ret;
	int len = stream.lengthof();
	const unsigned char *data = (const unsigned char *)stream;
	/* Shorter than the fixed RTP header: nothing to decode. */
	if (len < 12) {
		ret.unknown__pdu() = stream;
		return ret;
	}
	int type = data[1] & 0x7F;
	if (data[0] & 0x20) {
		/* The last octet counts the padding octets, itself included; a count of zero
		 * or one beyond the datagram is no padding that RFC 3550 allows, and the packet
		 * is not decoded. */
		int pad = data[len - 1];
		if (pad == 0 || pad > len) {
			ret.unknown__pdu() = stream;
			return ret;
		}
		len -= pad;
	}
	TTCN_Buffer buf;
	buf.put_s(len, data);
	/* RTCP packet types 200 to 204 with the marker position cleared (RFC 5761 4). */
	if (type >= 72 && type <= 76) {
		ret.rtcp().decode(PDU__RTCP_descr_, buf, TTCN_EncDec::CT_RAW);
	} else {
		ret.rtp().decode(PDU__RTP_descr_, buf, TTCN_EncDec::CT_RAW);
	}
	return ret;
}

OCTETSTRING f__RTP__packet__enc(const RTP__packet &pdu)
{
	TTCN_Buffer buf;
	pdu.encode(RTP__packet_descr_, buf, TTCN_EncDec::CT_RAW);
	return OCTETSTRING(buf.get_len(), buf.get_data());
}

RTP__packet f__RTP__packet__dec(const OCTETSTRING &stream)
{
	TTCN_Buffer buf;
	buf.put_os(stream);
	RTP__packet ret;
	ret.decode(RTP__packet_descr_, buf, TTCN_EncDec::CT_RAW);
	return ret;
}

}  // namespace RTP__Types
