// The IPA codec port's socket control functions are the IPL4 provider's.
#include "IPA_CodecPort_CtrlFunct.hh"
#include "IPL4asp_CtrlFunct.hh"

namespace IPA__CodecPort__CtrlFunct {
IPL4_CTRLFUNCT_BODIES(IPA__CodecPort::IPA__CODEC__PT)
}
