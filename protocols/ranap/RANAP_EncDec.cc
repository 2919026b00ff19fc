// Bodies of the RANAP codec functions of RANAP_Types: BER (DER) through the
// generated codec, aligned PER through the transcoder.
#include "RANAP_Types.hh"

#include "fftranscode.h"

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

}  // namespace RANAP__Types
