/* The MNCC socket codec against the MSC's structures.
 *
 * The structures below are written from the MSC's MNCC socket layout (x86-64 natural
 * alignment, host-order ints, zero-terminated char arrays), independently of the
 * codec's own offset table; static_assert pins every size and offset, and the tests
 * compare encoded octets field by field through these structures and decode octets
 * that were filled through them.  The test binary runs under AddressSanitizer, so a
 * decoder read past a short or truncated message fails the run. */

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "MNCC_Types.hh"

using namespace MNCC__Types;

namespace {

// Four 4-octet integers put the text at 16. 16 + 33 is 49, which integer alignment rounds up to
// 52, so the next block starts three padding octets after the text.
struct number_blk {
	int32_t type, plan, present, screen;
	char number[33];
};
// Five integers (20 octets), eight speech version slots (32) and ten integers (40) make 92 octets
// without padding.
struct bcap_blk {
	int32_t transfer, mode, coding, radio, speech_ctm;
	int32_t speech_ver[8];
	int32_t rate_adaptation, sig_access, async, nr_stop_bits, nr_data_bits;
	int32_t user_rate, parity, interm_rate, transp, modem_type;
};
// diag holds raw octets that may include zeros, so diag_len and not a terminator says how many of
// the 32 count.
struct cause_blk {
	int32_t location, coding, rec, rec_val, value, diag_len;
	char diag[32];
};
struct progress_blk { int32_t coding, location, descr; };
// 4 + 129 is 133, rounded up to 136 by the alignment of proto.
struct useruser_blk { int32_t proto; char info[129]; };
struct text_blk { int32_t len; char text[128]; };
struct cccap_blk { int32_t dtmf, pcp; };

// The members that both versions share, kept in one macro so that the two structures cannot differ
// before offset 834. It ends with two single octets, so the character array that follows starts
// right there without padding.
#define SIGNAL_HEAD                                                                \
	uint32_t msg_type, callref, fields;                                        \
	bcap_blk bearer_cap;                                                       \
	number_blk called, calling, redirecting, connected;                        \
	cause_blk cause;                                                           \
	progress_blk progress;                                                     \
	useruser_blk useruser;                                                     \
	text_blk facility;                                                         \
	cccap_blk cccap;                                                           \
	text_blk ssversion;                                                        \
	int32_t clir_sup, clir_inv, signal, keypad, more, notify, emergency;       \
	char imsi[16];                                                             \
	uint8_t lchan_type, lchan_mode;

// gcr fills 834 to 849 and sdp 850 to 1873. The structure then grows from 1874 to 1876 octets
// because its integers need 4-octet alignment, and those two padding octets matter to the tests of
// a longer message.
struct signal_v8 {
	SIGNAL_HEAD
	uint8_t gcr[16];
	char sdp[1024];
};
// Without gcr the SDP text moves up by 16 octets to 834 and ends at 1858. Alignment makes the
// structure 1860 octets.
struct signal_v7 {
	SIGNAL_HEAD
	char sdp[1024];
};
// sockaddr_storage takes 128 octets, so the address fills 8 to 135 whichever family it holds. The
// SDP text starts at 144, and 144 + 1024 gives the 1168 octets of the whole message.
struct rtp_msg {
	uint32_t msg_type, callref;
	struct sockaddr_storage addr;
	uint32_t payload_type, payload_msg_type;
	char sdp[1024];
};
// Besides version and sizes, the peer states where some members of its signal structure lie, so
// that both sides can compare layouts.
struct hello_msg {
	uint32_t msg_type, version, mncc_size, data_frame_size;
	uint32_t called_offset, signal_offset, emergency_offset, lchan_type_offset;
};
// Only the header; the payload follows directly at offset 8 and runs to the end of the message.
struct data_frame { uint32_t msg_type, callref; };

// A compiler or platform that lays these structures out differently stops the build here, instead
// of making the tests compare the wrong octets.
static_assert(sizeof(number_blk) == 52, "number block");
static_assert(offsetof(number_blk, number) == 16, "number text");
static_assert(sizeof(bcap_blk) == 92, "bearer capability block");
static_assert(offsetof(bcap_blk, speech_ver) == 20 && offsetof(bcap_blk, rate_adaptation) == 52 &&
	      offsetof(bcap_blk, modem_type) == 88, "bearer capability items");
static_assert(sizeof(cause_blk) == 56 && offsetof(cause_blk, diag_len) == 20 &&
	      offsetof(cause_blk, diag) == 24, "cause block");
static_assert(sizeof(useruser_blk) == 136 && offsetof(useruser_blk, info) == 4, "user-user block");
static_assert(sizeof(text_blk) == 132, "facility and SS version blocks");

static_assert(offsetof(signal_v8, fields) == 8, "");
static_assert(offsetof(signal_v8, bearer_cap) == 12, "");
static_assert(offsetof(signal_v8, called) == 104, "");
static_assert(offsetof(signal_v8, calling) == 156, "");
static_assert(offsetof(signal_v8, redirecting) == 208, "");
static_assert(offsetof(signal_v8, connected) == 260, "");
static_assert(offsetof(signal_v8, cause) == 312, "");
static_assert(offsetof(signal_v8, progress) == 368, "");
static_assert(offsetof(signal_v8, useruser) == 380, "");
static_assert(offsetof(signal_v8, facility) == 516, "");
static_assert(offsetof(signal_v8, cccap) == 648, "");
static_assert(offsetof(signal_v8, ssversion) == 656, "");
static_assert(offsetof(signal_v8, clir_sup) == 788, "");
static_assert(offsetof(signal_v8, clir_inv) == 792, "");
static_assert(offsetof(signal_v8, signal) == 796, "");
static_assert(offsetof(signal_v8, keypad) == 800, "");
static_assert(offsetof(signal_v8, more) == 804, "");
static_assert(offsetof(signal_v8, notify) == 808, "");
static_assert(offsetof(signal_v8, emergency) == 812, "");
static_assert(offsetof(signal_v8, imsi) == 816, "");
static_assert(offsetof(signal_v8, lchan_type) == 832, "");
static_assert(offsetof(signal_v8, lchan_mode) == 833, "");
static_assert(offsetof(signal_v8, gcr) == 834, "");
static_assert(offsetof(signal_v8, sdp) == 850, "");
// 850 + 1024 is 1874, and alignment adds the last two octets.
static_assert(sizeof(signal_v8) == 1876, "version 8 signal structure");
static_assert(offsetof(signal_v7, sdp) == 834, "version 7 SDP");
static_assert(sizeof(rtp_msg) == 1168 && offsetof(rtp_msg, addr) == 8 &&
	      offsetof(rtp_msg, payload_type) == 136 && offsetof(rtp_msg, payload_msg_type) == 140 &&
	      offsetof(rtp_msg, sdp) == 144, "RTP structure");
// The RTP test views the address block through these socket types, so their member offsets are
// pinned as well.
static_assert(offsetof(struct sockaddr_in, sin_port) == 2 && offsetof(struct sockaddr_in, sin_addr) == 4 &&
	      offsetof(struct sockaddr_in6, sin6_addr) == 8, "socket addresses");
static_assert(sizeof(hello_msg) == 32, "hello structure");
static_assert(sizeof(data_frame) == 8, "traffic frame header");

/* The emulation always sends the whole signal structure, in both versions. */
constexpr size_t SIGNAL_WIRE_SIZE = 1876;

// Copies the message into a real T instead of casting the pointer, which avoids alignment trouble.
// A message shorter than T leaves the rest zero, and a longer one is cut, so callers check the
// length separately. T must be a plain structure.
template <typename T> T as_struct(const OCTETSTRING &o)
{
	T t;
	memset(&t, 0, sizeof t);
	memcpy(&t, (const unsigned char *)o, std::min<size_t>(sizeof t, o.lengthof()));
	return t;
}

// Copies the raw bytes of t, padding included, which is why callers clear a structure with memset
// before filling it. A len above the structure's size adds zeros, and a smaller one cuts the
// message.
template <typename T> OCTETSTRING as_octets(const T &t, size_t len = sizeof(T))
{
	std::vector<unsigned char> v(len, 0);
	memcpy(v.data(), &t, std::min(len, sizeof t));
	return OCTETSTRING(len, v.data());
}

/* Runs f and returns the text of the runtime error it raised ("" when none). */
template <typename F> std::string error_of(F f)
{
	// Has to exist while f runs: inside a try block the runtime throws a TTCN_Error that carries
	// the text, which the handler below reads.
	TTCN_TryBlock try_block;
	try {
		f();
	} catch (const TTCN_Error &e) {
		std::string m = e.get_message();
		// Removing the runtime's prefix lets tests compare the codec's own words exactly. Text
		// without the prefix is returned as it is.
		const std::string prefix = "Dynamic test case error: ";
		return m.compare(0, prefix.size(), prefix) == 0 ? m.substr(prefix.size()) : m;
	}
	return "";
}

// The smallest signal that can be encoded. set_implicit_omit turns the unset optional fields into
// omitted ones, and the mandatory fields then get zero or empty values. Tests add just the element
// they are about.
MNCC__PDU__Signal bare_signal(int callref)
{
	MNCC__PDU__Signal s;
	s.set_implicit_omit();
	s.callref() = callref;
	s.clir__sup() = 0;
	s.clir__inv() = 0;
	s.more() = 0;
	s.notify() = 0;
	s.imsi() = "";
	s.lchan__type() = 0;
	s.lchan__mode() = 0;
	return s;
}

// The message type and the body are set independently, so a caller can send the same signal body
// under different types.
MNCC__PDU signal_pdu(MNCC__MsgType::enum_type t, const MNCC__PDU__Signal &s)
{
	MNCC__MsgUnion u;
	u.signal() = s;
	return MNCC__PDU(MNCC__MsgType(t), u);
}

// The four enumerations become 1, 1, 1 and 3 in the encoded block, not zeros, so an item the
// encoder left out would show.
MNCC__number number(const char *digits)
{
	return MNCC__number(GSM48__type__of__number::GSM48__TON__INTERNATIONAL,
			    GSM48__num__plan__ind::GSM48__NUMPLAN__E164,
			    GSM48__present__ind::GSM48__PRES__IND__RESTRICTED,
			    GSM48__screening__ind::GSM48__SCR__IND__NETW__PROVIDED, digits);
}

/* The HELLO of a peer whose messages are the 1876-octet structure: the socket's
 * message size comes from the peer's last HELLO. */
void hello_of_size(uint32_t mncc_size)
{
	// The offsets are those pinned above for called, signal, emergency and lchan_type; only the
	// message size varies between callers.
	hello_msg hm = { 1024, 8, mncc_size, 8, 104, 796, 812, 832 };
	// The decoded value is dropped on purpose: the call matters because the decoder remembers the
	// announced size for the messages that follow.
	dec__MNCC__PDU(as_octets(hm));
}

// The codec keeps its version and message size between calls, hence also between tests in one
// process. Each test therefore starts from version 8 and 1876 octets, whatever the one before it
// left behind.
class MnccCodec : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A fatal failure here makes GoogleTest skip the test body, which would be meaningless
		// under another version.
		ASSERT_TRUE((bool)set__MNCC__version(8));
		hello_of_size(1876);
	}
};

