// Bodies of VornInterface_Functions: interface addresses through ioctl on a
// datagram socket and through rtnetlink, name resolution, port availability.
#include "VornInterface_Functions.hh"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace VornInterface__Functions {

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  // Closes on every way out of a scope, so the early returns after a failed ioctl or bind need no
  // close of their own. A descriptor of -1, from a failed socket call, is left alone.
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  // Copying is deleted because two owners would close the same number twice, and the second close
  // could hit a descriptor opened in between.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The kernel's interface request holds IFNAMSIZ octets with the terminator:
// a longer name would be cut and name another interface.
constexpr int kMaxIfName = IFNAMSIZ - 1;

// Gives the name as a std::string once it is known to be bound, not empty and at most 15
// characters. TTCN_error does not return, so callers can go on without testing the result. Whether
// such an interface exists is left to the later ioctl.
std::string check_name(const char* fn, const CHARSTRING& name) {
  if (!name.is_bound()) TTCN_error("%s(): Unbound argument `interface'.", fn);
  const int len = name.lengthof();
  if (len == 0) TTCN_error("%s(): Argument `interface' is an empty string.", fn);
  if (len > kMaxIfName)
    TTCN_error("%s(): Argument `interface' is too long (expected: at most %d, "
               "given: %d characters).", fn, kMaxIfName, len);
  return static_cast<const char*>(name);
}

void check_address(const char* fn, const char* what, const CHARSTRING& a) {
  if (!a.is_bound()) TTCN_error("%s(): Unbound argument `%s'.", fn, what);
  const int len = a.lengthof();
  if (len < 7 || len > 15)
    TTCN_error("%s(): Invalid length of argument `%s' (expected 7-15, given: "
               "%d characters).", fn, what, len);
}

// Zeroing first matters: strncpy copies at most 15 characters, and the sixteenth octet of ifr_name
// stays the terminator. It also leaves the address and flags part empty for the caller to fill.
ifreq request(const std::string& name) {
  ifreq r;
  memset(&r, 0, sizeof(r));
  strncpy(r.ifr_name, name.c_str(), IFNAMSIZ - 1);
  return r;
}

// The address fields of an ifreq are plain sockaddr structures, which are large enough for a
// sockaddr_in. The whole structure is cleared, so the port and padding reach the kernel as zero.
void put_v4(sockaddr* sa, in_addr a) {
  sockaddr_in* in = reinterpret_cast<sockaddr_in*>(sa);
  memset(in, 0, sizeof(*in));
  in->sin_family = AF_INET;
  in->sin_addr = a;
}

in_addr parse_v4(const CHARSTRING& text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a;
}

// Address, mask and broadcast on one interface or alias; the warnings name
// the caller's interface argument.
void set_one(const std::string& ifname, const char* arg, in_addr addr,
             in_addr mask, in_addr bcast, const char* mask_word) {
  Fd s(socket(AF_INET, SOCK_DGRAM, 0));
  if (!s.ok()) TTCN_error("f_setIP(): Could not create socket.");
  ifreq r = request(ifname);
  // The address goes first because on Linux this ioctl creates an alias that does not exist yet,
  // and it also gives the address a default mask. Mask and broadcast can only be set on an address
  // that is there. A failed step is warned about and the next one is still tried.
  put_v4(&r.ifr_addr, addr);
  if (ioctl(s.get(), SIOCSIFADDR, &r) < 0)
    TTCN_warning("f_setIP(): Could not set IP address of interface `%s'.", arg);
  // The request is built afresh for each ioctl since ifr_addr, ifr_netmask and ifr_broadaddr share
  // one union: what the previous call left there must not leak into the next.
  r = request(ifname);
  put_v4(&r.ifr_netmask, mask);
  if (ioctl(s.get(), SIOCSIFNETMASK, &r) < 0)
    TTCN_warning("f_setIP(): Could not set %s of interface `%s'.", mask_word, arg);
  r = request(ifname);
  put_v4(&r.ifr_broadaddr, bcast);
  if (ioctl(s.get(), SIOCSIFBRDADDR, &r) < 0)
    TTCN_warning("f_setIP(): Could not set broadcast address of interface `%s'.",
                 arg);
}

