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

}  // namespace fftranscode

#endif
