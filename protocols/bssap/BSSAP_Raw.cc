/* The octets of the BSSMAP frames the codec port decoded, kept in the order
 * they came for the port's owner (BSSAP_CodecPort's f_bssap_raw_of): the
 * decoded frame reads leniently, and an owner that judges the frame's
 * element structure needs the octets as they came.  The port decodes in its
 * owner's process, so the store is the owner's; it holds the latest frames
 * only, so that an owner that never asks keeps no more. */

#include <cstddef>
#include <deque>

#include "BSSAP_CodecPort.hh"

namespace {

constexpr std::size_t c_kept_max = 64;

std::deque<OCTETSTRING>& kept() {
  static std::deque<OCTETSTRING> q;
  return q;
}

}  // namespace

namespace BSSAP__CodecPort {

void f__bssap__raw__keep(const OCTETSTRING& frame) {
  std::deque<OCTETSTRING>& q = kept();
  q.push_back(frame);
  while (q.size() > c_kept_max) {
    q.pop_front();
  }
}

INTEGER f__bssap__raw__count() {
  return INTEGER(static_cast<int>(kept().size()));
}

OCTETSTRING f__bssap__raw__at(const INTEGER& i) {
  std::deque<OCTETSTRING>& q = kept();
  int k = static_cast<int>(i);
  if (k < 0 || static_cast<std::size_t>(k) >= q.size()) {
    return OCTETSTRING(0, nullptr);
  }
  return q[static_cast<std::size_t>(k)];
}

void f__bssap__raw__drop(const INTEGER& i) {
  std::deque<OCTETSTRING>& q = kept();
  int k = static_cast<int>(i);
  if (k >= 0 && static_cast<std::size_t>(k) < q.size()) {
    q.erase(q.begin() + k);
  }
}

}  // namespace BSSAP__CodecPort
