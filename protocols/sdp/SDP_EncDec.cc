/* Printing of session descriptions with their contacts in one of the two forms of
 * RFC 8866 5.6 ("addr (name)" or "name <addr>"), and decoding of a crypto attribute
 * value (RFC 4568 9.1) with the TEXT codec of SDP_Types. */

#include "SDP_Types.hh"

namespace SDP__Types {

template <typename L> static void rewrite_contacts(L &list, bool rfc822_name)
{
	for (int i = 0; i < list.size_of(); i++) {
		SDP__contact &c = list[i];
		if (!c.disp__name().ispresent()) {
			continue;
		}
		const CHARSTRING name = c.disp__name();
		if (rfc822_name) {
			const CHARSTRING addr = c.addr__or__phone();
			c.addr__or__phone() = name;
			c.disp__name() = CHARSTRING(" <") + addr + CHARSTRING(">");
		} else {
			c.disp__name() = CHARSTRING(" (") + name + CHARSTRING(")");
		}
	}
}

CHARSTRING enc__Message(const SDP__Message &pdu, bool rfc822_name)
{
	SDP__Message m(pdu);
	if (m.emails().ispresent()) {
		rewrite_contacts(m.emails()(), rfc822_name);
	}
	if (m.phone__numbers().ispresent()) {
		rewrite_contacts(m.phone__numbers()(), rfc822_name);
	}
	TTCN_Buffer buf;
	m.encode(SDP__Message_descr_, buf, TTCN_EncDec::CT_TEXT);
	return CHARSTRING(buf.get_len(), (const char *)buf.get_data());
}

CHARSTRING f__SDP__enc__Message(const SDP__Message &pdu)
{
	return enc__Message(pdu, false);
}

CHARSTRING f__SDP__enc__Message__RFC822Name(const SDP__Message &pdu)
{
	return enc__Message(pdu, true);
}

SRTP__Crypto f__SDP__dec__SRTP__Crypto(const CHARSTRING &stream)
{
	if (TTCN_Logger::log_this_event(TTCN_Logger::DEBUG_ENCDEC)) {
		TTCN_Logger::begin_event(TTCN_Logger::DEBUG_ENCDEC);
		TTCN_Logger::log_event_str("f_SDP_dec_SRTP_Crypto(): Stream before decoding: ");
		stream.log();
		TTCN_Logger::end_event();
	}
	TTCN_EncDec::set_error_behavior(TTCN_EncDec::ET_ALL, TTCN_EncDec::EB_DEFAULT);
	TTCN_EncDec::clear_error();
	TTCN_Buffer buf;
	buf.put_s(stream.lengthof(), (const unsigned char *)(const char *)stream);
	SRTP__Crypto ret;
	ret.decode(SRTP__Crypto_descr_, buf, TTCN_EncDec::CT_TEXT);
	if (TTCN_Logger::log_this_event(TTCN_Logger::DEBUG_ENCDEC)) {
		TTCN_Logger::begin_event(TTCN_Logger::DEBUG_ENCDEC);
		TTCN_Logger::log_event_str("f_SDP_dec_SRTP_Crypto(): Decoded @SDP_Types.SRTP_Crypto: ");
		ret.log();
		TTCN_Logger::end_event();
	}
	if (TTCN_EncDec::get_last_error_type() == TTCN_EncDec::ET_NONE && buf.get_pos() + 1 < buf.get_len() &&
	    TTCN_Logger::log_this_event(TTCN_Logger::WARNING_UNQUALIFIED)) {
		buf.cut();
		CHARSTRING rest(buf.get_len(), (const char *)buf.get_data());
		TTCN_Logger::begin_event(TTCN_Logger::WARNING_UNQUALIFIED);
		TTCN_Logger::log_event_str(
		    "f_SDP_dec_SRTP_Crypto(): Warning: Data remained at the end of the stream after successful decoding: ");
		rest.log();
		TTCN_Logger::end_event();
	}
	return ret;
}

}  // namespace SDP__Types