TEST_F(MnccCodec, set_version_accepts_only_7_and_8)
{
	// Leaves the fixture's version 8 first, so that a refused call that changed the version would
	// be noticed.
	EXPECT_TRUE((bool)set__MNCC__version(7));
	EXPECT_FALSE((bool)set__MNCC__version(5));
	EXPECT_FALSE((bool)set__MNCC__version(9));
	/* A refused version leaves version 7 in force: SDP at 834. */
	MNCC__PDU__Signal s = bare_signal(1);
	s.sdp() = "v=0";
	OCTETSTRING o = enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__SETUP__REQ, s));
	// Had version 8 been in force, the octets at 834 would be the empty group call reference and
	// this text would be empty.
	EXPECT_EQ(std::string(as_struct<signal_v7>(o).sdp), "v=0");
}

TEST_F(MnccCodec, mandatory_only_signal_is_whole_structure_with_empty_presence_word)
{
	// Four different octets, so a swapped byte order cannot pass unnoticed.
	MNCC__PDU__Signal s = bare_signal(0x01020304);
	s.imsi() = "262420000000001";
	s.clir__sup() = 1;
	s.clir__inv() = 2;
	s.more() = 3;
	s.notify() = 4;
	s.lchan__type() = 300; /* the MSC keeps an octet: 300 becomes 44 */
	s.lchan__mode() = 3;
	OCTETSTRING o = enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__SETUP__IND, s));
	// The full structure is sent even though no optional element is present; the presence word,
	// not the length, tells the peer what is there.
	ASSERT_EQ((size_t)o.lengthof(), SIGNAL_WIRE_SIZE);
	signal_v8 m = as_struct<signal_v8>(o);
	EXPECT_EQ(m.msg_type, 258u);
	EXPECT_EQ(m.callref, 0x01020304u);
	EXPECT_EQ(m.fields, 0u);
	EXPECT_EQ(m.clir_sup, 1);
	EXPECT_EQ(m.clir_inv, 2);
	EXPECT_EQ(m.more, 3);
	EXPECT_EQ(m.notify, 4);
	EXPECT_EQ(std::string(m.imsi), "262420000000001");
	EXPECT_EQ(m.lchan_type, 44);
	EXPECT_EQ(m.lchan_mode, 3);

	MNCC__PDU d = dec__MNCC__PDU(o);
	EXPECT_EQ(d.msg__type(), MNCC__MsgType::MNCC__SETUP__IND);
	const MNCC__PDU__Signal &r = d.u().signal();
	EXPECT_EQ(r.callref(), 0x01020304);
	EXPECT_FALSE(r.bearer__cap().ispresent());
	EXPECT_FALSE(r.called().ispresent());
	EXPECT_FALSE(r.cause().ispresent());
	EXPECT_FALSE(r.keypad().ispresent());
	EXPECT_FALSE(r.gcr().ispresent());
	// The SDP text has no presence bit. Omitted by the sender, it travels as an empty text and
	// comes back as present but empty, unlike the optional elements checked above.
	ASSERT_TRUE(r.sdp().ispresent());
	EXPECT_EQ(r.sdp()(), "");
	EXPECT_EQ(r.imsi(), "262420000000001");
	EXPECT_EQ(r.lchan__type(), 44);
}

