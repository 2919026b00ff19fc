// The plain IPL4 port's socket control functions.
#include "IPL4asp_PT_CtrlFunct.hh"
#include "IPL4asp_CtrlFunct.hh"

namespace IPL4asp__PT__CtrlFunct {
IPL4_CTRLFUNCT_BODIES(IPL4asp__PortType::IPL4asp__PT)
}