// ---------------------------------------------------------------- rtnetlink

struct Rtnl {
  int fd = -1;
  // Own netlink address; after rtnl_open it holds the port id the kernel assigned, by which
  // rtnl_talk recognises its answers.
  sockaddr_nl local{};
  sockaddr_nl peer{};
  // Number of the last request sent; rtnl_talk raises it before each send.
  uint32_t seq = 0;
};
// The one netlink connection of this file. It is shared state, so an exchange runs as rtnl_open,
// rtnl_talk, rtnl_close, and two exchanges cannot overlap.
Rtnl rth;

// May be called at any time: the descriptor is set back to -1, so a second call does nothing.
void rtnl_close() {
  if (rth.fd >= 0) close(rth.fd);
  rth.fd = -1;
}

// Opens the shared netlink socket and prepares the address and sequence number that rtnl_talk
// relies on. A socket still open from before is closed first, and each failure after the socket
// call closes the new one, so false means nothing is left open.
bool rtnl_open() {
  rtnl_close();
  rth.fd = socket(AF_NETLINK, SOCK_RAW, NETLINK_ROUTE);
  if (rth.fd < 0) {
    TTCN_warning("Cannot open netlink socket");
    return false;
  }
  int size = 32768;
  if (setsockopt(rth.fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) < 0) {
    TTCN_warning("Cannot set SO_SNDBUF");
    rtnl_close();
    return false;
  }
  if (setsockopt(rth.fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) < 0) {
    TTCN_warning("Cannot set SO_RCVBUF");
    rtnl_close();
    return false;
  }
  memset(&rth.local, 0, sizeof(rth.local));
  rth.local.nl_family = AF_NETLINK;
  if (bind(rth.fd, reinterpret_cast<sockaddr*>(&rth.local), sizeof(rth.local)) < 0) {
    TTCN_warning("Cannot bind netlink socket");
    rtnl_close();
    return false;
  }
  // The bind above asked for port id 0, which lets the kernel choose one; it has to be read back
  // because answers carry it in nlmsg_pid.
  socklen_t len = sizeof(rth.local);
  if (getsockname(rth.fd, reinterpret_cast<sockaddr*>(&rth.local), &len) < 0) {
    TTCN_warning("Cannot getsockname");
    rtnl_close();
    return false;
  }
  if (len != sizeof(rth.local)) {
    rtnl_close();
    return false;
  }
  if (rth.local.nl_family != AF_NETLINK) {
    TTCN_warning("Wrong address family!");
    rtnl_close();
    return false;
  }
  // Starting from the clock makes it unlikely that numbers repeat those of an earlier socket.
  rth.seq = static_cast<uint32_t>(time(nullptr));
  return true;
}