TEST_F(MnccCodec, every_optional_element_lands_at_its_offset_with_its_presence_bit)
{
	MNCC__PDU__Signal s = bare_signal(7);
	// Starts as an empty list, not an unbound one, and grows as entries are assigned. The final -1
	// is the closing entry and counts as one of the six.
	MNCC__speech__vers sv(NULL_VALUE);
	const int versions[] = { 0, 2, 4, 1, 5, -1 };
	for (int i = 0; i < 6; i++)
		sv[i] = versions[i];
	// The first five arguments are transfer, mode, coding, radio and speech_ctm. The nested value
	// fills the second half of the block, from rate_adaptation to modem_type.
	s.bearer__cap() = MNCC__bearer__cap(1, 0, 0, 3, 0, sv,
		MNCC__bearer__cap__data(GSM48__bcap__ra::GSM48__BCAP__RA__V110__X30,
					GSM48__bcap__sig__access::GSM48__BCAP__SA__X21, 1, 1, 8,
					GSM48__bcap__user__rate::GSM48__BCAP__UR__9600,
					GSM48__bcap__parity::GSM48__BCAP__PAR__EVEN,
					GSM48__bcap__interm__rate::GSM48__BCAP__IR__16k,
					GSM48__bcap__transp::GSM48__BCAP__TR__RLP,
					GSM48__bcap__modem__type::GSM48__BCAP__MT__AUTO__1));
	s.called() = number("123");
	s.calling() = number("4567");
	s.redirecting() = number("89");
	s.connected() = number("0");
	// The diagnostics are two octets above 0x7F, so they would not survive being handled as ASCII
	// text.
	s.cause() = MNCC__cause(GSM48__cause__loc::GSM48__CAUSE__LOC__NET__BEYOND,
				GSM48__cause__coding::GSM48__CAUSE__CS__GSM, 1, 2, 16,
				OCTETSTRING(2, (const unsigned char *)"\xAB\xCD"));
	s.progress() = MNCC__progress(0, 1, 8);
	s.useruser() = MNCC__useruser(4, "uu");
	s.facility() = "fac";
	s.cccap() = MNCC__cccap(1, 0);
	s.ssversion() = "ss";
	s.signal() = 3;
	s.keypad() = "5";
	s.emergency() = 1;
	// Exactly 16 octets fill the array and leave no room for a terminator, which is why it is
	// compared with memcmp further down.
	s.gcr() = OCTETSTRING(16, (const unsigned char *)"0123456789abcdef");
	s.sdp() = "v=0\r\n";
	OCTETSTRING o = enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__SETUP__REQ, s));
	ASSERT_EQ((size_t)o.lengthof(), SIGNAL_WIRE_SIZE);
	signal_v8 m = as_struct<signal_v8>(o);

	// Fifteen optional elements have a presence bit, and all are set here: 15 ones are 0x7fff.
	EXPECT_EQ(m.fields, 0x7fffu);
	EXPECT_EQ(m.bearer_cap.transfer, 1);
	EXPECT_EQ(m.bearer_cap.radio, 3);
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(m.bearer_cap.speech_ver[i], versions[i]) << "entry " << i;
	// Six of the eight slots are used; the encoder must leave the first one after the closing
	// entry at zero.
	EXPECT_EQ(m.bearer_cap.speech_ver[6], 0);
	EXPECT_EQ(m.bearer_cap.rate_adaptation, 1);
	EXPECT_EQ(m.bearer_cap.sig_access, 2);
	EXPECT_EQ(m.bearer_cap.nr_data_bits, 8);
	EXPECT_EQ(m.bearer_cap.user_rate, 5);
	EXPECT_EQ(m.bearer_cap.parity, 2);
	EXPECT_EQ(m.bearer_cap.interm_rate, 3);
	EXPECT_EQ(m.bearer_cap.transp, 1);
	EXPECT_EQ(m.bearer_cap.modem_type, 8);
	EXPECT_EQ(m.called.type, 1);
	EXPECT_EQ(m.called.plan, 1);
	EXPECT_EQ(m.called.present, 1);
	EXPECT_EQ(m.called.screen, 3);
	EXPECT_EQ(std::string(m.called.number), "123");
	EXPECT_EQ(std::string(m.calling.number), "4567");
	EXPECT_EQ(std::string(m.redirecting.number), "89");
	EXPECT_EQ(std::string(m.connected.number), "0");
	EXPECT_EQ(m.cause.location, 10);
	EXPECT_EQ(m.cause.coding, 3);
	EXPECT_EQ(m.cause.rec, 1);
	EXPECT_EQ(m.cause.rec_val, 2);
	EXPECT_EQ(m.cause.value, 16);
	EXPECT_EQ(m.cause.diag_len, 2);
	EXPECT_EQ(memcmp(m.cause.diag, "\xAB\xCD", 2), 0);
	EXPECT_EQ(m.progress.location, 1);
	EXPECT_EQ(m.progress.descr, 8);
	EXPECT_EQ(m.useruser.proto, 4);
	EXPECT_EQ(std::string(m.useruser.info), "uu");
	// The stored length counts the characters without the NUL: 3 for "fac".
	EXPECT_EQ(m.facility.len, 3);
	EXPECT_EQ(std::string(m.facility.text), "fac");
	EXPECT_EQ(m.cccap.dtmf, 1);
	EXPECT_EQ(m.ssversion.len, 2);
	EXPECT_EQ(std::string(m.ssversion.text), "ss");
	EXPECT_EQ(m.signal, 3);
	// The one-character string travels as an integer holding the character's code, so "5" becomes
	// 53 and not 5.
	EXPECT_EQ(m.keypad, '5');
	EXPECT_EQ(m.emergency, 1);
	EXPECT_EQ(memcmp(m.gcr, "0123456789abcdef", 16), 0);
	EXPECT_EQ(std::string(m.sdp), "v=0\r\n");

	/* Back again: the decoder gives the same message. */
	MNCC__PDU d = dec__MNCC__PDU(o);
	// Comparing whole values also covers items not checked one by one above, such as async,
	// nr_stop_bits and the rec fields after decoding.
	EXPECT_TRUE(d == signal_pdu(MNCC__MsgType::MNCC__SETUP__REQ, s));
}

// The message length stays 1876 in both versions; what moves is the SDP text, from 850 to 834.
TEST_F(MnccCodec, version_7_puts_sdp_in_place_of_the_group_call_reference)
{
	ASSERT_TRUE((bool)set__MNCC__version(7));
	MNCC__PDU__Signal s = bare_signal(1);
	s.sdp() = "v=0";
	OCTETSTRING o = enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__ALERT__REQ, s));
	ASSERT_EQ((size_t)o.lengthof(), SIGNAL_WIRE_SIZE);
	EXPECT_EQ(std::string(as_struct<signal_v7>(o).sdp), "v=0");
	EXPECT_EQ(dec__MNCC__PDU(o).u().signal().sdp()(), "v=0");

	// In version 7 the SDP text occupies the place of this element, so the encoder must refuse it
	// and not drop it silently.
	s.gcr() = OCTETSTRING(16, (const unsigned char *)"0123456789abcdef");
	EXPECT_EQ(error_of([&] { enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__ALERT__REQ, s)); }),
		  "GCR is only available since MNCCv8");

	/* The MSC's own version 7 structure ends right after the SDP text. */
	signal_v7 m7;
	// Clears the padding as well, since as_octets copies the raw structure.
	memset(&m7, 0, sizeof m7);
	m7.msg_type = 266;
	strcpy(m7.sdp, "v=1");
	// This message is 1860 octets long, less than the 1876 that the codec itself sends, and must
	// still decode.
	EXPECT_EQ(dec__MNCC__PDU(as_octets(m7)).u().signal().sdp()(), "v=1");
}

