/* The MNCC socket codec: MNCC_Types.MNCC_PDU to and from the MSC's fixed MNCC socket
 * structures of interface versions 7 and 8.
 *
 * The MSC writes its C structures as they lie in memory: x86-64 natural alignment,
 * host (little-endian) integers, zero-terminated character arrays.  Every offset
 * below already includes the padding octets.  The two versions differ only in the
 * tail of the signal structure: version 8 put the group call reference in front of
 * the SDP text.
 *
 * Received octets come from another process, so the decoder checks the length of a
 * message against the structure its type selects before it reads anything, and every
 * text is read within its array even when the peer left out the terminator.
 *
 * Sizes a peer may send.  The MSC writes each message into a buffer of the socket's
 * message size (the size of its signal structure, which its HELLO announces as
 * mncc_size) and may send the whole buffer: a real MSC sends its RTP messages padded
 * to that size.  The size is 1876 octets for the structure this codec writes; a newer
 * MSC announces 1896, its signal structure carrying more after the SDP text's array
 * (the low- and high-layer compatibility, 21 octets from offset 1874, then padding).
 * So the socket's message size is the mncc_size of the peer's last HELLO, never less
 * than 1876 (and 1876 until a HELLO arrives; a HELLO itself may be padded to the size
 * it announces), and a message is accepted from the octets its structure's fields
 * need up to that size:
 *   signal   from the NUL that ends its SDP text (the MSC itself accepts any signal
 *            message that holds it); every field of the 1876-octet structure is
 *            decoded, and a message longer than 1876 octets keeps what lies after
 *            the SDP text's array, undecoded, in `tail`
 *   RTP      1168 up; octets after the structure are padding
 *   HELLO      32 up
 *   frame       8 up; a traffic frame carries no payload length, so every octet
 *               after its 8-octet header is its payload. */

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "MNCC_Types.hh"

