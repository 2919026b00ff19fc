// C++ side of the transcoder: the conversion the C functions of fftranscode.h
// make, with the reason of a failure for tests and logs.
#ifndef FFTRANSCODE_HH
#define FFTRANSCODE_HH

#include <cstddef>
#include <cstdint>
#include <string>

#include "fftranscode_schema.hh"

namespace fftranscode {

enum class Form { BER, APER };

// The schema of a protocol selector, or nullptr.
const Schema* schema_for(int protocol);

// Decodes one complete PDU of the schema's root type in form `from` and
// encodes it in form `to` (APER to APER re-encodes, which is how values the
// schema does not know are kept).  On failure returns false and, if `error`
// is given, says where and why.
bool transcode(const Schema& schema, Form from, Form to, const uint8_t* in, size_t len,
               std::string& out, std::string* error = nullptr);

// No padding bit of an APER encoding set: kNoPadding.
constexpr uint64_t kNoPadding = UINT64_MAX;

// Decodes one complete APER PDU of the schema's root type, and sets `bit` to the first of its
// padding bits (those that fill up to an octet boundary, in it or in an open type's value, and
// after its last bit) that is 1, counted from its first bit, or to kNoPadding where all are 0
// (X.691 10.1.3, 10.5.7, 10.9.3: padding is zero bits).  False where the PDU does not decode.
bool padding_set(const Schema& schema, const uint8_t* in, size_t len, uint64_t& bit,
                 std::string* error = nullptr);

}  // namespace fftranscode

#endif