// The list ends with the first -1, which is kept as its last entry. Without a -1 all eight slots
// are returned, unused zeros included.
TEST_F(MnccCodec, speech_versions_decode_up_to_the_closing_entry)
{
	// slots are written from the start of the array and the rest stay zero; expected is the full
	// decoded list. For example, { 1 } comes back as 1 followed by seven zeros.
	struct Row { const char *name; std::vector<int32_t> slots; std::vector<int> expected; };
	const Row rows[] = {
		{ "voice list", { 0, 2, 4, 1, 5, -1 }, { 0, 2, 4, 1, 5, -1 } },
		{ "no terminator", { 1 }, { 1, 0, 0, 0, 0, 0, 0, 0 } },
		{ "empty", {}, { 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "only the terminator", { -1 }, { -1 } },
	};
	for (const Row &row : rows) {
		signal_v8 m;
		memset(&m, 0, sizeof m);
		m.msg_type = 257;
		// Bit 0x0001 marks the bearer capability as present; without it the decoder would omit the
		// block and the access below would fail.
		m.fields = 0x0001;
		for (size_t i = 0; i < row.slots.size(); i++)
			m.bearer_cap.speech_ver[i] = row.slots[i];
		MNCC__bearer__cap b = dec__MNCC__PDU(as_octets(m)).u().signal().bearer__cap();
		// Fatal, because the loop below indexes the decoded list by the expected length.
		ASSERT_EQ(b.speech__ver().size_of(), (int)row.expected.size()) << row.name;
		for (size_t i = 0; i < row.expected.size(); i++)
			EXPECT_EQ(b.speech__ver()[i], row.expected[i]) << row.name << " entry " << i;
		/* The data part always comes back, all zero numbers here. */
		ASSERT_TRUE(b.data().ispresent()) << row.name;
		EXPECT_EQ(b.data()().parity(), GSM48__bcap__parity::GSM48__BCAP__PAR__ODD);
		EXPECT_EQ(b.data()().modem__type(), GSM48__bcap__modem__type::GSM48__BCAP__MT__NONE);
	}
}

// When encoding, a text may fill its array completely and then has no NUL. When decoding, the end
// of the array ends the text if no NUL comes first.
TEST_F(MnccCodec, texts_are_cut_to_their_arrays)
{
	MNCC__PDU__Signal s = bare_signal(1);
	// 40 digits lose seven, and the remaining 33 take the whole array. The 32 digits of the
	// calling number are the longest that still leave room for a NUL.
	s.called() = number(std::string(40, '1').c_str());
	s.calling() = number(std::string(32, '2').c_str());
	s.facility() = std::string(200, 'f').c_str();
	s.imsi() = "12345678901234567890";
	signal_v8 m = as_struct<signal_v8>(enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__SETUP__REQ, s)));
	// Read with an explicit length, since this array holds no terminator; the next check reads up
	// to a NUL and so proves that one follows the 32 digits.
	EXPECT_EQ(std::string(m.called.number, 33), std::string(33, '1'));
	EXPECT_EQ(std::string(m.calling.number), std::string(32, '2'));
	// The length field must describe what was stored, 128, and not the 200 characters given.
	EXPECT_EQ(m.facility.len, 128);
	EXPECT_EQ(std::string(m.facility.text, 128), std::string(128, 'f'));
	EXPECT_EQ(std::string(m.imsi, 16), "1234567890123456");

	/* A peer that leaves out every terminator: each text stops at its array's end. */
	signal_v8 r;
	// Filling with 0xff instead of zeros ensures that no stray NUL ends a text early.
	memset(&r, 0xff, sizeof r);
	r.msg_type = 258;
	// Marks called, useruser and facility as present; imsi and sdp need no bit.
	r.fields = 0x0002 | 0x0040 | 0x0200;
	// Sets the four integers before the digits back to zero, as the fill would have left -1 in
	// each enumeration.
	memset(&r.called, 0, 16);
	memset(r.called.number, '9', sizeof r.called.number);
	memset(r.useruser.info, 'u', sizeof r.useruser.info);
	memset(r.facility.text, 'x', sizeof r.facility.text);
	memset(r.imsi, '7', sizeof r.imsi);
	memset(r.sdp, 's', sizeof r.sdp);
	MNCC__PDU__Signal d = dec__MNCC__PDU(as_octets(r)).u().signal();
	EXPECT_EQ(d.called()().number(), std::string(33, '9').c_str());
	EXPECT_EQ(d.useruser()().info().lengthof(), 129);
	// facility.len still holds -1 from the fill, so the expected 128 comes from the text array and
	// not from that field.
	EXPECT_EQ(d.facility()().lengthof(), 128);
	EXPECT_EQ(d.imsi().lengthof(), 16);
	EXPECT_EQ(d.sdp()().lengthof(), 1024);
}

// 32 octets are the most the array holds. The encoder refuses one more, while the decoder, given a
// bad length, still returns the message.
TEST_F(MnccCodec, cause_diagnostics_limited_to_32_octets_both_ways)
{
	unsigned char diag[33];
	memset(diag, 0x5a, sizeof diag);
	MNCC__PDU__Signal s = bare_signal(1);
	s.cause() = MNCC__cause(GSM48__cause__loc::GSM48__CAUSE__LOC__USER,
				GSM48__cause__coding::GSM48__CAUSE__CS__GSM, 0, 0, 16, OCTETSTRING(32, diag));
	signal_v8 m = as_struct<signal_v8>(enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__DISC__REQ, s)));
	EXPECT_EQ(m.cause.diag_len, 32);
	s.cause()().diag() = OCTETSTRING(33, diag);
	EXPECT_EQ(error_of([&] { enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__DISC__REQ, s)); }),
		  "MNCC diagnostics length 33 too long");

	/* A length beyond the array is read as no diagnostics: the element coding walk names it. */
	for (int32_t len : { -1, 33, 0x7fffffff }) {
		// Reuses the structure encoded above but keeps just the cause bit, so the diagnostics
		// length is what differs between the rounds.
		m.fields = 0x0020;
		// A negative length, the first one past the array and the largest positive value: the
		// range check has to hold at both ends of a signed integer.
		m.cause.diag_len = len;
		MNCC__PDU p;
		EXPECT_EQ(error_of([&] { p = dec__MNCC__PDU(as_octets(m)); }), "") << len;
		// The array still holds the 0x5a octets, so an empty result shows that none were taken
		// from it.
		EXPECT_EQ(p.u().signal().cause()().diag().lengthof(), 0) << len;
	}
}

// Each row changes one field of a signal that encodes without error, so the error can come only
// from that field.
TEST_F(MnccCodec, refused_values_name_what_is_wrong)
{
	struct Row { const char *name; std::function<void(MNCC__PDU__Signal &)> set; const char *error; };
	const Row rows[] = {
		{ "nine speech versions",
		  [](MNCC__PDU__Signal &s) {
			  // Nine entries for eight slots; writing them all would run into the bearer data that
			  // follows.
			  MNCC__speech__vers sv(NULL_VALUE);
			  for (int i = 0; i < 9; i++)
				  sv[i] = i;
			  s.bearer__cap() = MNCC__bearer__cap(0, 0, 0, 3, 0, sv, OMIT_VALUE);
		  }, "speech versions do not fit" },
		{ "short group call reference",
		  [](MNCC__PDU__Signal &s) { s.gcr() = OCTETSTRING(15, (const unsigned char *)"0123456789abcde"); },
		  "group call reference must be 16 octets" },
		{ "empty keypad", [](MNCC__PDU__Signal &s) { s.keypad() = ""; }, "keypad is an empty string" },
		{ "callref beyond 32 bits",
		  [](MNCC__PDU__Signal &s) { INTEGER i; i.set_long_long_val(0x100000000LL); s.callref() = i; },
		  "callref does not fit" },
		{ "negative callref", [](MNCC__PDU__Signal &s) { s.callref() = -1; }, "callref does not fit" },
		{ "callref beyond 64 bits",
		  [](MNCC__PDU__Signal &s) { s.callref() = str2int("123456789012345678901234567890"); },
		  "callref does not fit" },
		{ "integer beyond 32 bits",
		  [](MNCC__PDU__Signal &s) { INTEGER i; i.set_long_long_val(0x100000000LL); s.more() = i; },
		  "field more does not fit" },
	};
	for (const Row &row : rows) {
		// A fresh signal for each row keeps one row's bad value out of the next.
		MNCC__PDU__Signal s = bare_signal(1);
		row.set(s);
		std::string err = error_of([&] { enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__SETUP__REQ, s)); });
		// Looks for part of the message, so the rows need not repeat the wording around it.
		EXPECT_NE(err.find(row.error), std::string::npos) << row.name << ": " << err;
	}
	// The type is set but no alternative of the body is chosen, a state that signal_pdu cannot
	// produce.
	MNCC__PDU unbound_body;
	unbound_body.msg__type() = MNCC__MsgType::MNCC__SETUP__REQ;
	EXPECT_NE(error_of([&] { enc__MNCC__PDU(unbound_body); }).find("body is unbound"), std::string::npos);
}