namespace {

/* Signal structure (struct gsm_mncc). */
constexpr size_t SIG_MSG_TYPE = 0;
constexpr size_t SIG_CALLREF = 4;
constexpr size_t SIG_FIELDS = 8;
constexpr size_t SIG_BEARER_CAP = 12;
constexpr size_t SIG_CALLED = 104;
constexpr size_t SIG_CALLING = 156;
constexpr size_t SIG_REDIRECTING = 208;
constexpr size_t SIG_CONNECTED = 260;
constexpr size_t SIG_CAUSE = 312;
constexpr size_t SIG_PROGRESS = 368;
constexpr size_t SIG_USERUSER = 380;
constexpr size_t SIG_FACILITY = 516;
constexpr size_t SIG_CCCAP = 648;
constexpr size_t SIG_SSVERSION = 656;
constexpr size_t SIG_CLIR_SUP = 788;
constexpr size_t SIG_CLIR_INV = 792;
constexpr size_t SIG_SIGNAL = 796;
constexpr size_t SIG_KEYPAD = 800;
constexpr size_t SIG_MORE = 804;
constexpr size_t SIG_NOTIFY = 808;
constexpr size_t SIG_EMERGENCY = 812;
constexpr size_t SIG_IMSI = 816;
constexpr size_t SIG_LCHAN_TYPE = 832;
constexpr size_t SIG_LCHAN_MODE = 833;
constexpr size_t SIG_V8_GCR = 834;
constexpr size_t SIG_V8_SDP = 850;
constexpr size_t SIG_V7_SDP = 834;
constexpr size_t SIG_SIZE = 1876;

constexpr size_t IMSI_LEN = 16;
constexpr size_t GCR_LEN = 16;
constexpr size_t SDP_LEN = 1024;

/* Presence bits of the signal structure's `fields` word. */
constexpr uint32_t F_BEARER_CAP = 0x0001;
constexpr uint32_t F_CALLED = 0x0002;
constexpr uint32_t F_CALLING = 0x0004;
constexpr uint32_t F_REDIRECTING = 0x0008;
constexpr uint32_t F_CONNECTED = 0x0010;
constexpr uint32_t F_CAUSE = 0x0020;
constexpr uint32_t F_USERUSER = 0x0040;
constexpr uint32_t F_PROGRESS = 0x0080;
constexpr uint32_t F_EMERGENCY = 0x0100;
constexpr uint32_t F_FACILITY = 0x0200;
constexpr uint32_t F_SSVERSION = 0x0400;
constexpr uint32_t F_CCCAP = 0x0800;
constexpr uint32_t F_KEYPAD = 0x1000;
constexpr uint32_t F_SIGNAL = 0x2000;
constexpr uint32_t F_GCR = 0x4000;

/* struct gsm_mncc_bearer_cap, within the signal structure. */
constexpr size_t BCAP_TRANSFER = 0;
constexpr size_t BCAP_MODE = 4;
constexpr size_t BCAP_CODING = 8;
constexpr size_t BCAP_RADIO = 12;
constexpr size_t BCAP_SPEECH_CTM = 16;
constexpr size_t BCAP_SPEECH_VER = 20;
constexpr size_t BCAP_SPEECH_VER_SLOTS = 8;
constexpr size_t BCAP_DATA = 52; /* ten 32-bit items */

/* struct gsm_mncc_number */
constexpr size_t NUM_TYPE = 0;
constexpr size_t NUM_PLAN = 4;
constexpr size_t NUM_PRESENT = 8;
constexpr size_t NUM_SCREEN = 12;
constexpr size_t NUM_NUMBER = 16;
constexpr size_t NUM_NUMBER_LEN = 33;

/* struct gsm_mncc_cause */
constexpr size_t CAUSE_LOCATION = 0;
constexpr size_t CAUSE_CODING = 4;
constexpr size_t CAUSE_REC = 8;
constexpr size_t CAUSE_REC_VAL = 12;
constexpr size_t CAUSE_VALUE = 16;
constexpr size_t CAUSE_DIAG_LEN = 20;
constexpr size_t CAUSE_DIAG = 24;
constexpr size_t CAUSE_DIAG_MAX = 32;

/* struct gsm_mncc_useruser, _progress, _cccap; facility and SS version blocks. */
constexpr size_t UU_PROTO = 0;
constexpr size_t UU_INFO = 4;
constexpr size_t UU_INFO_LEN = 129;
constexpr size_t PROG_CODING = 0;
constexpr size_t PROG_LOCATION = 4;
constexpr size_t PROG_DESCR = 8;
constexpr size_t CCCAP_DTMF = 0;
constexpr size_t CCCAP_PCP = 4;
constexpr size_t TEXT_BLOCK_LEN = 0;
constexpr size_t TEXT_BLOCK_TEXT = 4;
constexpr size_t TEXT_BLOCK_MAX = 128;

/* Traffic frame header (struct gsm_data_frame): the payload follows it. */
constexpr size_t DATA_MSG_TYPE = 0;
constexpr size_t DATA_CALLREF = 4;
constexpr size_t DATA_HDR_SIZE = 8;

/* struct gsm_mncc_rtp: the address is a struct sockaddr_storage. */
constexpr size_t RTP_MSG_TYPE = 0;
constexpr size_t RTP_CALLREF = 4;
constexpr size_t RTP_ADDR_FAMILY = 8;
constexpr size_t RTP_ADDR_PORT = 10;
constexpr size_t RTP_ADDR_V4 = 12;
constexpr size_t RTP_ADDR_V6 = 16;
constexpr size_t RTP_PAYLOAD_TYPE = 136;
constexpr size_t RTP_PAYLOAD_MSG_TYPE = 140;
constexpr size_t RTP_SDP = 144;
constexpr size_t RTP_SIZE = 1168;
constexpr uint16_t FAMILY_INET = 2;   /* AF_INET on Linux */
constexpr uint16_t FAMILY_INET6 = 10; /* AF_INET6 on Linux */

/* struct gsm_mncc_hello: msg_type and seven 32-bit words. */
constexpr size_t HELLO_SIZE = 32;

constexpr size_t HELLO_MNCC_SIZE = 8;

int mncc_sock_version = 7;

/* The socket's message size: no message of the peer is longer. */
size_t mncc_msg_size = SIG_SIZE;

size_t sig_sdp_offset() { return mncc_sock_version >= 8 ? SIG_V8_SDP : SIG_V7_SDP; }

/* A zeroed structure being filled; every write is at a fixed offset inside it. */
class Writer {
public:
	explicit Writer(size_t size) : buf_(size, 0) {}

	void u32(size_t off, uint32_t v) { put(off, &v, sizeof v); }
	void i32(size_t off, int32_t v) { put(off, &v, sizeof v); }
	void u16(size_t off, uint16_t v) { put(off, &v, sizeof v); }
	void u8(size_t off, uint8_t v) { put(off, &v, sizeof v); }
	void bytes(size_t off, const unsigned char *p, size_t n) { put(off, p, n); }

	/* strncpy into a char[cap]: the text up to its first NUL, at most cap octets;
	 * a shorter text keeps the zero terminator of the zeroed structure. */
	size_t text(size_t off, const CHARSTRING &s, size_t cap)
	{
		const char *p = (const char *)s;
		size_t n = strnlen(p, std::min<size_t>(cap, s.lengthof()));
		put(off, p, n);
		return n;
	}

