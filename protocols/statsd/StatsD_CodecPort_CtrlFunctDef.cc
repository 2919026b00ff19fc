// The StatsD port's socket control functions are the IPL4 provider's.
#include "IPL4asp_CtrlFunct.hh"
#include "StatsD_CodecPort_CtrlFunct.hh"

namespace StatsD__CodecPort__CtrlFunct {

IPL4_CTRLFUNCT_BODIES(StatsD__CodecPort::STATSD__CODEC__PT)

}  // namespace StatsD__CodecPort__CtrlFunct
