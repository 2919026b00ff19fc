// Test-only helper of SCTPasp_Test: a sleep that blocks the whole component,
// so that the kernel sees an event (a peer's abort) before the port does.
#include "SCTPasp_Test.hh"

#include <time.h>

namespace SCTPasp__Test {

void f__SCTPasp__Test__block(const FLOAT& seconds) {
  const double s = seconds;
  timespec t{static_cast<time_t>(s), static_cast<long>((s - static_cast<time_t>(s)) * 1e9)};
  while (nanosleep(&t, &t) != 0) {
  }
}

}  // namespace SCTPasp__Test