	OCTETSTRING finish() const { return OCTETSTRING(buf_.size(), buf_.data()); }

private:
	void put(size_t off, const void *p, size_t n)
	{
		if (off > buf_.size() || n > buf_.size() - off)
			TTCN_error("MNCC encoder: internal error, write of %zu octets at %zu "
				   "beyond the %zu-octet structure", n, off, buf_.size());
		if (n)
			memcpy(&buf_[off], p, n);
	}

	std::vector<unsigned char> buf_;
};

/* One received message; every read is checked against its length. */
class Reader {
public:
	Reader(const unsigned char *p, size_t len) : p_(p), len_(len) {}

	size_t size() const { return len_; }
	uint32_t u32(size_t off) const { uint32_t v; get(off, &v, sizeof v); return v; }
	int32_t i32(size_t off) const { int32_t v; get(off, &v, sizeof v); return v; }
	uint16_t u16(size_t off) const { uint16_t v; get(off, &v, sizeof v); return v; }
	uint8_t u8(size_t off) const { uint8_t v; get(off, &v, sizeof v); return v; }
	const unsigned char *at(size_t off, size_t n) const { check(off, n); return p_ + off; }

	/* A char[cap] up to its first NUL; a peer that filled the whole array without
	 * a terminator gets its text cut at the end of the array. */
	CHARSTRING text(size_t off, size_t cap) const
	{
		const char *s = (const char *)at(off, cap);
		return CHARSTRING((int)strnlen(s, cap), s);
	}

private:
	void check(size_t off, size_t n) const
	{
		if (off > len_ || n > len_ - off)
			TTCN_error("MNCC decoder: read of %zu octets at offset %zu is beyond the "
				   "%zu-octet message", n, off, len_);
	}
	void get(size_t off, void *v, size_t n) const { check(off, n); memcpy(v, p_ + off, n); }

