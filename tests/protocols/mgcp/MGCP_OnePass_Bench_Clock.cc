// The processor time of MGCP_OnePass_Bench: what its decoders cost, whatever else shares the
// processor meanwhile.
#include "MGCP_OnePass_Bench.hh"

#include <time.h>

namespace MGCP__OnePass__Bench {

FLOAT f__cpu__seconds()
{
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return FLOAT((double)ts.tv_sec + (double)ts.tv_nsec / 1e9);
}

}  // namespace MGCP__OnePass__Bench
