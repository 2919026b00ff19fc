// Bodies of Field_Coverage's external functions: the identity of a message of the MSC in
// the coverage lines.  A handler gets only the decoded message through its port, never the
// emulation's line for it; both sides reach the same identity from the message's logged
// text, which the runtime formats alike wherever the value is logged.
#include "Field_Coverage.hh"

#include <cstdint>

namespace Field__Coverage {

// FNV-1a over the text, cut to 62 bits so that the runtime's integer holds it without a
// bignum and the log shows it as a plain number.
INTEGER f__fields__digest(const CHARSTRING& logged)
{
  uint64_t h = 1469598103934665603ULL;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(static_cast<const char *>(logged));
  for (int i = 0, n = logged.lengthof(); i < n; i++) {
    h ^= p[i];
    h *= 1099511628211ULL;
  }
  INTEGER r;
  r.set_long_long_val(static_cast<long long>(h & 0x3FFFFFFFFFFFFFFFULL));
  return r;
}

// Each component is a process of its own in parallel mode: the count is the component's.
INTEGER f__fields__rx__seq()
{
  static long long n = 0;
  INTEGER r;
  r.set_long_long_val(++n);
  return r;
}

}