	const unsigned char *p_;
	size_t len_;
};

/* Integers travel as C ints: refuse what the field cannot hold instead of sending
 * a truncated number. */
int32_t to_i32(const INTEGER &v, const char *field)
{
	if (!v.is_bound())
		TTCN_error("MNCC encoder: field %s is unbound", field);
	if (v.is_native())
		return (int)v;
	TTCN_error("MNCC encoder: value of field %s does not fit a 32-bit integer", field);
}

/* Call references are unsigned 32-bit on the MSC side, and the call references that
 * the handlers draw span the whole unsigned range. */
uint32_t to_callref(const INTEGER &v)
{
	if (!v.is_bound())
		TTCN_error("MNCC encoder: field callref is unbound");
	INTEGER max;
	max.set_long_long_val(0xffffffffLL);
	if (v < 0 || v > max)
		TTCN_error("MNCC encoder: callref does not fit an unsigned 32-bit integer");
	return (uint32_t)v.get_long_long_val();
}

INTEGER from_u32(uint32_t v)
{
	INTEGER i;
	i.set_long_long_val(v);
	return i;
}

/* An enumeration as the peer wrote it; a code point its type does not list is read as the
 * type's first (0), so that the rest of the message decodes: the element coding walk
 * (Element_Coding f_coding_mncc) names the fault on the message's octets. */
template <class E> E dec_enum(int32_t v)
{
	return E::is_valid_enum(v) ? E(v) : E(0);
}

/* The octets of each message decoded, oldest first, until the emulation that received it
 * takes them for the element coding walk (f_mncc_take_raw); a reader that never takes them
 * keeps only the latest. */
std::deque<std::vector<unsigned char>> mncc_raw;
constexpr size_t RAW_KEPT = 1024;

void check_max_size(const Reader &r, const char *what, size_t max)
{
	if (r.size() > max)
		TTCN_error("MNCC decoder: %s message of %zu octets is longer than the socket's "
			   "message size of %zu octets", what, r.size(), max);
}

/* The rule of every received structure but the signal: at least the octets that its
 * fields take, at most the socket's message size; the tail after the structure is
 * not read. */
void check_size(const Reader &r, const char *what, size_t needed, size_t max = 0)
{
	if (r.size() < needed)
		TTCN_error("MNCC decoder: %s message of %zu octets is shorter than the %zu octets "
			   "of its structure", what, r.size(), needed);
	check_max_size(r, what, max ? max : mncc_msg_size);
}

void enc_bcap(Writer &w, size_t off, const MNCC__Types::MNCC__bearer__cap &b)
{
	w.i32(off + BCAP_TRANSFER, to_i32(b.transfer(), "bearer_cap.transfer"));
	w.i32(off + BCAP_MODE, to_i32(b.mode(), "bearer_cap.mode"));
	w.i32(off + BCAP_CODING, to_i32(b.coding(), "bearer_cap.coding"));
	w.i32(off + BCAP_RADIO, to_i32(b.radio(), "bearer_cap.radio"));
	w.i32(off + BCAP_SPEECH_CTM, to_i32(b.speech__ctm(), "bearer_cap.speech_ctm"));
	const MNCC__Types::MNCC__speech__vers &sv = b.speech__ver();
	int n = sv.size_of();
	if (n > (int)BCAP_SPEECH_VER_SLOTS)
		TTCN_error("MNCC encoder: %d speech versions do not fit the %zu slots of the "
			   "bearer capability", n, BCAP_SPEECH_VER_SLOTS);
	for (int i = 0; i < n; i++)
		w.i32(off + BCAP_SPEECH_VER + 4 * i, to_i32(sv[i], "bearer_cap.speech_ver"));
	if (b.data().ispresent()) {
		const MNCC__Types::MNCC__bearer__cap__data &d = b.data();
		size_t o = off + BCAP_DATA;
		w.i32(o + 0, d.rate__adaptation().as_int());
		w.i32(o + 4, d.sig__access().as_int());
		w.i32(o + 8, to_i32(d.async(), "bearer_cap.data.async"));
		w.i32(o + 12, to_i32(d.nr__stop__bits(), "bearer_cap.data.nr_stop_bits"));
		w.i32(o + 16, to_i32(d.nr__data__bits(), "bearer_cap.data.nr_data_bits"));
		w.i32(o + 20, d.user__rate().as_int());
		w.i32(o + 24, d.parity().as_int());
		w.i32(o + 28, d.interm__rate().as_int());
		w.i32(o + 32, d.transp().as_int());
		w.i32(o + 36, d.modem__type().as_int());
	}
}

MNCC__Types::MNCC__bearer__cap dec_bcap(const Reader &r, size_t off)
{
	using namespace MNCC__Types;
	MNCC__speech__vers sv(NULL_VALUE);
	for (size_t i = 0; i < BCAP_SPEECH_VER_SLOTS; i++) {
		int32_t v = r.i32(off + BCAP_SPEECH_VER + 4 * i);
		sv[i] = v;
		if (v == -1)
			break;
	}
	size_t o = off + BCAP_DATA;
	MNCC__bearer__cap__data d(dec_enum<GSM48__bcap__ra>(r.i32(o + 0)),
				  dec_enum<GSM48__bcap__sig__access>(r.i32(o + 4)),
				  r.i32(o + 8), r.i32(o + 12), r.i32(o + 16),
				  dec_enum<GSM48__bcap__user__rate>(r.i32(o + 20)),
				  dec_enum<GSM48__bcap__parity>(r.i32(o + 24)),
				  dec_enum<GSM48__bcap__interm__rate>(r.i32(o + 28)),
				  dec_enum<GSM48__bcap__transp>(r.i32(o + 32)),
				  dec_enum<GSM48__bcap__modem__type>(r.i32(o + 36)));
	return MNCC__bearer__cap(r.i32(off + BCAP_TRANSFER), r.i32(off + BCAP_MODE),
				 r.i32(off + BCAP_CODING), r.i32(off + BCAP_RADIO),
				 r.i32(off + BCAP_SPEECH_CTM), sv, d);
}

void enc_number(Writer &w, size_t off, const MNCC__Types::MNCC__number &n)
{
	w.i32(off + NUM_TYPE, n.number__type().as_int());
	w.i32(off + NUM_PLAN, n.plan().as_int());
	w.i32(off + NUM_PRESENT, n.presence().as_int());
	w.i32(off + NUM_SCREEN, n.screen().as_int());
	w.text(off + NUM_NUMBER, n.number(), NUM_NUMBER_LEN);
}

MNCC__Types::MNCC__number dec_number(const Reader &r, size_t off)
{
	using namespace MNCC__Types;
	return MNCC__number(dec_enum<GSM48__type__of__number>(r.i32(off + NUM_TYPE)),
			    dec_enum<GSM48__num__plan__ind>(r.i32(off + NUM_PLAN)),
			    dec_enum<GSM48__present__ind>(r.i32(off + NUM_PRESENT)),
			    dec_enum<GSM48__screening__ind>(r.i32(off + NUM_SCREEN)),
			    r.text(off + NUM_NUMBER, NUM_NUMBER_LEN));
}

OCTETSTRING enc_signal(const MNCC__Types::MNCC__MsgType &mt, const MNCC__Types::MNCC__PDU__Signal &s)
{
	Writer w(SIG_SIZE);
	uint32_t fields = 0;

	w.i32(SIG_MSG_TYPE, mt.as_int());
	w.u32(SIG_CALLREF, to_callref(s.callref()));
	if (s.bearer__cap().ispresent()) {
		enc_bcap(w, SIG_BEARER_CAP, s.bearer__cap());
		fields |= F_BEARER_CAP;
	}
	if (s.called().ispresent()) {
		enc_number(w, SIG_CALLED, s.called());
		fields |= F_CALLED;
	}
	if (s.calling().ispresent()) {
		enc_number(w, SIG_CALLING, s.calling());
		fields |= F_CALLING;
	}
	if (s.redirecting().ispresent()) {
		enc_number(w, SIG_REDIRECTING, s.redirecting());
		fields |= F_REDIRECTING;
	}
	if (s.connected().ispresent()) {
		enc_number(w, SIG_CONNECTED, s.connected());
		fields |= F_CONNECTED;
	}
	if (s.cause().ispresent()) {
		const MNCC__Types::MNCC__cause &c = s.cause();
		int diag_len = c.diag().lengthof();
		if (diag_len > (int)CAUSE_DIAG_MAX)
			TTCN_error("MNCC diagnostics length %u too long", (unsigned)diag_len);
		w.i32(SIG_CAUSE + CAUSE_LOCATION, c.location().as_int());
		w.i32(SIG_CAUSE + CAUSE_CODING, c.coding().as_int());
		w.i32(SIG_CAUSE + CAUSE_REC, to_i32(c.rec(), "cause.rec"));
		w.i32(SIG_CAUSE + CAUSE_REC_VAL, to_i32(c.rec__val(), "cause.rec_val"));
		w.i32(SIG_CAUSE + CAUSE_VALUE, to_i32(c.val(), "cause.val"));
		w.i32(SIG_CAUSE + CAUSE_DIAG_LEN, diag_len);
		w.bytes(SIG_CAUSE + CAUSE_DIAG, (const unsigned char *)c.diag(), diag_len);
		fields |= F_CAUSE;
	}
	if (s.progress().ispresent()) {
		const MNCC__Types::MNCC__progress &p = s.progress();
		w.i32(SIG_PROGRESS + PROG_CODING, to_i32(p.coding(), "progress.coding"));
		w.i32(SIG_PROGRESS + PROG_LOCATION, to_i32(p.location(), "progress.location"));
		w.i32(SIG_PROGRESS + PROG_DESCR, to_i32(p.descr(), "progress.descr"));
		fields |= F_PROGRESS;
	}
	if (s.useruser().ispresent()) {
		const MNCC__Types::MNCC__useruser &u = s.useruser();
		w.i32(SIG_USERUSER + UU_PROTO, to_i32(u.proto(), "useruser.proto"));
		w.text(SIG_USERUSER + UU_INFO, u.info(), UU_INFO_LEN);
		fields |= F_USERUSER;
	}
	if (s.facility().ispresent()) {
		size_t n = w.text(SIG_FACILITY + TEXT_BLOCK_TEXT, s.facility(), TEXT_BLOCK_MAX);
		w.i32(SIG_FACILITY + TEXT_BLOCK_LEN, (int32_t)n);
		fields |= F_FACILITY;
	}
	if (s.cccap().ispresent()) {
		w.i32(SIG_CCCAP + CCCAP_DTMF, to_i32(s.cccap()().dtmf(), "cccap.dtmf"));
		w.i32(SIG_CCCAP + CCCAP_PCP, to_i32(s.cccap()().pcp(), "cccap.pcp"));
		fields |= F_CCCAP;
	}
	if (s.ssversion().ispresent()) {
		size_t n = w.text(SIG_SSVERSION + TEXT_BLOCK_TEXT, s.ssversion(), TEXT_BLOCK_MAX);
		w.i32(SIG_SSVERSION + TEXT_BLOCK_LEN, (int32_t)n);
		fields |= F_SSVERSION;
	}
	w.i32(SIG_CLIR_SUP, to_i32(s.clir__sup(), "clir_sup"));
	w.i32(SIG_CLIR_INV, to_i32(s.clir__inv(), "clir_inv"));
	if (s.signal().ispresent()) {
		w.i32(SIG_SIGNAL, to_i32(s.signal(), "signal"));
		fields |= F_SIGNAL;
	}
	if (s.keypad().ispresent()) {
		const CHARSTRING &k = s.keypad();
		if (k.lengthof() < 1)
			TTCN_error("MNCC encoder: keypad is an empty string");
		/* The MSC's keypad is a C int holding a (signed) char. */
		w.i32(SIG_KEYPAD, (int32_t)(signed char)((const char *)k)[0]);
		fields |= F_KEYPAD;
	}
	w.i32(SIG_MORE, to_i32(s.more(), "more"));
	w.i32(SIG_NOTIFY, to_i32(s.notify(), "notify"));
	if (s.emergency().ispresent()) {
		w.i32(SIG_EMERGENCY, to_i32(s.emergency(), "emergency"));
		fields |= F_EMERGENCY;
	}
	w.text(SIG_IMSI, s.imsi(), IMSI_LEN);
	/* Single octets on the MSC side: the low eight bits are what it keeps. */
	w.u8(SIG_LCHAN_TYPE, (uint8_t)(to_i32(s.lchan__type(), "lchan_type") & 0xff));
	w.u8(SIG_LCHAN_MODE, (uint8_t)(to_i32(s.lchan__mode(), "lchan_mode") & 0xff));
	if (s.gcr().ispresent()) {
		if (mncc_sock_version < 8)
			TTCN_error("GCR is only available since MNCCv8");
		const OCTETSTRING &g = s.gcr();
		if (g.lengthof() != (int)GCR_LEN)
			TTCN_error("MNCC encoder: the group call reference must be %zu octets, "
				   "not %d", GCR_LEN, g.lengthof());
		w.bytes(SIG_V8_GCR, (const unsigned char *)g, GCR_LEN);
		fields |= F_GCR;
	}
	if (s.sdp().ispresent())
		w.text(sig_sdp_offset(), s.sdp(), SDP_LEN);
	w.u32(SIG_FIELDS, fields);
	return w.finish();
}

MNCC__Types::MNCC__PDU__Signal dec_signal(const Reader &r)
{
	using namespace MNCC__Types;
	/* The message may end right after the NUL of its SDP text, or run on to the
	 * socket's message size; the SDP text is the last field read from the
	 * 1876-octet structure. */
	const char *what = mncc_sock_version >= 8 ? "version 8 signal" : "version 7 signal";
	const size_t sdp_off = sig_sdp_offset();
	if (r.size() < sdp_off + 1)
		TTCN_error("MNCC decoder: %s message of %zu octets is shorter than the %zu octets "
			   "of its fields up to the SDP text and its terminating NUL", what,
			   r.size(), sdp_off + 1);
	check_max_size(r, what, mncc_msg_size);
	const size_t sdp_room = std::min(SDP_LEN, r.size() - sdp_off);
	if (sdp_room < SDP_LEN && !memchr(r.at(sdp_off, sdp_room), 0, sdp_room))
		TTCN_error("MNCC decoder: %s message of %zu octets ends inside its SDP text, "
			   "before the text's terminating NUL", what, r.size());

	MNCC__PDU__Signal s;
	s.set_implicit_omit();
	uint32_t fields = r.u32(SIG_FIELDS);

	s.callref() = from_u32(r.u32(SIG_CALLREF));
	if (fields & F_BEARER_CAP)
		s.bearer__cap() = dec_bcap(r, SIG_BEARER_CAP);
	if (fields & F_CALLED)
		s.called() = dec_number(r, SIG_CALLED);
	if (fields & F_CALLING)
		s.calling() = dec_number(r, SIG_CALLING);
	if (fields & F_REDIRECTING)
		s.redirecting() = dec_number(r, SIG_REDIRECTING);
	if (fields & F_CONNECTED)
		s.connected() = dec_number(r, SIG_CONNECTED);
	if (fields & F_CAUSE) {
		int32_t diag_len = r.i32(SIG_CAUSE + CAUSE_DIAG_LEN);
		/* A length beyond the 32-octet array would read the next block: read as none
		 * (the element coding walk names it). */
		if (diag_len < 0 || diag_len > (int32_t)CAUSE_DIAG_MAX)
			diag_len = 0;
		s.cause() = MNCC__cause(dec_enum<GSM48__cause__loc>(r.i32(SIG_CAUSE + CAUSE_LOCATION)),
					dec_enum<GSM48__cause__coding>(r.i32(SIG_CAUSE + CAUSE_CODING)),
					r.i32(SIG_CAUSE + CAUSE_REC), r.i32(SIG_CAUSE + CAUSE_REC_VAL),
					r.i32(SIG_CAUSE + CAUSE_VALUE),
					OCTETSTRING(diag_len, r.at(SIG_CAUSE + CAUSE_DIAG, diag_len)));
	}
	if (fields & F_USERUSER)
		s.useruser() = MNCC__useruser(r.i32(SIG_USERUSER + UU_PROTO),
					      r.text(SIG_USERUSER + UU_INFO, UU_INFO_LEN));
	if (fields & F_PROGRESS)
		s.progress() = MNCC__progress(r.i32(SIG_PROGRESS + PROG_CODING),
					      r.i32(SIG_PROGRESS + PROG_LOCATION),
					      r.i32(SIG_PROGRESS + PROG_DESCR));
	if (fields & F_EMERGENCY)
		s.emergency() = r.i32(SIG_EMERGENCY);
	/* The length word of the two text blocks is not trusted: the text ends at its
	 * terminator or at the end of its array. */
	if (fields & F_FACILITY)
		s.facility() = r.text(SIG_FACILITY + TEXT_BLOCK_TEXT, TEXT_BLOCK_MAX);
	if (fields & F_SSVERSION)
		s.ssversion() = r.text(SIG_SSVERSION + TEXT_BLOCK_TEXT, TEXT_BLOCK_MAX);
	if (fields & F_CCCAP)
		s.cccap() = MNCC__cccap(r.i32(SIG_CCCAP + CCCAP_DTMF), r.i32(SIG_CCCAP + CCCAP_PCP));
	if (fields & F_KEYPAD) {
		char k = (char)r.u8(SIG_KEYPAD);
		s.keypad() = k ? CHARSTRING(k) : CHARSTRING("");
	}
	if (fields & F_SIGNAL)
		s.signal() = r.i32(SIG_SIGNAL);
	s.clir__sup() = r.i32(SIG_CLIR_SUP);
	s.clir__inv() = r.i32(SIG_CLIR_INV);
	s.more() = r.i32(SIG_MORE);
	s.notify() = r.i32(SIG_NOTIFY);
	s.imsi() = r.text(SIG_IMSI, IMSI_LEN);
	s.lchan__type() = r.u8(SIG_LCHAN_TYPE);
	s.lchan__mode() = r.u8(SIG_LCHAN_MODE);
	if (mncc_sock_version >= 8 && (fields & F_GCR))
		s.gcr() = OCTETSTRING(GCR_LEN, r.at(SIG_V8_GCR, GCR_LEN));
	s.sdp() = r.text(sdp_off, sdp_room);
	if (r.size() > SIG_SIZE) {
		size_t end = sdp_off + SDP_LEN;
		s.tail() = OCTETSTRING((int)(r.size() - end), r.at(end, r.size() - end));
	}
	return s;
}

OCTETSTRING enc_data(const MNCC__Types::MNCC__MsgType &mt, const MNCC__Types::MNCC__PDU__Data &d)
{
	Writer w(DATA_HDR_SIZE);
	w.i32(DATA_MSG_TYPE, mt.as_int());
	w.u32(DATA_CALLREF, to_callref(d.callref()));
	return w.finish() + d.data();
}

MNCC__Types::MNCC__PDU__Data dec_data(const Reader &r)
{
	check_size(r, "traffic frame", DATA_HDR_SIZE);
	size_t n = r.size() - DATA_HDR_SIZE;
	return MNCC__Types::MNCC__PDU__Data(from_u32(r.u32(DATA_CALLREF)),
					    OCTETSTRING((int)n, r.at(DATA_HDR_SIZE, n)));
}

OCTETSTRING enc_rtp(const MNCC__Types::MNCC__MsgType &mt, const MNCC__Types::MNCC__PDU__Rtp &p)
{
	Writer w(RTP_SIZE);
	w.i32(RTP_MSG_TYPE, mt.as_int());
	w.u32(RTP_CALLREF, to_callref(p.callref()));
	const OCTETSTRING &ip = p.ip();
	if (!p.is__ipv6().is_bound())
		TTCN_error("MNCC encoder: field is_ipv6 is unbound");
	bool v6 = (bool)p.is__ipv6();
	size_t want = v6 ? 16 : 4;
	if (ip.lengthof() != (int)want)
		TTCN_error("MNCC encoder: an %s RTP address takes %zu octets, not %d",
			   v6 ? "IPv6" : "IPv4", want, ip.lengthof());
	w.u16(RTP_ADDR_FAMILY, v6 ? FAMILY_INET6 : FAMILY_INET);
	w.bytes(v6 ? RTP_ADDR_V6 : RTP_ADDR_V4, (const unsigned char *)ip, want);
	/* sin_port / sin6_port: network byte order, low 16 bits of the value. */
	uint16_t port = (uint16_t)(to_i32(p.rtp__port(), "rtp_port") & 0xffff);
	w.u8(RTP_ADDR_PORT, port >> 8);
	w.u8(RTP_ADDR_PORT + 1, port & 0xff);
	w.i32(RTP_PAYLOAD_TYPE, to_i32(p.payload__type(), "payload_type"));
	w.i32(RTP_PAYLOAD_MSG_TYPE, to_i32(p.payload__msg__type(), "payload_msg_type"));
	if (p.sdp().ispresent())
		w.text(RTP_SDP, p.sdp(), SDP_LEN);
	return w.finish();
}

MNCC__Types::MNCC__PDU__Rtp dec_rtp(const Reader &r)
{
	check_size(r, "RTP", RTP_SIZE);
	uint16_t family = r.u16(RTP_ADDR_FAMILY);
	bool v6;
	if (family == FAMILY_INET6)
		v6 = true;
	else /* AF_INET, none, or one the element coding walk names: read as IPv4 */
		v6 = false;
	OCTETSTRING ip = v6 ? OCTETSTRING(16, r.at(RTP_ADDR_V6, 16)) : OCTETSTRING(4, r.at(RTP_ADDR_V4, 4));
	const unsigned char *pp = r.at(RTP_ADDR_PORT, 2);
	int port = (pp[0] << 8) | pp[1];
	return MNCC__Types::MNCC__PDU__Rtp(from_u32(r.u32(RTP_CALLREF)), BOOLEAN(v6), ip, port,
					   r.i32(RTP_PAYLOAD_TYPE), r.i32(RTP_PAYLOAD_MSG_TYPE),
					   r.text(RTP_SDP, SDP_LEN));
}

OCTETSTRING enc_hello(const MNCC__Types::MNCC__MsgType &mt, const MNCC__Types::MNCC__PDU__Hello &h)
{
	Writer w(HELLO_SIZE);
	w.i32(0, mt.as_int());
	w.i32(4, to_i32(h.version(), "version"));
	w.i32(8, to_i32(h.mncc__size(), "mncc_size"));
	w.i32(12, to_i32(h.data__frame__size(), "data_frame_size"));
	w.i32(16, to_i32(h.called__offset(), "called_offset"));
	w.i32(20, to_i32(h.signal__offset(), "signal_offset"));
	w.i32(24, to_i32(h.emergency__offset(), "emergency_offset"));
	w.i32(28, to_i32(h.lchan__type__offset(), "lchan_type_offset"));
	return w.finish();
}

/* The HELLO sets the socket's message size for every later message, and may itself
 * come padded to the size it announces. */
MNCC__Types::MNCC__PDU__Hello dec_hello(const Reader &r)
{
	size_t announced = SIG_SIZE;
	if (r.size() >= HELLO_SIZE) {
		int32_t v = r.i32(HELLO_MNCC_SIZE);
		if (v > (int32_t)SIG_SIZE)
			announced = (size_t)v;
	}
	check_size(r, "hello", HELLO_SIZE, std::max(mncc_msg_size, announced));
	mncc_msg_size = announced;
	return MNCC__Types::MNCC__PDU__Hello(r.i32(4), r.i32(8), r.i32(12), r.i32(16),
					     r.i32(20), r.i32(24), r.i32(28));
}

} // namespace