// Sends one request and blocks until the kernel has acknowledged or refused it; true means
// acknowledged. The caller must have opened the connection and set type, length and the other
// flags; sequence number and acknowledgement flag are filled in here.
bool rtnl_talk(nlmsghdr* n) {
  sockaddr_nl nladdr{};
  nladdr.nl_family = AF_NETLINK;
  n->nlmsg_seq = ++rth.seq;
  // Without this flag the kernel stays silent after a successful change, and the receive loop
  // below would wait for an answer that never comes.
  n->nlmsg_flags |= NLM_F_ACK;
  if (sendto(rth.fd, n, n->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&nladdr),
             sizeof(nladdr)) < 0)
    return false;
  static unsigned char buf[16384];
  for (;;) {
    // Set up again on each pass, as recvmsg writes the sender, the name length and the flags back
    // into these structures.
    iovec iov{buf, sizeof(buf)};
    msghdr msg{};
    msg.msg_name = &nladdr;
    msg.msg_namelen = sizeof(nladdr);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t got = recvmsg(rth.fd, &msg, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) {
      TTCN_warning("EOF on netlink");
      return false;
    }
    size_t left = static_cast<size_t>(got);
    const unsigned char* p = buf;
    // One datagram can hold several messages, so it is walked header by header.
    while (left >= sizeof(nlmsghdr)) {
      const nlmsghdr* h = reinterpret_cast<const nlmsghdr*>(p);
      const size_t len = h->nlmsg_len;
      // The length field must cover at least its own header and stay within what was received;
      // otherwise the walk would read past the data. For a truncated datagram a cut message is
      // expected, so only other cases are warned about.
      if (len < sizeof(nlmsghdr) || len > left) {
        if (!(msg.msg_flags & MSG_TRUNC)) TTCN_warning("Malformed rtln message");
        return false;
      }
      // Counts only as the answer if it comes from the kernel (sender port id 0), is addressed to
      // this socket and bears the number of this request. Other messages are stepped over.
      if (nladdr.nl_pid == 0 && h->nlmsg_pid == rth.local.nl_pid &&
          h->nlmsg_seq == rth.seq) {
        if (h->nlmsg_type == NLMSG_ERROR) {
          // The error code and the echoed header are read only when they fit: 16 octets of header
          // and 20 of nlmsgerr, 36 in all.
          if (len < NLMSG_LENGTH(sizeof(nlmsgerr))) return false;
          const nlmsgerr* e = reinterpret_cast<const nlmsgerr*>(NLMSG_DATA(h));
          // An acknowledgement is an error message with code 0. Real errors arrive as negative
          // errno values, hence the sign change for strerror.
          if (e->error == 0) return true;
          TTCN_warning("RTNETLINK answers error, %s", strerror(-e->error));
          return false;
        }
        TTCN_warning("Unexpected rtln replay!");
      }
      // Messages start on 4-octet boundaries: one of 37 octets is followed by the next at offset
      // 40. The last may lack its padding, so a step reaching or passing the end finishes the
      // datagram instead of making left wrap around.
      const size_t step = NLMSG_ALIGN(len);
      if (step >= left) {
        left = 0;
        break;
      }
      p += step;
      left -= step;
    }
    // The cut part of a truncated datagram is lost, so the answer is looked for in the next one.
    if (msg.msg_flags & MSG_TRUNC) continue;
    // Fewer octets than a header remained, so the datagram was not made of whole messages.
    if (left != 0) return false;
  }
}

struct Prefix {
  int family = 0;
  int bytes = 0;
  int bitlen = 0;
  unsigned char data[16] = {};
};

// "address/len"; "default", "any" and "all" are the IPv4 any-address.
bool get_prefix(const std::string& text, Prefix* p) {
  // Without a slash, find gives npos and substr then takes the whole text.
  const size_t slash = text.find('/');
  const std::string addr = text.substr(0, slash);
  if (addr == "default" || addr == "any" || addr == "all") {
    p->family = 0;
    p->bytes = 4;
    p->bitlen = 0;
    return true;
  }
  if (addr.find(':') != std::string::npos) {
    if (inet_pton(AF_INET6, addr.c_str(), p->data) != 1) return false;
    p->family = AF_INET6;
    p->bytes = 16;
  } else {
    if (inet_pton(AF_INET, addr.c_str(), p->data) != 1) return false;
    p->family = AF_INET;
    p->bytes = 4;
  }
  const int max = p->bytes * 8;
  p->bitlen = max;
  if (slash != std::string::npos) {
    char* end = nullptr;
    const long v = strtol(text.c_str() + slash + 1, &end, 10);
    // Refuses an empty suffix, trailing characters and values outside the family's range.
    if (end == text.c_str() + slash + 1 || *end != '\0' || v < 0 || v > max)
      return false;
    p->bitlen = static_cast<int>(v);
  }
  return true;
}

