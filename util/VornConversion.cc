// Hand-written bodies of the external functions of VornConversion_Functions.
//
// Searches are bounded by the argument's length (memmem) rather than by a NUL
// terminator, so a text holding a NUL character is searched over its whole
// length; for texts without one the results are those of strstr.

#include "VornConversion_Functions.hh"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Offsets arrive as arbitrary-precision integers; anything outside the range
// of a length counts as beyond the end.
long long offset_value(const INTEGER& offset)
{
  // For a value too big for the native form only the sign matters: -1 and LLONG_MAX both fail the
  // range checks in f__strstr and f__strstr__oct.
  if (!offset.is_native()) {
    return offset < 0 ? -1 : LLONG_MAX;
  }
  return offset.get_long_long_val();
}

// Index of the first occurrence of needle in hay[from..], or -1.
long long find_from(const unsigned char* hay, int hay_len, const unsigned char* needle,
                    int needle_len, long long from)
{
  // Needs 0 <= from <= hay_len, because a negative difference would turn into a huge size_t. With
  // from equal to hay_len nothing is searched and a non-empty needle is not found. Callers deal
  // with an empty needle beforehand.
  const void* hit = memmem(hay + from, hay_len - from, needle, needle_len);
  if (hit == nullptr) {
    return -1;
  }
  // Counted from the start of hay, not from the offset: "b" in "abcb" from 2 gives 3.
  return static_cast<const unsigned char*>(hit) - hay;
}

// The two overloads give both string types the same octet view, which lets find_token be one
// template.
const unsigned char* bytes(const CHARSTRING& s)
{
  return reinterpret_cast<const unsigned char*>(static_cast<const char*>(s));
}

const unsigned char* bytes(const OCTETSTRING& s)
{
  return static_cast<const unsigned char*>(s);
}

// TTCN_error does not return, so code after this call can rely on a bound value.
void check_bound(const OCTETSTRING& s, const char* function, int param)
{
  if (!s.is_bound()) {
    TTCN_error("%s() parameter #%d: unbound octetstring value", function, param);
  }
}

// Octet i of s counted from the least significant (last) octet; 'fill' beyond it.
unsigned octet_from_end(const OCTETSTRING& s, int i, unsigned fill)
{
  const int n = s.lengthof();
  // For '010203'O, i = 0 gives 03, i = 2 gives 01 and i = 3 gives the fill, so operands of unequal
  // length line up at their last octet.
  return i < n ? bytes(s)[n - 1 - i] : fill;
}

CHARSTRING map_case(const CHARSTRING& text, int (*convert)(int))
{
  const int n = text.lengthof();
  std::string out(bytes(text), bytes(text) + n);
  for (char& c : out) {
    // The cast to unsigned char is required: tolower and toupper are undefined for negative values
    // other than EOF, which a signed char above 127 would become.
    c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  }
  return CHARSTRING(n, out.data());
}

// Finds the token between the first begin marker and the next end marker as
// [start, stop) of the text; false when a marker is missing or the text empty.
template <typename String>
bool find_token(const String& text, const String& begin, const String& end, int& start, int& stop)
{
  const int n = text.lengthof();
  if (n == 0) {
    return false;
  }
  // In "a<b>c" with markers "<" and ">" the token is [2, 3). An empty begin marker means the start
  // of the text, an empty end marker its end. On false, start and stop hold nothing usable.
  start = 0;
  if (begin.lengthof() > 0) {
    const long long p = find_from(bytes(text), n, bytes(begin), begin.lengthof(), 0);
    if (p < 0) {
      return false;
    }
    start = static_cast<int>(p) + begin.lengthof();
  }
  stop = n;
  if (end.lengthof() > 0) {
    // Searching from start, behind the begin marker, allows the same marker on both sides, as in
    // "|x|". Adjacent markers give an empty token and still return true.
    const long long p = find_from(bytes(text), n, bytes(end), end.lengthof(), start);
    if (p < 0) {
      return false;
    }
    stop = static_cast<int>(p);
  }
  return true;
}

} // namespace

namespace VornConversion__Functions {

CHARSTRING f__putInLowercase(const CHARSTRING& pl__string)
{
  return map_case(pl__string, ::tolower);
}

CHARSTRING f__putInUppercase(const CHARSTRING& pl__string)
{
  return map_case(pl__string, ::toupper);
}

OCTETSTRING f__addOctetstring(const OCTETSTRING& par1, const OCTETSTRING& par2)
{
  check_bound(par1, "incOctetstring", 1);
  check_bound(par2, "incOctetstring", 2);
  const int n = std::max(par1.lengthof(), par2.lengthof());
  // One octet more than the longer operand, kept at the front for a final carry.
  std::vector<unsigned char> out(n + 1);
  unsigned carry = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned sum = octet_from_end(par1, i, 0) + octet_from_end(par2, i, 0) + carry;
    out[n - i] = sum & 0xFF;
    carry = sum >> 8;
  }
  // 'FF'O plus '01'O grows to '0100'O. Without a carry the spare octet is skipped and the result
  // is as long as the longer operand: '01'O plus '0002'O is '0003'O.
  if (carry != 0) {
    out[0] = static_cast<unsigned char>(carry);
    return OCTETSTRING(n + 1, out.data());
  }
  return OCTETSTRING(n, out.data() + 1);
}

