// Bodies of the RANAP codec functions of RANAP_Types: BER (DER) through the
// generated codec, aligned PER through the transcoder.
#include "RANAP_Types.hh"

#include "fftranscode.h"

#include <cstring>
#include <deque>

namespace RANAP__Types {

using RANAP__PDU__Descriptions::RANAP__PDU;
using RANAP__PDU__Descriptions::RANAP__PDU_descr_;

namespace {

// Owns a buffer the transcoder allocated.
struct TranscoderBuffer {
  uint8_t* p = nullptr;
  ~TranscoderBuffer() {
    if (p) fftranscode_free(p);
  }
};

// Codec faults raise errors while it lives, so that the decoder stops at the
// first one (told to go on, the BER decoder may read an element as far as its
// length claims); the caller's reactions come back on leaving.
class RaiseCodecErrors {
 public:
  RaiseCodecErrors() {
    for (int i = 0; i < TTCN_EncDec::ET_ALL; ++i) {
      saved_[i] = TTCN_EncDec::get_error_behavior(static_cast<TTCN_EncDec::error_type_t>(i));
      TTCN_EncDec::set_error_behavior(static_cast<TTCN_EncDec::error_type_t>(i), TTCN_EncDec::EB_ERROR);
    }
    TTCN_EncDec::clear_error();
  }
  ~RaiseCodecErrors() {
    for (int i = 0; i < TTCN_EncDec::ET_ALL; ++i)
      TTCN_EncDec::set_error_behavior(static_cast<TTCN_EncDec::error_type_t>(i), saved_[i]);
  }

 private:
  TTCN_EncDec::error_behavior_t saved_[TTCN_EncDec::ET_ALL];
};

const char kRuntimeErrorPrefix[] = "Dynamic test case error: ";

// The octets of the latest PDUs from the peer whose padding had a bit set, with that bit, for
// whoever judges the PDU (f_RANAP_padding_taken); the codec decodes in its owner's process,
// so the store is the owner's.  The latest only, so that an owner that never asks keeps no more.
struct Padded {
  OCTETSTRING octets;
  uint64_t bit;
};
constexpr size_t kPaddedKept = 64;

std::deque<Padded>& padded() {
  static std::deque<Padded> q;
  return q;
}

// The first padding bit of the octets that is set, or -1 (none, or no RANAP PDU).
long long padding_bit(const OCTETSTRING& stream) {
  uint64_t bit = 0;
  int r = fftranscode_aper_padding(FFTRANSCODE_RANAP, static_cast<const unsigned char*>(stream),
                                   uint64_t(stream.lengthof()), &bit);
  return r == 1 ? static_cast<long long>(bit) : -1;
}

}  // namespace

OCTETSTRING enc__RANAP__PDU(const RANAP__PDU& pdu) {
  TTCN_Buffer ber;
  pdu.encode(RANAP__PDU_descr_, ber, TTCN_EncDec::CT_BER, BER_ENCODE_DER);
  TranscoderBuffer out;
  int n = fftranscode_ber2aper(FFTRANSCODE_RANAP, &out.p, ber.get_data(), ber.get_len());
  if (n < 0) {
    TTCN_Logger::begin_event_log2str();
    ber.log();
    CHARSTRING text = TTCN_Logger::end_event_log2str();
    TTCN_error("fftranscode_ber2aper failed: %s", static_cast<const char*>(text));
  }
  return OCTETSTRING(n, out.p);
}

RANAP__PDU dec__RANAP__PDU(const OCTETSTRING& stream) {
  const unsigned char* in = static_cast<const unsigned char*>(stream);
  TranscoderBuffer out;
  int n = fftranscode_aper2ber(FFTRANSCODE_RANAP, &out.p, in, uint64_t(stream.lengthof()));
  if (n < 0) TTCN_error("fftranscode_aper2ber failed.");
  RANAP__PDU result;
  TTCN_Buffer ber;
  ber.put_s(size_t(n), out.p);
  // Octets behind the first TLV are left in the buffer and dropped with it.
  result.decode(RANAP__PDU_descr_, ber, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL);
  return result;
}

INTEGER dec__RANAP__PDU__backtrack(const OCTETSTRING& stream, RANAP__PDU& pdu) {
  const unsigned char* in = static_cast<const unsigned char*>(stream);
  TranscoderBuffer out;
  int n = fftranscode_aper2ber(FFTRANSCODE_RANAP, &out.p, in, uint64_t(stream.lengthof()));
  if (n < 0) {
    TTCN_warning("dec_RANAP_PDU_backtrack(): the octets are no aligned-PER RANAP PDU.");
    return 1;
  }
  TTCN_Buffer ber;
  ber.put_s(size_t(n), out.p);
  RANAP__PDU result;
  {
    RaiseCodecErrors raise;
    TTCN_TryBlock try_block;
    try {
      result.decode(RANAP__PDU_descr_, ber, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL);
    } catch (const TTCN_Error& e) {
      // The text carries the runtime's prefix for a stopped test case, which
      // this is not.
      const char* text = e.get_message();
      const size_t prefix = std::strlen(kRuntimeErrorPrefix);
      if (std::strncmp(text, kRuntimeErrorPrefix, prefix) == 0) text += prefix;
      TTCN_warning("dec_RANAP_PDU_backtrack(): %s", text);
      return 1;
    }
  }
  pdu = result;
  long long bit = padding_bit(stream);
  if (bit >= 0) {
    std::deque<Padded>& q = padded();
    q.push_back({stream, uint64_t(bit)});
    while (q.size() > kPaddedKept) q.pop_front();
  }
  return 0;
}

INTEGER f__RANAP__padding__bit(const OCTETSTRING& stream) {
  INTEGER r;
  r.set_long_long_val(padding_bit(stream));
  return r;
}

INTEGER f__RANAP__padding__taken(const RANAP__PDU& pdu, OCTETSTRING& stream) {
  std::deque<Padded>& q = padded();
  for (auto it = q.begin(); it != q.end(); ++it) {
    RANAP__PDU again;
    const unsigned char* in = static_cast<const unsigned char*>(it->octets);
    TranscoderBuffer out;
    int n = fftranscode_aper2ber(FFTRANSCODE_RANAP, &out.p, in, uint64_t(it->octets.lengthof()));
    if (n < 0) continue;
    TTCN_Buffer ber;
    ber.put_s(size_t(n), out.p);
    again.decode(RANAP__PDU_descr_, ber, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL);
    if (again == pdu) {
      stream = it->octets;
      INTEGER r;
      r.set_long_long_val(static_cast<long long>(it->bit));
      q.erase(it);
      return r;
    }
  }
  stream = OCTETSTRING(0, nullptr);
  return INTEGER(-1);
}

}  // namespace RANAP__Types
