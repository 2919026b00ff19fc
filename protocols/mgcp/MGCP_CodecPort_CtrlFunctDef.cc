// The MGCP port's socket control functions are the IPL4 provider's.
#include "IPL4asp_CtrlFunct.hh"
#include "MGCP_CodecPort_CtrlFunct.hh"

namespace MGCP__CodecPort__CtrlFunct {

IPL4_CTRLFUNCT_BODIES(MGCP__CodecPort::MGCP__CODEC__PT)

}  // namespace MGCP__CodecPort__CtrlFunct
