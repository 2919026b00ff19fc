// Wall-clock time for the M3UA throughput benchmark.
#include <TTCN3.hh>

#include <chrono>

namespace M3UA__Emulation__SCTP__Test {

FLOAT f__M3UA__Bench__now() {
  using clock = std::chrono::steady_clock;
  return FLOAT(std::chrono::duration<double>(clock::now().time_since_epoch()).count());
}

}  // namespace M3UA__Emulation__SCTP__Test
