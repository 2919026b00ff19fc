// Wall-clock time for the SCCP throughput benchmark.
#include <TTCN3.hh>

#include <chrono>

namespace SCCP__M3UA__SCTP__Test {

FLOAT f__SCCP__Bench__now() {
  using clock = std::chrono::steady_clock;
  return FLOAT(std::chrono::duration<double>(clock::now().time_since_epoch()).count());
}

}  // namespace SCCP__M3UA__SCTP__Test