// A call reference above 0x7fffffff must not turn negative in either direction.
TEST_F(MnccCodec, call_reference_is_unsigned_32_bit)
{
	INTEGER big;
	// The value does not fit a signed 32-bit int, so it is set and later compared as an INTEGER.
	big.set_long_long_val(0xfffffffeLL);
	MNCC__PDU__Signal s = bare_signal(0);
	s.callref() = big;
	OCTETSTRING o = enc__MNCC__PDU(signal_pdu(MNCC__MsgType::MNCC__SETUP__REQ, s));
	EXPECT_EQ(as_struct<signal_v8>(o).callref, 0xfffffffeu);
	EXPECT_TRUE(dec__MNCC__PDU(o).u().signal().callref() == big);
}

TEST_F(MnccCodec, rtp_address_family_port_and_sdp)
{
	MNCC__MsgUnion u;
	// The arguments are call reference, IPv6 flag, address, port, payload type, payload message
	// type and SDP text.
	u.rtp() = MNCC__PDU__Rtp(9, FALSE, OCTETSTRING(4, (const unsigned char *)"\x0a\x00\x00\x01"),
				 4000, 3, 0, OMIT_VALUE);
	OCTETSTRING o = enc__MNCC__PDU(MNCC__PDU(MNCC__MsgType::MNCC__RTP__CONNECT, u));
	// Unlike a signal, an RTP message is sent at the size of its own structure, 1168 octets,
	// without padding to 1876.
	ASSERT_EQ(o.lengthof(), (int)sizeof(rtp_msg));
	rtp_msg m = as_struct<rtp_msg>(o);
	const sockaddr_in *sin = (const sockaddr_in *)&m.addr;
	EXPECT_EQ(m.msg_type, 517u);
	EXPECT_EQ(m.callref, 9u);
	EXPECT_EQ(sin->sin_family, AF_INET);
	// Port and address are in network order inside the socket address, while the integers around
	// them are in host order.
	EXPECT_EQ(ntohs(sin->sin_port), 4000);
	EXPECT_EQ(sin->sin_addr.s_addr, htonl(0x0a000001));
	EXPECT_EQ(m.payload_type, 3u);
	EXPECT_EQ(m.sdp[0], 0);

	/* From the MSC: IPv6, and family 0 read as IPv4. */
	memset(&m, 0, sizeof m);
	m.msg_type = 516;
	// The top bit is set to check that the call reference is decoded as unsigned in RTP messages
	// too.
	m.callref = 0x80000001;
	sockaddr_in6 *sin6 = (sockaddr_in6 *)&m.addr;
	sin6->sin6_family = AF_INET6;
	sin6->sin6_port = htons(16002);
	inet_pton(AF_INET6, "2001:db8::1", &sin6->sin6_addr);
	m.payload_msg_type = 7;
	strcpy(m.sdp, "v=0");
	MNCC__PDU__Rtp r = dec__MNCC__PDU(as_octets(m)).u().rtp();
	EXPECT_TRUE((bool)r.is__ipv6());
	EXPECT_EQ(r.ip().lengthof(), 16);
	// The address comes back as the octets of the socket address, still in network order.
	EXPECT_EQ(memcmp((const unsigned char *)r.ip(), &sin6->sin6_addr, 16), 0);
	EXPECT_EQ(r.rtp__port(), 16002);
	EXPECT_EQ(r.payload__msg__type(), 7);
	EXPECT_EQ(r.sdp()(), "v=0");
	INTEGER high;
	high.set_long_long_val(0x80000001LL);
	EXPECT_TRUE(r.callref() == high);

	// Clears the address block, which leaves family 0; the other fields keep their values from
	// above.
	memset(&m.addr, 0, sizeof m.addr);
	r = dec__MNCC__PDU(as_octets(m)).u().rtp();
	EXPECT_FALSE((bool)r.is__ipv6());
	EXPECT_EQ(r.ip().lengthof(), 4);

	m.addr.ss_family = 1; /* AF_UNIX: no RTP address, read as IPv4 (the element coding walk names it) */
	r = dec__MNCC__PDU(as_octets(m)).u().rtp();
	EXPECT_FALSE((bool)r.is__ipv6());

	// Only the address changes from the message that was encoded at the start, so its length of 5
	// is the sole reason for the refusal.
	u.rtp().ip() = OCTETSTRING(5, (const unsigned char *)"\x0a\x00\x00\x01\x02");
	EXPECT_NE(error_of([&] { enc__MNCC__PDU(MNCC__PDU(MNCC__MsgType::MNCC__RTP__CONNECT, u)); })
			  .find("IPv4 RTP address takes 4 octets, not 5"), std::string::npos);
}

TEST_F(MnccCodec, data_frame_and_hello)
{
	// 33 different octets, so that a shifted or shortened payload would be noticed.
	unsigned char payload[33];
	for (int i = 0; i < 33; i++)
		payload[i] = i;
	MNCC__MsgUnion u;
	u.data() = MNCC__PDU__Data(7, OCTETSTRING(33, payload));
	OCTETSTRING o = enc__MNCC__PDU(MNCC__PDU(MNCC__MsgType::GSM__TCHF__FRAME, u));
	// The 8-octet header plus 33 octets of payload.
	ASSERT_EQ(o.lengthof(), 41);
	data_frame h = as_struct<data_frame>(o);
	EXPECT_EQ(h.msg_type, 768u);
	EXPECT_EQ(h.callref, 7u);
	EXPECT_EQ(memcmp((const unsigned char *)o + 8, payload, 33), 0);
	EXPECT_TRUE(dec__MNCC__PDU(o) == MNCC__PDU(MNCC__MsgType::GSM__TCHF__FRAME, u));

	/* A header alone is an empty frame. */
	EXPECT_EQ(dec__MNCC__PDU(as_octets(h)).u().data().data().lengthof(), 0);

	hello_msg hm = { 1024, 8, 1876, 8, 104, 796, 812, 832 };
	MNCC__PDU hp = dec__MNCC__PDU(as_octets(hm));
	EXPECT_EQ(hp.msg__type(), MNCC__MsgType::MNCC__SOCKET__HELLO);
	// The decoded body holds the seven words after the message type, in their order on the wire.
	EXPECT_TRUE(hp.u().hello() == MNCC__PDU__Hello(8, 1876, 8, 104, 796, 812, 832));
	OCTETSTRING he = enc__MNCC__PDU(hp);
	ASSERT_EQ(he.lengthof(), 32);
	// Encoding the decoded HELLO must restore it exactly, at 32 octets and without padding.
	EXPECT_EQ(memcmp((const unsigned char *)he, &hm, 32), 0);
}

/* The RTP-CREATE a real MSC sent after SETUP COMPLETE, octet for octet as it came
 * off the socket: the RTP structure in its first 1168 octets, then zeros up to the
 * 1876-octet message size that its HELLO announced. */
