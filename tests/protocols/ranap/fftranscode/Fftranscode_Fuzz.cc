// Both directions of the RANAP transcoder on hostile input.  The first octet
// chooses the form of the rest (even: aligned PER, odd: BER).  Besides
// surviving, an input that converts must convert back consistently: the other
// form, converted again, gives what re-encoding the input in its own form
// gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../../../protocols/ranap/fftranscode/fftranscode.hh"

using fftranscode::Form;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const fftranscode::Schema& sc = *fftranscode::schema_for(2);
  Form from = (data[0] & 1) ? Form::BER : Form::APER;
  Form other = from == Form::BER ? Form::APER : Form::BER;
  const uint8_t* in = data + 1;
  size_t len = size - 1;
  std::string converted, same;
  if (!fftranscode::transcode(sc, from, other, in, len, converted)) return 0;
  if (!fftranscode::transcode(sc, from, from, in, len, same)) __builtin_trap();
  std::string back;
  if (!fftranscode::transcode(sc, other, from,
                              reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), back)) {
    __builtin_trap();
  }
  if (back != same) __builtin_trap();
  return 0;
}
