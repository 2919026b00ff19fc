// Hand-written bodies of the Base64 (RFC 4648) and TBCD (3GPP TS 29.002)
// functions of VornEncoding_Functions.

#include "VornEncoding_Functions.hh"

#include <string>
#include <vector>

namespace {

// Converts octet strings to and from Base64 text, and digit strings to and from packed TBCD
// octets. Each exported function at the end hands its work to the helpers here. The MIME and LDIF
// pairs share one encoder and one decoder, and differ in the flag they pass: line breaks when
// encoding, a warning when decoding. The TBCD pair shares the digit codes, where 0xF is kept as
// filler. No state outlives a call, and on bad TBCD input the result is empty after a logged
// warning.
const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// RFC 2045 limits a MIME line to 76 characters: 19 groups of four.
constexpr int kGroupsPerLine = 19;

// Three octets become one 24-bit number, read as four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46,
// hence "TWFu". With line_breaks, 57 octets fill one line and get no break, while 58 octets get a
// break before the padded last group.
CHARSTRING enc_Base64(const OCTETSTRING& data, bool line_breaks)
{
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const int n = data.lengthof();
  std::string out;
  out.reserve((n + 2) / 3 * 4 + (n / 57 + 1) * 2);
  int groups = 0;
  int i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += kAlphabet[v & 0x3F];
    // A break only between groups, never at the end of the text.
    if (line_breaks && ++groups == kGroupsPerLine && i + 3 < n) {
      out += "\r\n";
      groups = 0;
    }
  }
  const int rest = n - i;
  // One octet left gives 8 bits, spread over two characters with four zero bits below: 4D becomes
  // "TQ==". The padding keeps the text a multiple of four characters.
  if (rest == 1) {
    const unsigned v = p[i] << 16;
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += "==";
  } else if (rest == 2) {
    const unsigned v = (p[i] << 16) | (p[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 0x3F];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += '=';
  }
  return CHARSTRING(static_cast<int>(out.size()), out.data());
}

int base64_value(unsigned char c)
{
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Lenient on purpose: line breaks and other foreign characters are skipped,
// the first "=" ends the data, and a count of bits short of an octet is dropped.
OCTETSTRING dec_Base64(const CHARSTRING& text, bool warn)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<const char*>(text));
  const int n = text.lengthof();
  std::vector<unsigned char> out;
  out.reserve(n / 4 * 3 + 3);
  unsigned acc = 0;
  int bits = 0;
  bool invalid = false;
  for (int i = 0; i < n; ++i) {
    if (p[i] == '=') {
      break;
    }
    const int v = base64_value(p[i]);
    if (v < 0) {
      invalid = true;
      continue;
    }
    // At most 6 bits are pending before the shift and 12 after it, so the mask drops spent bits
    // and keeps all that are still needed. For "TW" the accumulator is 0x4D6 with 12 bits;
    // shifting by 4 gives octet 4D and leaves 4 bits.
    acc = ((acc << 6) | v) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back((acc >> bits) & 0xFF);
    }
  }
  // One warning covers the whole text, however many characters were skipped. Characters after the
  // first "=" are not examined and cannot cause it.
  if (warn && invalid) {
    TTCN_Logger::begin_event(TTCN_Logger::WARNING_UNQUALIFIED);
    TTCN_Logger::log_event_str("Warning: Invalid character in Base64 encoded data: ");
    text.log();
    TTCN_Logger::end_event();
  }
  return OCTETSTRING(static_cast<int>(out.size()), out.data());
}

void tbcd_warning(const char* text)
{
  TTCN_Logger::begin_event(TTCN_Logger::WARNING_UNQUALIFIED);
  TTCN_Logger::log_event_str(text);
  TTCN_Logger::end_event();
}

// Upper case letters and other characters give -1. No character maps to 0xF, so a filler cannot be
// entered as a digit.
int tbcd_code(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  switch (c) {
  case '*': return 0xA;
  case '#': return 0xB;
  case 'a': return 0xC;
  case 'b': return 0xD;
  case 'c': return 0xE;
  default: return -1;
  }
}

// Inverse of tbcd_code, indexed by code 0 to 14. Callers must test for 0xF before indexing.
const char kTbcdDigits[] = "0123456789*#abc";

} // namespace

namespace VornEncoding__Functions {

CHARSTRING enc__MIME__Base64(const OCTETSTRING& p__msg)
{
  return enc_Base64(p__msg, true);
}

// The CRLF pairs that enc__MIME__Base64 inserts are skipped without a warning.
OCTETSTRING dec__MIME__Base64(const CHARSTRING& p__b64)
{
  return dec_Base64(p__b64, false);
}

CHARSTRING enc__LDIF__Base64(const OCTETSTRING& p__msg)
{
  return enc_Base64(p__msg, false);
}

OCTETSTRING dec__LDIF__Base64(const CHARSTRING& p__b64)
{
  return dec_Base64(p__b64, true);
}

OCTETSTRING f__enc__TBCD(const CHARSTRING& pl__digits)
{
  const char* p = pl__digits;
  const int n = pl__digits.lengthof();
  // Presetting to 0xFF leaves the filler in the high half when the count is odd: "123" becomes 21
  // F3.
  std::vector<unsigned char> out((n + 1) / 2, 0xFF);
  for (int i = 0; i < n; ++i) {
    const int code = tbcd_code(p[i]);
    if (code < 0) {
      tbcd_warning("Warning : Invalid TBCD digit!");
      return OCTETSTRING(0, nullptr);
    }
    unsigned char& o = out[i / 2];
    o = (i % 2 == 0) ? ((o & 0xF0) | code) : ((o & 0x0F) | (code << 4));
  }
  return OCTETSTRING(static_cast<int>(out.size()), out.data());
}

// Reads the low half of each octet first, so 21 F3 gives "123". A misplaced filler discards the
// digits already read.
CHARSTRING f__dec__TBCD(const OCTETSTRING& pl__octets)
{
  const unsigned char* p = pl__octets;
  const int n = pl__octets.lengthof();
  std::string out;
  out.reserve(2 * n);
  for (int i = 0; i < n; ++i) {
    const int lo = p[i] & 0x0F;
    const int hi = p[i] >> 4;
    if (lo == 0xF) {
      tbcd_warning("Warning : Filler digit at invalid location!");
      return CHARSTRING("");
    }
    out += kTbcdDigits[lo];
    if (hi == 0xF) {
      // the filler may only close an odd count, in the last octet
      if (i != n - 1) {
        tbcd_warning("Warning : Filler digit at invalid location!");
        return CHARSTRING("");
      }
      break;
    }
    out += kTbcdDigits[hi];
  }
  return CHARSTRING(static_cast<int>(out.size()), out.data());
}

} // namespace VornEncoding__Functions
