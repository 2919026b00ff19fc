// Test-only helper of VornInterface_Test: the kernel's view of an interface,
// from the ip tool, as an independent check of what the functions did.
#include "VornInterface_Test.hh"

#include <cctype>
#include <cstdio>
#include <string>

namespace VornInterface__Test {

namespace {

CHARSTRING run_ip(const char* what, const CHARSTRING& ifname) {
  // The name comes from the test itself: letters, digits and ':' only.
  std::string name = static_cast<const char*>(ifname);
  for (char c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != ':')
      TTCN_error("f_ip_addr: unexpected interface name %s", name.c_str());
  const std::string cmd = std::string("ip -o ") + what + " show dev " +
                          name.substr(0, name.find(':')) + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) TTCN_error("f_ip_addr: cannot run ip");
  char buf[512];
  while (fgets(buf, sizeof(buf), p) != nullptr) out += buf;
  pclose(p);
  return CHARSTRING(out.c_str());
}

}  // namespace

CHARSTRING f__ip__addr(const CHARSTRING& ifname) { return run_ip("addr", ifname); }
CHARSTRING f__ip__link(const CHARSTRING& ifname) { return run_ip("link", ifname); }

}  // namespace VornInterface__Test