// Appends one attribute to the message and raises nlmsg_len to cover it. maxlen is the size of the
// whole message buffer, header included; an attribute that does not fit leaves the message
// unchanged and gives false.
bool addattr_l(nlmsghdr* n, size_t maxlen, int type, const void* data,
               size_t alen) {
  const size_t len = RTA_LENGTH(alen);
  if (NLMSG_ALIGN(n->nlmsg_len) + RTA_ALIGN(len) > maxlen) return false;
  rtattr* rta = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(n) +
                                          NLMSG_ALIGN(n->nlmsg_len));
  rta->rta_type = static_cast<unsigned short>(type);
  rta->rta_len = static_cast<unsigned short>(len);
  memcpy(RTA_DATA(rta), data, alen);
  n->nlmsg_len = NLMSG_ALIGN(n->nlmsg_len) + RTA_ALIGN(len);
  return true;
}

}  // namespace

// Puts one address on the interface itself, or a run of consecutive addresses on numbered aliases.
// All arguments are checked before the first ioctl, so a bad argument changes nothing.
void f__setIP(const CHARSTRING& interface, const CHARSTRING& ipaddress,
              const CHARSTRING& subnetmask, const CHARSTRING& broadcast,
              const INTEGER& number) {
  const std::string name = check_name("f_setIP", interface);
  check_address("f_setIP", "ipaddress", ipaddress);
  check_address("f_setIP", "subnetmask", subnetmask);
  check_address("f_setIP", "broadcast", broadcast);
  if (!number.is_bound()) TTCN_error("f_setIP(): Unbound argument `number'.");
  const size_t colon = name.find(':');
  // Aliases are counted from the number already in the name: "eth0:3" with number 2 sets eth0:3
  // and eth0:4, while "eth0" with number 2 sets eth0:0 and eth0:1.
  const int base = colon == std::string::npos ? 0 : atoi(name.c_str() + colon + 1);
  in_addr addr = parse_v4(ipaddress);
  const in_addr mask = parse_v4(subnetmask);
  const in_addr bcast = parse_v4(broadcast);
  const long long n = number.get_long_long_val();
  // A single address uses the given name as it stands, without adding an alias number.
  if (n == 1) {
    set_one(name, name.c_str(), addr, mask, bcast, "subnet mask");
    return;
  }
  const std::string stem =
      colon == std::string::npos ? name + ":" : name.substr(0, colon + 1);
  // A number of zero or less sets nothing.
  for (long long j = base; j < base + n; ++j) {
    const std::string alias = stem + std::to_string(j);
    // The name grows with the number: a 13-character interface fits with ":9" (15 characters) but
    // not with ":10". Aliases set before the error stay configured.
    if (static_cast<int>(alias.size()) > kMaxIfName)
      TTCN_error("f_setIP(): Alias name `%s' is too long (expected: at most %d "
                 "characters).", alias.c_str(), kMaxIfName);
    set_one(alias, name.c_str(), addr, mask, bcast, "subnetmask");
    unsigned char* o = reinterpret_cast<unsigned char*>(&addr.s_addr);
    if (o[3] < 254) {
      ++o[3];
    } else {
      o[3] = 1;
      if (++o[2] == 255) {
        o[2] = 0;
        if (++o[1] == 255) {
          o[1] = 0;
          if (++o[0] == 255) TTCN_error("f_setIP(): IP address range limit.");
        }
      }
    }
  }
}