namespace MNCC__Types {

BOOLEAN set__MNCC__version(const INTEGER &version)
{
	if (version.is_bound() && version.is_native()) {
		int v = (int)version;
		if (v == 7 || v == 8) {
			mncc_sock_version = v;
			return TRUE;
		}
	}
	return FALSE;
}

OCTETSTRING enc__MNCC__PDU(const MNCC__PDU &pdu)
{
	const MNCC__MsgType &mt = pdu.msg__type();
	const MNCC__MsgUnion &u = pdu.u();
	switch (u.get_selection()) {
	case MNCC__MsgUnion::ALT_signal:
		return enc_signal(mt, u.signal());
	case MNCC__MsgUnion::ALT_data:
		return enc_data(mt, u.data());
	case MNCC__MsgUnion::ALT_rtp:
		return enc_rtp(mt, u.rtp());
	case MNCC__MsgUnion::ALT_hello:
		return enc_hello(mt, u.hello());
	default:
		TTCN_error("MNCC encoder: the message body is unbound");
	}
}

OCTETSTRING f__mncc__take__raw()
{
	if (mncc_raw.empty())
		return OCTETSTRING(0, nullptr);
	std::vector<unsigned char> v = std::move(mncc_raw.front());
	mncc_raw.pop_front();
	return OCTETSTRING((int)v.size(), v.data());
}

INTEGER f__mncc__msg__size()
{
	return INTEGER((int)mncc_msg_size);
}

MNCC__PDU dec__MNCC__PDU(const OCTETSTRING &stream)
{
	if (mncc_raw.size() >= RAW_KEPT)
		mncc_raw.pop_front();
	const unsigned char *raw = (const unsigned char *)stream;
	mncc_raw.emplace_back(raw, raw + stream.lengthof());
	Reader r((const unsigned char *)stream, stream.lengthof());
	if (r.size() < 4)
		TTCN_error("MNCC decoder: message of %zu octets holds no message type", r.size());
	uint32_t type = r.u32(0);
	MNCC__MsgUnion u;
	if (type == 1024)
		u.hello() = dec_hello(r);
	else if (type == 1023 || (type >= 768 && type <= 771))
		u.data() = dec_data(r);
	else if (type >= 516 && type <= 518)
		u.rtp() = dec_rtp(r);
	else
		u.signal() = dec_signal(r);
	/* Built last, so that a message of an unknown type fails here after its body. */
	return MNCC__PDU(MNCC__MsgType((int)type), u);
}

} // namespace MNCC__Types
