/* Fuzz target: a TCP stream from the MSC on an IPA connection, cut into
 * messages as the IPL4 port does with the IPA framing function (a message
 * length of -1 waits for more octets, one below 1 or beyond the port's limit
 * closes the connection), each message through the IPA codec port's decoder,
 * and the connection-management messages through the CCM decoder and the
 * identity reader, as the IPA emulation runs them.  What decodes is encoded
 * again, which walks every field the decoder filled. */

#include <cstddef>
#include <cstdint>

#include "DezudFuzz.hh"
#include "IPA_CodecPort.hh"
#include "IPA_Types.hh"
#include "IPL4asp_PortType.hh"

namespace {

// The IPL4 port's bound on a framed message.
constexpr int max_framed_message = 16 * 1024 * 1024;

void ccm(const OCTETSTRING &msg)
{
	IPA__Types::PDU__IPA__CCM pdu;
	if (IPA__Types::dec__PDU__IPA__CCM(msg, pdu) != 0)
		return;
	(void)IPA__Types::enc__PDU__IPA__CCM(pdu);
	if (!pdu.u().ispresent() || pdu.u()().get_selection() != IPA__Types::IpaCcmBody::ALT_resp)
		return;
	const IPA__Types::IpaCcmIdResp &resp = pdu.u()().resp();
	for (int i = 0; i < resp.size_of(); i++) {
		CHARSTRING text;
		(void)IPA__Types::f__ipa__id__resp__text(resp, resp[i].tag(), text);
	}
}

void message(const OCTETSTRING &msg)
{
	IPL4asp__Types::ASP__RecvFrom in;
	in.connId() = 1;
	in.msg() = msg;
	IPA__CodecPort::IPA__RecvFrom out;
	if (IPA__CodecPort::IPL4__to__IPA__RecvFrom(in, out) != 0)
		return;
	if (out.streamId() == IPA__Types::IpaStreamId::IPAC__PROTO__CCM)
		ccm(out.msg());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dezud_fuzz_init();
	size_t pos = 0;
	while (pos < size) {
		const OCTETSTRING so_far(static_cast<int>(size - pos), data + pos);
		Socket__API__Definitions::ro__integer args = IPA__CodecPort::c__IPA__fixedMsgLenArgs;
		int len = 0;
		dezud_fuzz_guard([&] { len = (int)IPL4asp__PortType::f__IPL4__fixedMsgLen(so_far, args); });
		if (len == -1 || len <= 0 || len > max_framed_message || size - pos < (size_t)len)
			break;
		const OCTETSTRING msg(len, data + pos);
		pos += len;
		dezud_fuzz_guard([&] { message(msg); });
	}
	return 0;
}