std::vector<unsigned char> msc_rtp_create_1876()
{
	// Starts from zeros, so only the octets that differ from zero are written below.
	std::vector<unsigned char> m(1876, 0);
	// Overwrites octets in place and never grows the vector, so off plus the number of octets must
	// stay within it.
	auto put = [&](size_t off, std::initializer_list<unsigned char> octets) {
		std::copy(octets.begin(), octets.end(), m.begin() + off);
	};
	put(0, { 0x04, 0x02, 0x00, 0x00 });   /* msg_type 516, little-endian */
	put(4, { 0x01, 0x00, 0x00, 0x80 });   /* callref 0x80000001 */
	put(8, { 0x02, 0x00 });               /* sin_family AF_INET */
	put(10, { 0x3e, 0x82 });              /* sin_port 16002, network order */
	put(12, { 0x7f, 0x00, 0x00, 0x01 });  /* sin_addr 127.0.0.1 */
	put(136, { 0x70, 0x00, 0x00, 0x00 }); /* payload_type 112 */
	put(140, { 0x03, 0x03, 0x00, 0x00 }); /* payload_msg_type 771 */
	return m;                             /* sdp at 144: empty */
}

TEST_F(MnccCodec, rtp_create_padded_to_the_message_size_decodes)
{
	std::vector<unsigned char> m = msc_rtp_create_1876();
	MNCC__PDU p = dec__MNCC__PDU(OCTETSTRING((int)m.size(), m.data()));
	EXPECT_EQ(p.msg__type(), MNCC__MsgType::MNCC__RTP__CREATE);
	const MNCC__PDU__Rtp &r = p.u().rtp();
	INTEGER callref;
	callref.set_long_long_val(0x80000001LL);
	EXPECT_TRUE(r.callref() == callref);
	EXPECT_FALSE((bool)r.is__ipv6());
	EXPECT_TRUE(r.ip() == OCTETSTRING(4, (const unsigned char *)"\x7f\x00\x00\x01"));
	EXPECT_EQ(r.rtp__port(), 16002);
	EXPECT_EQ(r.payload__type(), 112);
	EXPECT_EQ(r.payload__msg__type(), 771);
	ASSERT_TRUE(r.sdp().ispresent());
	EXPECT_EQ(r.sdp()(), "");
}

/* A newer MSC, octet for octet as its messages come off the socket.  Its HELLO
 * announces version 8 and a message size of 1896 with the offsets of the 1876-octet
 * structure, and comes padded to that size itself.  Its signal structure is the
 * 1876-octet one whose last two (padding) octets begin what follows the SDP text's
 * array: the low-layer compatibility (a length octet and 16 octets) at 1874, the
 * high-layer compatibility (a length octet and 3 octets) at 1891, one octet of padding
 * to 1896.  Its RTP messages are padded to 1896. */
std::vector<unsigned char> newer_msc_hello_1896()
{
	// The 32 octets of the structure are copied over the start; the remaining 1864 stay zero as
	// padding.
	std::vector<unsigned char> m(1896, 0);
	const unsigned char words[] = {
		0x00, 0x04, 0x00, 0x00, /* msg_type 1024 */
		0x08, 0x00, 0x00, 0x00, /* version 8 */
		0x68, 0x07, 0x00, 0x00, /* mncc_size 1896 */
		0x08, 0x00, 0x00, 0x00, /* data_frame_size 8 */
		0x68, 0x00, 0x00, 0x00, /* called_offset 104 */
		0x1c, 0x03, 0x00, 0x00, /* signal_offset 796 */
		0x2c, 0x03, 0x00, 0x00, /* emergency_offset 812 */
		0x40, 0x03, 0x00, 0x00, /* lchan_type_offset 832 */
	};
	std::copy(std::begin(words), std::end(words), m.begin());
	return m;
}

std::vector<unsigned char> newer_msc_setup_ind_1896()
{
	std::vector<unsigned char> m(1896, 0);
	auto put = [&](size_t off, std::initializer_list<unsigned char> octets) {
		std::copy(octets.begin(), octets.end(), m.begin() + off);
	};
	// Copies the characters without their NUL; the zeros already in the vector end the text.
	auto put_text = [&](size_t off, const char *t) { memcpy(m.data() + off, t, strlen(t)); };
	put(0, { 0x02, 0x01, 0x00, 0x00 });     /* msg_type 258, MNCC_SETUP_IND */
	put(4, { 0x05, 0x00, 0x00, 0x80 });     /* callref 0x80000005 */
	// Little-endian 0x0102, which is 0x0002 | 0x0100.
	put(8, { 0x02, 0x01, 0x00, 0x00 });     /* fields: called 0x0002, emergency 0x0100 */
	put(104, { 0x01, 0x00, 0x00, 0x00,      /* called: international */
		   0x01, 0x00, 0x00, 0x00 });   /* E.164, presentation and screening 0 */
	put_text(120, "123");
	put(812, { 0x01, 0x00, 0x00, 0x00 });   /* emergency 1 */
	put_text(816, "262420000000001");
	put(832, { 0x01, 0x02 });               /* lchan_type 1, lchan_mode 2 */
	put_text(850, "v=0\r\n");
	// The length octet and its 16-octet array take 17 octets, so the next element starts at 1874 +
	// 17 = 1891. That one takes 4, and a single octet of padding completes 1896.
	put(1874, { 0x02, 0x88, 0x90 });        /* low-layer compatibility, 2 of 16 octets */
	put(1891, { 0x02, 0x91, 0x81 });        /* high-layer compatibility, 2 of 3 octets */
	return m;
}

OCTETSTRING octets(const std::vector<unsigned char> &v) { return OCTETSTRING((int)v.size(), v.data()); }