// An alias and a real interface are cleared in different ways: an alias is removed whole, a real
// interface loses its address but is not taken down.
void f__deleteIP(const CHARSTRING& interface) {
  const std::string name = check_name("f_deleteIP", interface);
  Fd s(socket(AF_INET, SOCK_DGRAM, 0));
  if (!s.ok()) TTCN_error("f_deleteIP(): Could not create socket.");
  const char* arg = name.c_str();
  if (name.find(':') != std::string::npos) {
    ifreq r = request(name);
    if (ioctl(s.get(), SIOCGIFFLAGS, &r) < 0) {
      TTCN_warning("f_deleteIP(): Could not get the flags of interface `%s'.", arg);
      return;
    }
    // On Linux, taking an alias down deletes it together with its address. The flags are read
    // first so that only this bit changes.
    r.ifr_flags &= ~IFF_UP;
    if (ioctl(s.get(), SIOCSIFFLAGS, &r) < 0)
      TTCN_warning("f_deleteIP(): Could not set the flags of interface `%s'.", arg);
  } else {
    ifreq r = request(name);
    put_v4(&r.ifr_addr, in_addr{});
    if (ioctl(s.get(), SIOCSIFADDR, &r) < 0)
      TTCN_warning("f_deleteIP(): Could not delete IP address on interface `%s'.",
                   arg);
  }
}

void f__getIP(const CHARSTRING& interface, CHARSTRING& ipaddress,
              CHARSTRING& subnetmask, CHARSTRING& broadcast,
              const VornInterface__IPAddressType& addressType) {
  // Emptied before anything can fail, so a value that could not be read comes back as an empty
  // string and not as the caller's old content.
  ipaddress = "";
  subnetmask = "";
  broadcast = "";
  const std::string name = check_name("f_getIP", interface);
  const char* arg = name.c_str();
  const int type = addressType.as_int();
  if (type == 0) {
    Fd s(socket(AF_INET, SOCK_DGRAM, 0));
    if (!s.ok()) TTCN_error("f_getIP(): Could not create socket.");
    struct Req {
      unsigned long req;
      CHARSTRING* out;
      const char* fmt;
    };
    const Req reqs[] = {
        {SIOCGIFADDR, &ipaddress,
         "f_getIP(): Could not get address of interface '%s', %s.\n"},
        {SIOCGIFNETMASK, &subnetmask,
         "f_getIP(): Could not get subnet mask of interface `%s', %s."},
        {SIOCGIFBRDADDR, &broadcast,
         "f_getIP(): Could not get broadcast address of interface `%s', %s."},
    };
    // Each query stands alone: an interface without a broadcast address still yields its address
    // and mask.
    for (const Req& q : reqs) {
      ifreq r = request(name);
      if (ioctl(s.get(), q.req, &r) < 0) {
        TTCN_warning(q.fmt, arg, strerror(errno));
        continue;
      }
      char buf[INET_ADDRSTRLEN] = {};
      // Reading ifr_addr serves all three queries, because the mask and broadcast fields occupy
      // the same union.
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&r.ifr_addr)->sin_addr,
                buf, sizeof(buf));
      *q.out = buf;
    }
    return;
  }
  if (type != 1) TTCN_error("f_getIP(): Not supported address type.");
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) < 0) {
    TTCN_warning("f_getIP(): Could not get address of interface '%s', %s.\n", arg,
                 strerror(errno));
    return;
  }
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // Interfaces without an address are listed with a null ifa_addr, which must be tested before
    // the family is read.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET6) continue;
    if (name != i->ifa_name) continue;
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr,
              buf, sizeof(buf));
    ipaddress = buf;
    if (i->ifa_netmask != nullptr) {
      inet_ntop(AF_INET6,
                &reinterpret_cast<sockaddr_in6*>(i->ifa_netmask)->sin6_addr, buf,
                sizeof(buf));
      subnetmask = buf;
    }
    // Only the first IPv6 address of the interface is reported, in the order of the list. The
    // broadcast stays empty, as IPv6 has none.
    break;
  }
  freeifaddrs(list);
}

