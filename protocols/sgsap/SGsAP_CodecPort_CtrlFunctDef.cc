// The SGsAP port's socket control functions are the IPL4 provider's.
#include "IPL4asp_CtrlFunct.hh"
#include "SGsAP_CodecPort_CtrlFunct.hh"

namespace SGsAP__CodecPort__CtrlFunct {
IPL4_CTRLFUNCT_BODIES(SGsAP__CodecPort::SGsAP__CODEC__PT)
}  // namespace SGsAP__CodecPort__CtrlFunct