// The steps depend on each other: the size limit follows the last HELLO decoded, so the same
// message is first refused, then accepted, then refused again.
TEST_F(MnccCodec, newer_msc_of_message_size_1896)
{
	std::vector<unsigned char> setup = newer_msc_setup_ind_1896();
	std::vector<unsigned char> rtp = msc_rtp_create_1876();
	// Pads the recorded RTP message from 1876 to 1896 octets, as this peer sends it.
	rtp.resize(1896, 0);

	/* Until its HELLO the socket's message size is 1876. */
	EXPECT_EQ(error_of([&] { dec__MNCC__PDU(octets(setup)); }),
		  "MNCC decoder: version 8 signal message of 1896 octets is longer than the "
		  "socket's message size of 1876 octets");

	// From here on messages of up to 1896 octets are accepted.
	MNCC__PDU hp = dec__MNCC__PDU(octets(newer_msc_hello_1896()));
	EXPECT_TRUE(hp.u().hello() == MNCC__PDU__Hello(8, 1896, 8, 104, 796, 812, 832));

	MNCC__PDU p = dec__MNCC__PDU(octets(setup));
	EXPECT_EQ(p.msg__type(), MNCC__MsgType::MNCC__SETUP__IND);
	const MNCC__PDU__Signal &sig = p.u().signal();
	INTEGER callref;
	callref.set_long_long_val(0x80000005LL);
	EXPECT_TRUE(sig.callref() == callref);
	ASSERT_TRUE(sig.called().ispresent());
	EXPECT_EQ(sig.called()().number(), "123");
	EXPECT_EQ(sig.called()().number__type(), GSM48__type__of__number::GSM48__TON__INTERNATIONAL);
	EXPECT_EQ(sig.called()().plan(), GSM48__num__plan__ind::GSM48__NUMPLAN__E164);
	EXPECT_FALSE(sig.calling().ispresent());
	ASSERT_TRUE(sig.emergency().ispresent());
	EXPECT_EQ(sig.emergency()(), 1);
	EXPECT_EQ(sig.imsi(), "262420000000001");
	EXPECT_EQ(sig.lchan__type(), 1);
	EXPECT_EQ(sig.lchan__mode(), 2);
	EXPECT_FALSE(sig.gcr().ispresent());
	EXPECT_EQ(sig.sdp()(), "v=0\r\n");
	/* Everything after the SDP text's array, as it came: both elements and the padding. */
	ASSERT_TRUE(sig.tail().ispresent());
	EXPECT_TRUE(sig.tail()() == octets(std::vector<unsigned char>(setup.begin() + 1874, setup.end())));
	// 1896 - 1874 is 22.
	EXPECT_EQ(sig.tail()().lengthof(), 22);
	EXPECT_EQ(((const unsigned char *)sig.tail()())[0], 0x02);
	// The second element starts at index 1891 - 1874 = 17 of the tail: first its length octet,
	// then its first octet.
	EXPECT_EQ(((const unsigned char *)sig.tail()())[17], 0x02);
	EXPECT_EQ(((const unsigned char *)sig.tail()())[18], 0x91);

	MNCC__PDU__Rtp r = dec__MNCC__PDU(octets(rtp)).u().rtp();
	INTEGER rtp_callref;
	rtp_callref.set_long_long_val(0x80000001LL);
	EXPECT_TRUE(r.callref() == rtp_callref);
	EXPECT_EQ(r.rtp__port(), 16002);
	EXPECT_EQ(r.payload__msg__type(), 771);

	/* Cut after its SDP text's NUL it is an ordinary signal message, nothing kept. */
	MNCC__PDU__Signal cut = dec__MNCC__PDU(octets(std::vector<unsigned char>(
		setup.begin(), setup.begin() + 856))).u().signal();
	// The cut keeps 856 octets: 850 before the text, the five characters of "v=0\r\n" and the NUL.
	EXPECT_EQ(cut.sdp()(), "v=0\r\n");
	EXPECT_FALSE(cut.tail().ispresent());

	/* The size is the HELLO's: one octet more is refused. */
	setup.push_back(0);
	// Both messages are now 1897 octets long, one more than the announced 1896.
	rtp.push_back(0);
	EXPECT_EQ(error_of([&] { dec__MNCC__PDU(octets(setup)); }),
		  "MNCC decoder: version 8 signal message of 1897 octets is longer than the "
		  "socket's message size of 1896 octets");
	EXPECT_EQ(error_of([&] { dec__MNCC__PDU(octets(rtp)); }),
		  "MNCC decoder: RTP message of 1897 octets is longer than the socket's message "
		  "size of 1896 octets");

	/* What this side sends stays the 1876-octet structure, a received tail or not. */
	OCTETSTRING back = enc__MNCC__PDU(p);
	EXPECT_EQ(back.lengthof(), 1876);
	// Compares up to the end of the SDP array; the two octets after it held the start of the
	// received tail, which is not sent back.
	EXPECT_EQ(memcmp((const unsigned char *)back, setup.data(), 1874), 0);

	/* A later HELLO of the 1876-octet structure takes the size back. */
	hello_of_size(1876);
	// Takes off the extra octet, so this is again the 1896-octet message that decoded earlier, now
	// refused because of the new size alone.
	setup.pop_back();
	EXPECT_NE(error_of([&] { dec__MNCC__PDU(octets(setup)); }).find("size of 1876 octets"),
		  std::string::npos);
}

/* Each structure padded up to the socket's message size (1876 octets) decodes to
 * what its structure holds, the tail unread; shorter than its structure or longer
 * than the message size is refused with the reason.  The tail octets are 0xA5, not
 * zeros, so that a field read from the tail would show; every message lies in a
 * heap block of exactly its length, so AddressSanitizer catches any read past it. */
TEST_F(MnccCodec, padded_messages_decode_and_truncated_ones_are_refused)
{
	// A row describes a message by two lengths: up to structure octets come from a valid message,
	// and the message is len octets long in total. With 1168 and 1876, for example, 708 tail
	// octets follow the RTP structure.
	struct Row {
		const char *name;
		int version;
		uint32_t type;
		size_t structure; /* octets written from a valid message, the rest is tail */
		size_t len;
		const char *error; /* nullptr: decodes */
	};
	// The limits follow from the layout. A signal needs at least its fields plus one NUL, 850 + 1
	// = 851 octets in version 8 and 834 + 1 = 835 in version 7. With the text "v=0" the shortest
	// message that decodes is 854 or 838 octets.
	const Row rows[] = {
		{ "RTP structure alone", 8, 517, 1168, 1168, nullptr },
		{ "RTP one octet over", 8, 517, 1168, 1169, nullptr },
		{ "RTP padded to the message size", 8, 516, 1168, 1876, nullptr },
		{ "RTP cut short", 8, 517, 1168, 1167,
		  "RTP message of 1167 octets is shorter than the 1168 octets of its structure" },
		{ "RTP beyond the message size", 8, 516, 1168, 1877,
		  "RTP message of 1877 octets is longer than the socket's message size of 1876 octets" },
		{ "version 8 signal to its SDP end", 8, 257, 1874, 1874, nullptr },
		{ "version 8 signal padded", 8, 257, 1874, 1876, nullptr },
		{ "version 8 signal cut in its SDP array, after the text's NUL", 8, 257, 1874, 1873, nullptr },
		{ "version 8 signal cut right after the SDP text's NUL", 8, 257, 1874, 854, nullptr },
		{ "version 8 signal cut in its SDP text", 8, 257, 1874, 852,
		  "version 8 signal message of 852 octets ends inside its SDP text, before the "
		  "text's terminating NUL" },
		{ "version 8 signal cut before its SDP text", 8, 257, 1874, 850,
		  "version 8 signal message of 850 octets is shorter than the 851 octets of its "
		  "fields up to the SDP text and its terminating NUL" },
		{ "version 7 signal to its SDP end", 7, 257, 1858, 1858, nullptr },
		{ "version 7 signal padded", 7, 257, 1858, 1876, nullptr },
		{ "version 7 signal cut in its SDP array, after the text's NUL", 7, 257, 1858, 1857, nullptr },
		{ "version 7 signal cut right after the SDP text's NUL", 7, 257, 1858, 838, nullptr },
		{ "version 7 signal cut in its SDP text", 7, 257, 1858, 837,
		  "version 7 signal message of 837 octets ends inside its SDP text" },
		{ "version 7 signal cut before its SDP text", 7, 257, 1858, 834,
		  "version 7 signal message of 834 octets is shorter than the 835 octets" },
		{ "signal header only", 8, 257, 12, 12,
		  "version 8 signal message of 12 octets is shorter than the 851 octets" },
		{ "signal beyond the message size", 8, 257, 1874, 1877,
		  "signal message of 1877 octets is longer than the socket's message size of 1876 octets" },
		{ "unknown type, short", 8, 600, 8, 8, "signal message of 8 octets is shorter" },
		{ "hello alone", 8, 1024, 32, 32, nullptr },
		{ "hello padded to the message size", 8, 1024, 32, 1876, nullptr },
		{ "hello cut short", 8, 1024, 32, 31,
		  "hello message of 31 octets is shorter than the 32 octets of its structure" },
		{ "hello beyond the message size", 8, 1024, 32, 1877,
		  "hello message of 1877 octets is longer than the socket's message size" },
		{ "frame of the message size", 8, 768, 8, 1876, nullptr },
		{ "frame shorter than its header", 8, 768, 7, 7,
		  "traffic frame message of 7 octets is shorter than the 8 octets of its structure" },
		{ "bad frame shorter than its header", 8, 1023, 4, 4,
		  "traffic frame message of 4 octets is shorter than the 8 octets" },
		{ "frame beyond the message size", 8, 771, 8, 1877,
		  "traffic frame message of 1877 octets is longer than the socket's message size" },
		{ "empty message", 8, 0, 0, 0, "message of 0 octets holds no message type" },
		{ "three octets", 8, 257, 3, 3, "message of 3 octets holds no message type" },
	};
	for (const Row &row : rows) {
		// The rows mix both versions, so the version is set again for each one.
		ASSERT_TRUE((bool)set__MNCC__version(row.version));
		/* A valid structure of the row's kind, callref 42, with a text in its SDP
		 * (the last field read) where the structure has one. */
		std::vector<unsigned char> full(1876, 0);
		memcpy(full.data(), &row.type, 4);
		uint32_t callref = 42;
		memcpy(full.data() + 4, &callref, 4);
		if (row.type == 1024) {
			hello_msg hm = { 1024, 8, 1876, 8, 104, 796, 812, 832 };
			memcpy(full.data(), &hm, sizeof hm);
		} else if (row.type >= 516 && row.type <= 518) {
			// The address family is a two-octet field in little-endian order, so its low octet is
			// enough; the next one is already zero.
			full[8] = AF_INET;
			memcpy(full.data() + 144, "v=0", 3);
		} else if (row.type == 257) {
			// Places the text where the row's version expects it, so reading at the other
			// version's offset would not give "v=0".
			memcpy(full.data() + (row.version == 8 ? 850 : 834), "v=0", 3);
		}
		// At least one octet is allocated, so that data() is a valid pointer for the empty message
		// too; the length passed on is still row.len.
		std::vector<unsigned char> v(row.len ? row.len : 1, 0xa5);
		// A shortened message is cut at len, and a padded one keeps 0xA5 after its structure.
		memcpy(v.data(), full.data(), std::min(row.structure, row.len));
		OCTETSTRING o((int)row.len, v.data());
		MNCC__PDU p;
		std::string err = error_of([&] { p = dec__MNCC__PDU(o); });
		if (row.error) {
			EXPECT_NE(err.find(row.error), std::string::npos) << row.name << ": " << err;
			// A refused message leaves p without a body, so there is nothing further to check in
			// it.
			continue;
		}
		ASSERT_EQ(err, "") << row.name;
		switch (p.u().get_selection()) {
		case MNCC__MsgUnion::ALT_hello:
			EXPECT_TRUE(p.u().hello() == MNCC__PDU__Hello(8, 1876, 8, 104, 796, 812, 832))
				<< row.name;
			break;
		case MNCC__MsgUnion::ALT_rtp:
			EXPECT_EQ(p.u().rtp().callref(), 42) << row.name;
			EXPECT_EQ(p.u().rtp().sdp()(), "v=0") << row.name;
			break;
		case MNCC__MsgUnion::ALT_signal:
			EXPECT_EQ(p.u().signal().callref(), 42) << row.name;
			EXPECT_EQ(p.u().signal().sdp()(), "v=0") << row.name;
			/* Nothing lies beyond the 1876-octet structure. */
			EXPECT_FALSE(p.u().signal().tail().ispresent()) << row.name;
			break;
		case MNCC__MsgUnion::ALT_data:
			/* No length of its own: the frame's payload is the rest of the message. */
			EXPECT_EQ(p.u().data().callref(), 42) << row.name;
			// For the row of 1876 octets the payload is 1868 octets, the 0xA5 filling included.
			EXPECT_EQ(p.u().data().data().lengthof(), (int)row.len - 8) << row.name;
			break;
		default:
			// Reached when decoding raised no error but chose none of the four bodies.
			ADD_FAILURE() << row.name << ": nothing decoded";
		}
	}
}

