// The SMPP port's socket control functions are the IPL4 provider's.
#include "IPL4asp_CtrlFunct.hh"
#include "SMPP_CodecPort_CtrlFunct.hh"

namespace SMPP__CodecPort__CtrlFunct {
IPL4_CTRLFUNCT_BODIES(SMPP__CodecPort::SMPP__CODEC__PT)
}  // namespace SMPP__CodecPort__CtrlFunct