namespace {

// Shared body of the two functions below. The address type only picks the family of the socket
// that carries the ioctls. The flags are read, changed in one bit and written back, so the
// interface keeps its other settings.
void set_up_down(const char* fn, const CHARSTRING& interface,
                 const VornInterface__IPAddressType& addressType, bool up) {
  const std::string name = check_name(fn, interface);
  const int type = addressType.as_int();
  if (type != 0 && type != 1) TTCN_error("%s(): Not supported address type.", fn);
  Fd s(socket(type == 0 ? AF_INET : AF_INET6, SOCK_DGRAM, 0));
  if (!s.ok()) TTCN_error("%s(): Cannot open socket.", fn);
  ifreq r = request(name);
  if (ioctl(s.get(), SIOCGIFFLAGS, &r) < 0) {
    TTCN_warning("%s(): Cannot get flags of interface '%s', %s.", fn,
                 name.c_str(), strerror(errno));
    return;
  }
  if (up)
    r.ifr_flags |= IFF_UP;
  else
    r.ifr_flags &= ~IFF_UP;
  if (ioctl(s.get(), SIOCSIFFLAGS, &r) < 0)
    TTCN_warning("%s(): Cannot set %s interface '%s', %s.", fn,
                 up ? "up" : "down", name.c_str(), strerror(errno));
}

}  // namespace

void f__setInterfaceUp(const CHARSTRING& interface,
                       const VornInterface__IPAddressType& addressType) {
  set_up_down("f_setInterfaceUp", interface, addressType, true);
}

void f__setInterfaceDown(const CHARSTRING& interface,
                         const VornInterface__IPAddressType& addressType) {
  set_up_down("f_setInterfaceDown", interface, addressType, false);
}

CHARSTRING f__getHostName() {
  char buf[255] = {};
  // One octet is held back from gethostname, so the zeroed buffer ends in a terminator even if the
  // name is cut.
  if (gethostname(buf, sizeof(buf) - 1) != 0) return CHARSTRING("");
  return CHARSTRING(buf);
}

// Gives the first address of the wanted family as text. A name that cannot be resolved is not an
// error: it gives an empty string and a debug line.
CHARSTRING f__getIpAddr(const CHARSTRING& hostname,
                        const VornInterface__IPAddressType& addressType) {
  const int type = addressType.as_int();
  if (type != 0 && type != 1)
    TTCN_error("f_getIpAddr(): Not supported address type.");
  addrinfo hints{};
  hints.ai_family = type == 0 ? AF_INET : AF_INET6;
  hints.ai_socktype = SOCK_STREAM;
  // AI_ADDRCONFIG limits the answer to families this host has an address for, so an IPv6 query on
  // a host with IPv4 alone can come back empty.
  hints.ai_flags = AI_PASSIVE | AI_CANONNAME | AI_ADDRCONFIG;
  addrinfo* res = nullptr;
  const int rc = getaddrinfo(hostname, nullptr, &hints, &res);
  if (rc != 0 || res == nullptr) {
    TTCN_Logger::log(TTCN_DEBUG, "f_getIpAddr(): getaddrinfo: %i, %s", rc,
                     gai_strerror(rc));
    return CHARSTRING("");
  }
  char buf[INET6_ADDRSTRLEN] = {};
  if (res->ai_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr,
              buf, sizeof(buf));
  else
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(res->ai_addr)->sin6_addr,
              buf, sizeof(buf));
  freeaddrinfo(res);
  return CHARSTRING(buf);
}