OCTETSTRING f__subOctetstring(const OCTETSTRING& par1, const OCTETSTRING& par2)
{
  check_bound(par1, "decOctetstring", 1);
  check_bound(par2, "decOctetstring", 2);
  // a - b = a + ~b + 1 modulo 256^n; the final carry is dropped, so it wraps.
  const int n = std::max(par1.lengthof(), par2.lengthof());
  std::vector<unsigned char> out(n);
  unsigned carry = 1;
  for (int i = 0; i < n; ++i) {
    // The mask keeps the complement to one octet; its high bits would otherwise end up in the
    // carry. '0100'O minus '01'O gives 00 + FE + 1 = FF without carry, then 01 + FF = 00 with
    // carry: '00FF'O. '01'O minus '02'O wraps to 'FF'O.
    const unsigned sum = octet_from_end(par1, i, 0) + (~octet_from_end(par2, i, 0) & 0xFF) + carry;
    out[n - 1 - i] = sum & 0xFF;
    carry = sum >> 8;
  }
  return OCTETSTRING(n, out.data());
}

INTEGER f__compOctetstring(const OCTETSTRING& par1, const OCTETSTRING& par2)
{
  check_bound(par1, "compOctetstring", 1);
  check_bound(par2, "compOctetstring", 2);
  const int n = std::max(par1.lengthof(), par2.lengthof());
  // The most significant octet that differs decides: 1 when par1 is larger, 2 when par2 is.
  // Missing leading octets count as zero, so '0001'O equals '01'O.
  for (int i = n - 1; i >= 0; --i) {
    const unsigned a = octet_from_end(par1, i, 0);
    const unsigned b = octet_from_end(par2, i, 0);
    if (a != b) {
      return a > b ? 1 : 2;
    }
  }
  return 0;
}

CHARSTRING f__substr__token(const CHARSTRING& str, const CHARSTRING& begin, const CHARSTRING& end)
{
  int start, stop;
  if (!find_token(str, begin, end, start, stop)) {
    // A missing marker and an empty token look the same to the caller.
    return CHARSTRING("");
  }
  return CHARSTRING(stop - start, static_cast<const char*>(str) + start);
}

OCTETSTRING f__substr__token__oct(const OCTETSTRING& str, const OCTETSTRING& begin,
                                  const OCTETSTRING& end)
{
  int start, stop;
  if (!find_token(str, begin, end, start, stop)) {
    return OCTETSTRING(0, nullptr);
  }
  return OCTETSTRING(stop - start, bytes(str) + start);
}

INTEGER f__strstr(const CHARSTRING& s1, const CHARSTRING& s2, const INTEGER& offset)
{
  // Tested before the offset is checked, so an empty s2 returns even an offset outside s1.
  // f__strstr__oct returns 0 in this case.
  if (s2.lengthof() == 0) {
    return offset;
  }
  const int n = s1.lengthof();
  const long long from = offset_value(offset);
  if (n == 0 || from < 0 || from >= n) {
    return -1;
  }
  return INTEGER(static_cast<int>(find_from(bytes(s1), n, bytes(s2), s2.lengthof(), from)));
}

INTEGER f__strstr__oct(const OCTETSTRING& s1, const OCTETSTRING& s2, const INTEGER& offset)
{
  if (s2.lengthof() == 0) {
    return 0;
  }
  const int n = s1.lengthof();
  const long long from = offset_value(offset);
  if (n == 0 || from < 0 || from >= n) {
    return -1;
  }
  return INTEGER(static_cast<int>(find_from(bytes(s1), n, bytes(s2), s2.lengthof(), from)));
}

OCTETSTRING f__convertIPAddrToBinary(const CHARSTRING& pl__ip)
{
  const char* text = pl__ip;
  if (strchr(text, ':') != nullptr) {
    unsigned char addr[16];
    if (inet_pton(AF_INET6, text, addr) == 1) {
      return OCTETSTRING(16, addr);
    }
  } else {
    unsigned char addr[4];
    if (inet_pton(AF_INET, text, addr) == 1) {
      return OCTETSTRING(4, addr);
    }
  }
  return OCTETSTRING(0, nullptr);
}

CHARSTRING f__convertBinaryToIPAddr(const OCTETSTRING& pl__ip)
{
  char text[INET6_ADDRSTRLEN];
  int family;
  // The length alone selects the address family; any length other than 4 or 16 gives an empty
  // string.
  switch (pl__ip.lengthof()) {
  case 4: family = AF_INET; break;
  case 16: family = AF_INET6; break;
  default: return CHARSTRING("");
  }
  if (inet_ntop(family, bytes(pl__ip), text, sizeof text) == nullptr) {
    return CHARSTRING("");
  }
  return CHARSTRING(text);
}

BOOLEAN f__oct2char__safe(const OCTETSTRING& par1, CHARSTRING& par2)
{
  if (!par1.is_bound()) {
    return false;
  }
  const unsigned char* p = bytes(par1);
  const int n = par1.lengthof();
  int i = 0;
  while (i < n && p[i] <= 127) {
    ++i;
  }
  // par2 receives the leading run of 7-bit octets even when the result is false: '41428043'O gives
  // "AB" and false. An empty par1 gives an empty par2 and true, while an unbound one leaves par2
  // untouched.
  par2 = CHARSTRING(i, reinterpret_cast<const char*>(p));
  return i == n;
}

CHARSTRING f__isNumber(const CHARSTRING& pl__text, INTEGER& pl__number)
{
  const char* text = pl__text;
  char* rest = nullptr;
  // strtol skips leading white space and accepts a sign. "12ab" gives 12 and returns "ab"; without
  // any digits rest stays at text, so the number is 0 and the whole text comes back.
  const long value = strtol(text, &rest, 10);
  pl__number.set_long_long_val(rest == text ? 0 : value);
  // The length is taken from pl__text rather than from a terminator, so a NUL in the remainder
  // does not cut it short.
  return CHARSTRING(pl__text.lengthof() - static_cast<int>(rest - text), rest);
}

} // namespace VornConversion__Functions