/* A message type no message has is refused: nothing could route the message.  Any other
 * enumeration outside its code points is read as its type's first, 0, so that the rest of the
 * message decodes (the element coding walk, Element_Coding f_coding_mncc, names the fault). */
TEST_F(MnccCodec, out_of_range_message_types_are_refused_by_name)
{
	// 256 lies just below 257, a type that decodes elsewhere in these tests, and 0x80000101 is 257
	// with the top bit set, which must not be masked away.
	struct Row { const char *name; uint32_t type; };
	const Row rows[] = {
		{ "message type 600", 600 },
		{ "message type 256", 256 },
		{ "message type with the top bit", 0x80000101 },
	};
	for (const Row &row : rows) {
		signal_v8 m;
		memset(&m, 0, sizeof m);
		m.msg_type = row.type;
		std::string err = error_of([&] { dec__MNCC__PDU(as_octets(m)); });
		// The error must name the enumerated type, so that a refusal for another reason, such as
		// the length, does not pass.
		EXPECT_NE(err.find("enumerated type @MNCC_Types.MNCC_MsgType"), std::string::npos) << row.name << ": " << err;
	}
}

TEST_F(MnccCodec, out_of_range_enumerations_are_read_as_their_first)
{
	// set puts a single bad value into an otherwise zero message and marks its element as present;
	// type is used only in the failure text.
	struct Row { const char *name; std::function<void(signal_v8 &)> set; const char *type; };
	const Row rows[] = {
		{ "parity 1", [](signal_v8 &m) { m.fields = 1; m.bearer_cap.parity = 1; }, "GSM48_bcap_parity" },
		{ "intermediate rate 1", [](signal_v8 &m) { m.fields = 1; m.bearer_cap.interm_rate = 1; },
		  "GSM48_bcap_interm_rate" },
		{ "modem type 9", [](signal_v8 &m) { m.fields = 1; m.bearer_cap.modem_type = 9; },
		  "GSM48_bcap_modem_type" },
		{ "numbering plan 2", [](signal_v8 &m) { m.fields = 2; m.called.plan = 2; }, "GSM48_num_plan_ind" },
		{ "type of number 5", [](signal_v8 &m) { m.fields = 4; m.calling.type = 5; }, "GSM48_type_of_number" },
		{ "screening -1", [](signal_v8 &m) { m.fields = 8; m.redirecting.screen = -1; }, "GSM48_screening_ind" },
		{ "cause location 6", [](signal_v8 &m) { m.fields = 0x20; m.cause.location = 6; }, "GSM48_cause_loc" },
		{ "cause coding 4", [](signal_v8 &m) { m.fields = 0x20; m.cause.coding = 4; }, "GSM48_cause_coding" },
	};
	for (const Row &row : rows) {
		signal_v8 m;
		memset(&m, 0, sizeof m);
		m.msg_type = 257;
		row.set(m);
		MNCC__PDU p;
		EXPECT_EQ(error_of([&] { p = dec__MNCC__PDU(as_octets(m)); }), "") << row.name << " (" << row.type << ")";
		// The reference message has the same presence bits and zeros elsewhere. Equality with it
		// shows that the bad value was read as 0 and that no neighbouring item was disturbed.
		signal_v8 zero;
		memset(&zero, 0, sizeof zero);
		zero.msg_type = 257;
		zero.fields = m.fields;
		EXPECT_TRUE(p == dec__MNCC__PDU(as_octets(zero))) << row.name << ": read as 0";
	}
	/* All-zero indicators and bearer data are all named values. */
	signal_v8 m;
	memset(&m, 0, sizeof m);
	m.msg_type = 258;
	// The six lowest presence bits, from the bearer capability through the four numbers to the
	// cause, with all their items left at zero.
	m.fields = 0x3f;
	EXPECT_EQ(error_of([&] { dec__MNCC__PDU(as_octets(m)); }), "");
}

} // namespace