IPAddresses f__getIpAddresses(const CHARSTRING& hostname) {
  IPAddresses out;
  // Makes both lists bound and empty, so the result can be used even when the lookup fails or one
  // family has no address.
  out.ipv4addrs() = NULL_VALUE;
  out.ipv6addrs() = NULL_VALUE;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  addrinfo* res = nullptr;
  const int rc = getaddrinfo(hostname, nullptr, &hints, &res);
  if (rc != 0) {
    TTCN_Logger::log(TTCN_DEBUG, "f_getIpAddresses: getaddrinfo: %s for \"%s\"\n",
                     gai_strerror(rc), static_cast<const char*>(hostname));
    return out;
  }
  for (addrinfo* a = res; a != nullptr; a = a->ai_next) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (a->ai_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr,
                buf, sizeof(buf));
      // Indexing at the current size appends a new element; resolver order is kept within each
      // family.
      out.ipv4addrs()[out.ipv4addrs().size_of()] = buf;
    } else if (a->ai_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr,
                buf, sizeof(buf));
      out.ipv6addrs()[out.ipv6addrs().size_of()] = buf;
    }
  }
  freeaddrinfo(res);
  return out;
}

// Adds the address when add is 1 and deletes it for any other value. It builds one rtnetlink
// request, sends it and waits for the kernel's verdict. Every return after rtnl_open must close
// the connection first.
BOOLEAN f__setIP__ip(const CHARSTRING& interface, const CHARSTRING& ipaddress,
                     const INTEGER& prefix, const INTEGER& add) {
  const long long plen = prefix.get_long_long_val();
  // An IPv6 prefix goes up to 128 bits, an IPv4 one to 32.
  const bool v6 = std::string(static_cast<const char*>(ipaddress)).find(':') !=
                  std::string::npos;
  if (plen < 0 || plen > (v6 ? 128 : 32)) {
    TTCN_warning("Wrong prefix number");
    return FALSE;
  }
  const std::string text =
      std::string(static_cast<const char*>(ipaddress)) + "/" + std::to_string(plen);
  if (!rtnl_open()) {
    TTCN_warning("RTNL: Can not open RTLN link");
    return FALSE;
  }
  // The three parts lie one after the other as the kernel expects them; buf is the room for the
  // attributes that addattr_l appends.
  struct {
    nlmsghdr n;
    ifaddrmsg ifa;
    char buf[256];
  } req;
  memset(&req, 0, sizeof(req));
  req.n.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
  const bool adding = add.get_long_long_val() == 1;
  req.n.nlmsg_type = adding ? RTM_NEWADDR : RTM_DELADDR;
  // CREATE|EXCL only for an addition: on a deletion 0x200 reads as
  // NLM_F_BULK, which kernels since 5.19 refuse for addresses (EOPNOTSUPP).
  req.n.nlmsg_flags =
      adding ? NLM_F_REQUEST | NLM_F_CREATE | NLM_F_EXCL : NLM_F_REQUEST;
  Prefix p;
  if (!get_prefix(text, &p)) {
    TTCN_warning("inet prefix is expected in this context");
    rtnl_close();
    return FALSE;
  }
  req.ifa.ifa_family = static_cast<unsigned char>(p.family);
  req.ifa.ifa_prefixlen = static_cast<unsigned char>(plen);
  // Loopback addresses, 127.x.x.x, are valid only inside the host; others get global scope.
  if (adding)
    req.ifa.ifa_scope =
        (p.family == AF_INET && p.data[0] == 127) ? RT_SCOPE_HOST : RT_SCOPE_UNIVERSE;
  // Both attributes hold the same address, since a different IFA_ADDRESS would name the far end of
  // a point-to-point link. They fit: IPv6 takes the message from 24 to 64 octets, out of 280.
  addattr_l(&req.n, sizeof(req), IFA_LOCAL, p.data, p.bytes);
  addattr_l(&req.n, sizeof(req), IFA_ADDRESS, p.data, p.bytes);
  const std::string name = static_cast<const char*>(interface);
  // A name too long for the kernel counts as an unknown device. Index 0 is never a real interface,
  // so it can stand for not found.
  const unsigned idx = name.size() <= static_cast<size_t>(kMaxIfName)
                           ? if_nametoindex(name.c_str())
                           : 0;
  if (idx == 0) {
    TTCN_warning("RTNL: Cannot find device");
    rtnl_close();
    return FALSE;
  }
  req.ifa.ifa_index = static_cast<int>(idx);
  if (!rtnl_talk(&req.n)) {
    TTCN_warning("RTNL: talk error!");
    rtnl_close();
    return FALSE;
  }
  rtnl_close();
  return TRUE;
}

