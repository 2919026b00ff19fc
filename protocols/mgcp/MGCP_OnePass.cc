/* The one-pass reading of MGCP commands and answers (RFC 3435 3.1, 3.5) with their SDP
 * bodies (RFC 4566 5), for the forms a call agent sends: a first line, parameter lines
 * "<code>: <value>", and after an empty line a description made of v= o= s= c= t= a= m=
 * lines with the rtpmap, fmtp, ptime and maxptime attributes and the direction flags.
 *
 * Why it exists: the TEXT decoder of MGCP_Types tries every field's token pattern as a
 * regular expression over all that is left of the datagram, and every alternative of
 * SDP_attribute in turn, for each line; one MDCX with four codecs took it seconds on a
 * loaded host, longer than the MSC waits for its media gateway.  This reader walks the
 * characters once.
 *
 * It gives what the TEXT decoder gives, and nothing else: every form it takes is one the
 * TEXT decoder reads the same way (fields split at the same characters, codes and verbs
 * in upper case, the same lists present or absent).  Whatever is outside those forms (a blank line
 * end, a repeat time, an attribute it does not know, text after the body, anything
 * malformed) it leaves alone: the caller then hands the text to the TEXT decoder, which
 * stays the definition of what is accepted and how.  MGCP_OnePass_Diff_Fuzz and
 * MGCP_OnePass_Test hold the two decoders to the same results. */

#include <cstddef>
#include <cstring>

#include "MGCP_Types.hh"
#include "SDP_Types.hh"

