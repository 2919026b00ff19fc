/* BER <-> aligned PER transcoder for the protocols of the suite.
 *
 * Each call converts one complete PDU of the protocol that the selector names
 * (FFTRANSCODE_RANAP: a RANAP-PDU of 3GPP TS 25.413).  On success the result
 * is the number of octets written to *out, a buffer the library allocated and
 * the caller releases with fftranscode_free(); on failure the result is
 * negative and *out is left NULL.  Input is never trusted: truncated input,
 * wrong lengths, unknown choice indices, extension additions or open-type
 * values the schema does not know make the call fail. */
#ifndef FFTRANSCODE_H
#define FFTRANSCODE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { FFTRANSCODE_RANAP = 2 };

int fftranscode_ber2aper(int protocol, uint8_t** out, const uint8_t* in, uint64_t len);
int fftranscode_aper2ber(int protocol, uint8_t** out, const uint8_t* in, uint64_t len);
void fftranscode_free(uint8_t* buf);
/* Whether a padding bit of the complete aligned-PER PDU in (the bits that fill up to an
 * octet boundary, which X.691 makes zero) is set: 1, with *bit the first such bit counted
 * from the PDU's first bit; 0 where none is; negative where the PDU does not decode. */
int fftranscode_aper_padding(int protocol, const uint8_t* in, uint64_t len, uint64_t* bit);

#ifdef __cplusplus
}
#endif

#endif
