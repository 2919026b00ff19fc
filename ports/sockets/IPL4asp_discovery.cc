// The IP discovery functions of IPL4asp_Functions.  This suite runs against
// addresses it is configured with and does no DHCP or ARP discovery: each
// function says so and gives false, touching neither the port nor its
// arguments.
#include "IPL4asp_Functions.hh"

namespace IPL4asp__Functions {

BOOLEAN f__findIpAddressesWithDhcp(IPL4asp__PortType::IPL4asp__PT&,
                                   const CHARSTRING&, const CHARSTRING&,
                                   const CHARSTRING&, const CHARSTRING&,
                                   const INTEGER&, const CHARSTRING&,
                                   const INTEGER&, IPL4__ro__charstring&,
                                   CHARSTRING&, CHARSTRING&, CHARSTRING&) {
  TTCN_warning("IPL4: f__findIpAddressesWithDhcp(): IP discovery not available");
  return FALSE;
}

BOOLEAN f__releaseIpAddressesFromDhcp(IPL4asp__PortType::IPL4asp__PT&) {
  TTCN_warning(
      "IPL4: f__releaseIpAddressesFromDhcp(): IP discovery not available");
  return FALSE;
}

BOOLEAN f__findIpAddressesWithARP(IPL4asp__PortType::IPL4asp__PT&,
                                  const CHARSTRING&, const CHARSTRING&,
                                  const CHARSTRING&, const INTEGER&,
                                  IPL4__ro__charstring&, CHARSTRING&,
                                  CHARSTRING&, CHARSTRING&) {
  TTCN_warning("IPL4: f__findIpAddressesWithARP(): IP discovery not available");
  return FALSE;
}

BOOLEAN f__findIpAddresses(IPL4asp__PortType::IPL4asp__PT&,
                           IPL4__ro__charstring&, CHARSTRING&, CHARSTRING&,
                           CHARSTRING&) {
  TTCN_warning("f__findIpAddresses(): IP discovery not available");
  return FALSE;
}

}  // namespace IPL4asp__Functions