namespace MGCP__Types {

namespace {

/* One line of the text: [b, e) without its end (CR LF or a lone LF). */
struct Line {
	const char *b;
	const char *e;
	bool empty() const { return b == e; }
	bool starts(const char *s) const
	{
		const size_t n = std::strlen(s);
		return static_cast<size_t>(e - b) >= n && std::memcmp(b, s, n) == 0;
	}
};

class Lines {
public:
	Lines(const char *p, size_t n) : p_(p), end_(p + n) {}
	bool at_end() const { return p_ == end_; }
	/* The next line, if it ends with a line end and holds only printable characters and
	 * blanks: a lone CR or a control character is a form for the TEXT decoder. */
	bool peek(Line &l) const
	{
		const char *q = p_;
		while (q < end_ && *q != '\n') {
			q++;
		}
		if (q == end_) {
			return false;
		}
		const char *e = q;
		if (e > p_ && e[-1] == '\r') {
			e--;
		}
		for (const char *c = p_; c < e; c++) {
			const unsigned char u = static_cast<unsigned char>(*c);
			if ((u < 0x20 && u != '\t') || u > 0x7e) {
				return false;
			}
		}
		l.b = p_;
		l.e = e;
		next_ = q + 1;
		return true;
	}
	void take() { p_ = next_; }

private:
	const char *p_;
	const char *end_;
	mutable const char *next_ = nullptr;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_graph(char c) { return c > 0x20 && c < 0x7f; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

CHARSTRING str(const char *b, const char *e) { return CHARSTRING(static_cast<int>(e - b), b); }

/* A run of printable characters without blanks from b; its end, or nullptr if empty. */
const char *word(const char *b, const char *e)
{
	const char *q = b;
	while (q < e && is_graph(*q)) {
		q++;
	}
	return q == b ? nullptr : q;
}

/* A decimal number as the TEXT decoder reads an integer: digits only here, no leading
 * zero, at most nine of them (the forms whose value is not in doubt). */
bool number(const char *b, const char *e, int &v)
{
	if (b == e || e - b > 9 || (*b == '0' && e - b > 1)) {
		return false;
	}
	v = 0;
	for (const char *q = b; q < e; q++) {
		if (*q < '0' || *q > '9') {
			return false;
		}
		v = v * 10 + (*q - '0');
	}
	return true;
}

/* Fields separated by single blanks, as the SDP records' SEPARATOR(' ') splits them:
 * exactly n fields, none empty. */
bool split_blank(const Line &l, int n, const char **f, const char **fe)
{
	const char *q = l.b;
	for (int i = 0; i < n; i++) {
		const char *w = word(q, l.e);
		if (w == nullptr) {
			return false;
		}
		f[i] = q;
		fe[i] = w;
		if (i + 1 < n) {
			if (w == l.e || *w != ' ') {
				return false;
			}
			q = w + 1;
		} else if (w != l.e) {
			return false;
		}
	}
	return true;
}

/* ---- SDP ---------------------------------------------------------------------- */

/* c=<nettype> <addrtype> <address>, without TTL or count. */
bool sdp_connection(const Line &l, SDP__Types::SDP__connection &c)
{
	const Line v{l.b + 2, l.e};
	const char *f[3], *fe[3];
	if (!split_blank(v, 3, f, fe)) {
		return false;
	}
	for (const char *q = f[2]; q < fe[2]; q++) {
		if (*q == '/') {
			return false;
		}
	}
	c.net__type() = str(f[0], fe[0]);
	c.addr__type() = str(f[1], fe[1]);
	c.conn__addr().addr() = str(f[2], fe[2]);
	c.conn__addr().ttl() = OMIT_VALUE;
	c.conn__addr().num__of__addr() = OMIT_VALUE;
	return true;
}

/* The a= lines read here: the attributes whose value is the text after the colon, and
 * the direction flags.  Each name is the BEGIN token of its SDP_attribute alternative;
 * no earlier alternative's token is a prefix of one of them. */
bool sdp_attribute(const Line &l, SDP__Types::SDP__attribute &a)
{
	const char *b = l.b + 2;
	const size_t n = static_cast<size_t>(l.e - b);
	auto flag = [&](const char *name) { return n == std::strlen(name) && std::memcmp(b, name, n) == 0; };
	auto valued = [&](const char *name, CHARSTRING &out) {
		const size_t k = std::strlen(name);
		if (n <= k || std::memcmp(b, name, k) != 0) {
			return false;
		}
		out = str(b + k, l.e);
		return true;
	};
	CHARSTRING v;
	if (valued("rtpmap:", v)) {
		a.rtpmap().attr__value() = v;
	} else if (valued("fmtp:", v)) {
		a.fmtp().attr__value() = v;
	} else if (valued("ptime:", v)) {
		a.ptime().attr__value() = v;
	} else if (valued("maxptime:", v)) {
		a.maxptime().attr__value() = v;
	} else if (flag("sendrecv")) {
		a.sendrecv() = NULL_VALUE;
	} else if (flag("sendonly")) {
		a.sendonly() = NULL_VALUE;
	} else if (flag("recvonly")) {
		a.recvonly() = NULL_VALUE;
	} else if (flag("inactive")) {
		a.inactive() = NULL_VALUE;
	} else {
		return false;
	}
	/* A value that begins with a blank or is nothing but blanks: the TEXT decoder's
	 * reading of those is not taken for granted here. */
	if (v.is_bound() && (v.lengthof() == 0 || is_blank(((const char *)v)[0]))) {
		return false;
	}
	return true;
}

/* The consecutive lines that begin with prefix, each read by parse into the next element.
 * An SDP list without elements is absent, unlike the MGCP parameter list. */
template <class List, class Parse>
bool sdp_lines(Lines &in, const char *prefix, OPTIONAL<List> &out, Parse parse)
{
	List list(NULL_VALUE);
	Line l;
	int k = 0;
	while (in.peek(l) && l.starts(prefix)) {
		if (!parse(l, list[k])) {
			return false;
		}
		k++;
		in.take();
	}
	if (k == 0) {
		out = OMIT_VALUE;
	} else {
		out = list;
	}
	return true;
}

bool sdp_attributes(Lines &in, OPTIONAL<SDP__Types::SDP__attribute__list> &out)
{
	return sdp_lines(in, "a=", out, sdp_attribute);
}

/* m=<media> <port>[/<number of ports>] <proto> <fmt> ... (RFC 4566 5.14; SDP_media_port's
 * SEPARATOR('/') splits the two numbers) */
bool sdp_media_field(const Line &l, SDP__Types::SDP__media__field &m)
{
	const Line v{l.b + 2, l.e};
	const char *f[3], *fe[3];
	const char *q = v.b;
	for (int i = 0; i < 3; i++) {
		const char *w = word(q, v.e);
		if (w == nullptr || w == v.e || *w != ' ') {
			return false;
		}
		f[i] = q;
		fe[i] = w;
		q = w + 1;
	}
	const char *slash = static_cast<const char *>(std::memchr(f[1], '/', fe[1] - f[1]));
	int port;
	int count = 0;
	if (!number(f[1], slash != nullptr ? slash : fe[1], port) ||
	    (slash != nullptr && !number(slash + 1, fe[1], count))) {
		return false;
	}
	m.media() = str(f[0], fe[0]);
	m.ports().port__number() = port;
	if (slash != nullptr) {
		m.ports().num__of__ports() = count;
	} else {
		m.ports().num__of__ports() = OMIT_VALUE;
	}
	m.transport() = str(f[2], fe[2]);
	SDP__Types::SDP__fmt__list fmts(NULL_VALUE);
	int k = 0;
	for (;;) {
		const char *w = word(q, v.e);
		if (w == nullptr) {
			return false;
		}
		fmts[k++] = str(q, w);
		if (w == v.e) {
			break;
		}
		if (*w != ' ') {
			return false;
		}
		q = w + 1;
	}
	m.fmts() = fmts;
	return true;
}

bool sdp_media(Lines &in, SDP__Types::SDP__media__desc &d)
{
	Line l;
	if (!in.peek(l) || !l.starts("m=") || !sdp_media_field(l, d.media__field())) {
		return false;
	}
	in.take();
	d.information() = OMIT_VALUE;
	d.bandwidth() = OMIT_VALUE;
	d.key() = OMIT_VALUE;
	return sdp_lines(in, "c=", d.connections(), sdp_connection) && sdp_attributes(in, d.attributes());
}

/* The whole rest of the text as one description. */
bool sdp_message(Lines &in, SDP__Types::SDP__Message &m)
{
	Line l;
	int v;
	if (!in.peek(l) || !l.starts("v=") || !number(l.b + 2, l.e, v)) {
		return false;
	}
	m.protocol__version() = v;
	in.take();

	const char *f[6], *fe[6];
	if (!in.peek(l) || !l.starts("o=") || !split_blank(Line{l.b + 2, l.e}, 6, f, fe)) {
		return false;
	}
	SDP__Types::SDP__Origin &o = m.origin();
	o.user__name() = str(f[0], fe[0]);
	o.session__id() = str(f[1], fe[1]);
	o.session__version() = str(f[2], fe[2]);
	o.net__type() = str(f[3], fe[3]);
	o.addr__type() = str(f[4], fe[4]);
	o.addr() = str(f[5], fe[5]);
	in.take();

	if (!in.peek(l) || !l.starts("s=") || l.e - l.b < 3 || is_blank(l.b[2])) {
		return false;
	}
	m.session__name() = str(l.b + 2, l.e);
	in.take();

	m.information() = OMIT_VALUE;
	m.uri() = OMIT_VALUE;
	m.emails() = OMIT_VALUE;
	m.phone__numbers() = OMIT_VALUE;
	m.bandwidth() = OMIT_VALUE;
	m.timezone__adjustments() = OMIT_VALUE;
	m.key() = OMIT_VALUE;

	if (in.peek(l) && l.starts("c=")) {
		if (!sdp_connection(l, m.connection()())) {
			return false;
		}
		in.take();
	} else {
		m.connection() = OMIT_VALUE;
	}

	SDP__Types::SDP__time__list times(NULL_VALUE);
	int k = 0;
	while (in.peek(l) && l.starts("t=")) {
		if (!split_blank(Line{l.b + 2, l.e}, 2, f, fe)) {
			return false;
		}
		times[k].time__field().start__time() = str(f[0], fe[0]);
		times[k].time__field().stop__time() = str(f[1], fe[1]);
		times[k].time__repeat() = OMIT_VALUE;
		k++;
		in.take();
	}
	if (k == 0) {
		return false;
	}
	m.times() = times;

	if (!sdp_attributes(in, m.attributes())) {
		return false;
	}

	SDP__Types::SDP__media__desc__list media(NULL_VALUE);
	k = 0;
	while (in.peek(l) && l.starts("m=")) {
		if (!sdp_media(in, media[k])) {
			return false;
		}
		k++;
	}
	if (k == 0) {
		m.media__list() = OMIT_VALUE;
	} else {
		m.media__list() = media;
	}
	return in.at_end();
}

/* ---- MGCP --------------------------------------------------------------------- */

const char *const verbs[] = {"EPCF", "CRCX", "MDCX", "DLCX", "RQNT", "NTFY", "AUEP", "AUCX", "RSIP"};
const char *const codes[] = {"RC", "LC", "ES", "RM", "RD", "PL", "MD"};
const char one_letter_codes[] = "ABCDEILMNOPQRSTXZ";

/* A parameter code of MgcpInfoCode, in upper case: a code of RFC 3435 3.2.2 or an
 * extension "X-" with letters and digits and inner hyphens. */
bool info_code(const char *b, const char *e, CHARSTRING &code)
{
	char buf[64];
	const size_t n = static_cast<size_t>(e - b);
	if (n == 0 || n >= sizeof buf) {
		return false;
	}
	for (size_t i = 0; i < n; i++) {
		buf[i] = upper(b[i]);
	}
	bool ok = false;
	if (n == 1) {
		ok = std::strchr(one_letter_codes, buf[0]) != nullptr;
	} else if (n == 2 && buf[1] != '-') {
		for (const char *c : codes) {
			ok = ok || std::memcmp(buf, c, 2) == 0;
		}
	} else if (n > 2 && buf[0] == 'X' && buf[1] == '-') {
		ok = buf[n - 1] != '-';
		for (size_t i = 2; ok && i < n; i++) {
			const char c = buf[i];
			const bool alnum = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
			ok = alnum || (c == '-' && buf[i - 1] != '-');
		}
	}
	if (ok) {
		code = CHARSTRING(static_cast<int>(n), buf);
	}
	return ok;
}

/* "<code>:" blanks "<value>": the value runs to the line end. */
bool parameter(const Line &l, MgcpParameter &p)
{
	const char *colon = l.b;
	while (colon < l.e && *colon != ':') {
		colon++;
	}
	if (colon == l.e || !info_code(l.b, colon, p.code())) {
		return false;
	}
	const char *v = colon + 1;
	if (v == l.e || !is_blank(*v)) {
		return false;
	}
	while (v < l.e && is_blank(*v)) {
		v++;
	}
	if (v == l.e) {
		return false;
	}
	/* The TEXT decoder ends the value at the record's separator too, so a value that
	 * holds a colon and a blank is none it reads whole. */
	for (const char *q = v; q + 1 < l.e; q++) {
		if (*q == ':' && is_blank(q[1])) {
			return false;
		}
	}
	p.val() = str(v, l.e);
	return true;
}

/* Parameter lines, then the end of the text or an empty line and a description. */
template <typename M> bool params_and_body(Lines &in, M &msg)
{
	MgcpParameterList list(NULL_VALUE);
	int k = 0;
	Line l;
	while (in.peek(l) && !l.empty()) {
		if (!parameter(l, list[k])) {
			return false;
		}
		k++;
		in.take();
	}
	/* The list's BEGIN('') is always found: a message without parameters has an empty
	 * list, not an absent one. */
	msg.params() = list;
	if (in.at_end()) {
		msg.sdp() = OMIT_VALUE;
		return true;
	}
	if (!in.peek(l) || !l.empty()) {
		return false;
	}
	in.take();
	return sdp_message(in, msg.sdp()());
}

/* <verb> <transaction id> <endpoint> MGCP <version> */
bool command(Lines &in, MgcpCommand &cmd)
{
	Line l;
	if (!in.peek(l)) {
		return false;
	}
	const char *q = l.b;
	if (l.e - q < 5 || !is_blank(q[4])) {
		return false;
	}
	char verb[4];
	for (int i = 0; i < 4; i++) {
		verb[i] = upper(q[i]);
	}
	bool known = false;
	for (const char *v : verbs) {
		known = known || std::memcmp(verb, v, 4) == 0;
	}
	if (!known) {
		return false;
	}
	MgcpCommandLine &line = cmd.line();
	line.verb() = CHARSTRING(4, verb);
	q += 4;
	const char *f[2], *fe[2];
	for (int i = 0; i < 2; i++) {
		while (q < l.e && is_blank(*q)) {
			q++;
		}
		const char *w = word(q, l.e);
		if (w == nullptr || w == l.e || !is_blank(*w)) {
			return false;
		}
		f[i] = q;
		fe[i] = w;
		q = w;
	}
	while (q < l.e && is_blank(*q)) {
		q++;
	}
	if (l.e - q < 6 || std::memcmp(q, "MGCP ", 5) != 0) {
		return false;
	}
	q += 5;
	if (word(q, l.e) != l.e) {
		return false;
	}
	line.trans__id() = str(f[0], fe[0]);
	line.ep() = str(f[1], fe[1]);
	line.ver() = str(q, l.e);
	in.take();
	return params_and_body(in, cmd);
}

/* <code> <transaction id> [<commentary>] */
bool response(Lines &in, MgcpResponse &rsp)
{
	Line l;
	if (!in.peek(l)) {
		return false;
	}
	const char *q = l.b;
	if (l.e - q < 4 || !(q[0] >= '0' && q[0] <= '9' && q[1] >= '0' && q[1] <= '9' && q[2] >= '0' && q[2] <= '9') ||
	    q[3] != ' ') {
		return false;
	}
	MgcpResponseLine &line = rsp.line();
	line.code() = str(q, q + 3);
	q += 4;
	const char *w = word(q, l.e);
	if (w == nullptr) {
		return false;
	}
	line.trans__id() = str(q, w);
	if (w == l.e) {
		line.string() = OMIT_VALUE;
	} else {
		if (*w != ' ' || w + 1 == l.e || !is_graph(w[1])) {
			return false;
		}
		line.string() = str(w + 1, l.e);
	}
	in.take();
	return params_and_body(in, rsp);
}

}  // namespace

/* On 1 msg holds what was read before the form ended, which the caller does not use. */
INTEGER f__MgcpMessage__dec__one__pass(const CHARSTRING &text, MgcpMessage &msg)
{
	const char *p = text;
	const size_t n = static_cast<size_t>(text.lengthof());
	{
		Lines in(p, n);
		if (command(in, msg.command())) {
			return 0;
		}
	}
	/* A first line that starts like a command is the TEXT decoder's to judge: it tries
	 * a command first, and as a response reads the verb as the code. */
	if (n >= 4) {
		char verb[4];
		for (int i = 0; i < 4; i++) {
			verb[i] = upper(p[i]);
		}
		for (const char *v : verbs) {
			if (std::memcmp(verb, v, 4) == 0) {
				return 1;
			}
		}
	}
	Lines in(p, n);
	return response(in, msg.response()) ? 0 : 1;
}

}  // namespace MGCP__Types

namespace MGCP__Types {

BOOLEAN f__MgcpMessage__octets__ascii(const OCTETSTRING &o)
{
	const unsigned char *p = o;
	for (int i = 0; i < o.lengthof(); i++) {
		if (p[i] > 127) {
			return false;
		}
	}
	return true;
}

}  // namespace MGCP__Types