BOOLEAN f__delIP__ip(const CHARSTRING& interface, const CHARSTRING& ipaddress,
                     const INTEGER& prefix) {
  return f__setIP__ip(interface, ipaddress, prefix, 0);
}

// Finds out by trying: it binds a socket to the address and port and reports how that went.
// Nothing listens, and the probe is closed on return, so the answer holds only for that moment.
VornInterface__PortStatus f__getPortAvailabilityStatus(
    const CHARSTRING& ipAddress, const INTEGER& portNumber,
    const VornInterface__ProtocolType& protocol) {
  int type;
  int proto = 0;
  switch (protocol.as_int()) {
    case 0: type = SOCK_DGRAM; break;
    case 1: type = SOCK_STREAM; break;
    case 2: type = SOCK_STREAM; proto = IPPROTO_SCTP; break;
    default:
      TTCN_warning("The f_getPortAvailabilityStatus was called with unsupported "
                   "protocol. Try to enable the sctp support.");
      return VornInterface__PortStatus::PORT__UNDETERMINED;
  }
  const long long port = portNumber.get_long_long_val();
  // Port 0 has to be refused, as bind would then choose a free port itself and succeed without
  // telling anything about the one asked for.
  if (port <= 0 || port > 65535) {
    TTCN_warning("The f_getPortAvailabilityStatus was called with invalid port "
                 "number. %s", std::to_string(port).c_str());
    return VornInterface__PortStatus::PORT__UNDETERMINED;
  }
  sockaddr_storage ss{};
  socklen_t len;
  sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  sockaddr_in6* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  // The text decides the family: IPv4 is tried first, then IPv6. Both pointers view the same
  // storage, and len records the size of the structure actually filled, which bind needs.
  if (inet_pton(AF_INET, ipAddress, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof(*v4);
  } else if (inet_pton(AF_INET6, ipAddress, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof(*v6);
  } else {
    TTCN_warning("The f_getPortAvailabilityStatus was called with invalid "
                 "address: %s", static_cast<const char*>(ipAddress));
    return VornInterface__PortStatus::PORT__UNDETERMINED;
  }
  // Fails for instance when the kernel has no support for SCTP, which is reported apart from a
  // port in use.
  Fd s(socket(ss.ss_family, type, proto));
  if (!s.ok()) {
    TTCN_warning("f_getPortAvailabilityStatus socket call failed: %d %s", errno,
                 strerror(errno));
    return VornInterface__PortStatus::PORT__NO__SOCKET;
  }
  // A TCP or SCTP server binds with SO_REUSEADDR (the socket port does).  A
  // probe without it, bound for an instant just as such a server binds, makes
  // the server's bind fail; with it the two can be bound together, and a
  // listening socket still makes the probe's bind fail.
  if (type == SOCK_STREAM) {
    int one = 1;
    setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  if (bind(s.get(), reinterpret_cast<sockaddr*>(&ss), len) == 0)
    return VornInterface__PortStatus::PORT__FREE;
  // Only this error says the port is taken. Others, such as an address this host does not have or
  // a port that needs privileges, leave the question open.
  if (errno == EADDRINUSE) return VornInterface__PortStatus::PORT__IN__USE;
  TTCN_warning("The f_getPortAvailabilityStatus called with invalid arguments. "
               "The system returned: %d %s", errno, strerror(errno));
  TTCN_warning("f_getPortAvailabilityStatus parameters: %s %s",
               static_cast<const char*>(ipAddress), std::to_string(port).c_str());
  return VornInterface__PortStatus::PORT__UNDETERMINED;
}

}  // namespace VornInterface__Functions
