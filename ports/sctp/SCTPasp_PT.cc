// SCTP test-port provider over Linux one-to-one SCTP sockets.
//
// client_id is the socket descriptor.  Normal mode: any number of
// associations and listening sockets, connects are non-blocking and answered
// with ASP_SCTP_RESULT when they end, before any notification of the new
// association (the socket is watched for reading only once the connect has
// been answered, so the COMM_UP notification always follows the result).
// Simple modes: one client association (optionally reconnecting by itself) or
// one listening socket set up at map time.
#include "SCTPasp_PT.hh"

#include "SCTPasp_Types.hh"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/sctp.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace SCTPasp__Types;

namespace SCTPasp__PortType {

namespace {

// The kernel's length of struct sctp_event_subscribe; it grew over kernel
// versions and setsockopt refuses a length that is not its own.  Learned once
// per process.
int sctp_sockopt_event_subscribe_size = 0;

// Scans the inclusive range from..to and returns the index of the first byte that is set, or -1
// when none is. An empty range, with from greater than to, also gives -1. Index 0 is a valid hit,
// so callers must compare with -1 and not test for truth.
int byte_nonzero(const unsigned char* bytes, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (bytes[i] != 0) return i;
  return -1;
}

// Asks the kernel by reading the option back on a throwaway socket. Returns 0 once the length is
// known and a negative value on failure; a failure leaves the cached size at 0, so the next call
// tries again.
int determine_sctp_sockopt_event_subscribe_size() {
  if (sctp_sockopt_event_subscribe_size != 0) return 0;
  int sd = socket(AF_INET, SOCK_STREAM, IPPROTO_SCTP);
  if (sd < 0) return sd;
  // The buffer is larger than the switches this port knows, so the length written back through len
  // is the kernel's own and not a limit set by this call.
  unsigned char buf[256] = {};
  socklen_t len = sizeof(buf);
  int rc = getsockopt(sd, IPPROTO_SCTP, SCTP_EVENTS, buf, &len);
  close(sd);
  if (rc < 0) return rc;
  sctp_sockopt_event_subscribe_size = static_cast<int>(len);
  return 0;
}

// Passes the switches with exactly the length the kernel expects. Equal lengths go straight
// through, a shorter kernel struct gets a cut copy, a longer one gets a padded copy. Returns a
// negative value on failure, like setsockopt. events must hold kEventSwitches bytes.
int sctp_setsockopt_events_linux_workaround(int fd,
                                            const unsigned char* events) {
  if (determine_sctp_sockopt_event_subscribe_size() < 0) return -1;
  const int size = sctp_sockopt_event_subscribe_size;
  if (size == kEventSwitches)
    return setsockopt(fd, IPPROTO_SCTP, SCTP_EVENTS, events, kEventSwitches);
  if (size < kEventSwitches) {
    // An older kernel: a switch it does not know cannot be honoured.
    if (byte_nonzero(events, size, kEventSwitches - 1) != -1) return -1;
    return setsockopt(fd, IPPROTO_SCTP, SCTP_EVENTS, events, size);
  }
  // A newer kernel knows more switches than this port. The added bytes are zero, so the extra
  // notifications stay off: if kEventSwitches were 8 and the kernel wanted 11, bytes 8 to 10 would
  // be 0.
  std::vector<unsigned char> longer(size, 0);
  memcpy(longer.data(), events, kEventSwitches);
  return setsockopt(fd, IPPROTO_SCTP, SCTP_EVENTS, longer.data(), size);
}

// Gives the numeric address without the port. buf starts zeroed, so a family other than IPv4 or
// IPv6 yields an empty string.
std::string get_ip(const sockaddr_storage& a) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, buf,
              sizeof(buf));
  else if (a.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
              buf, sizeof(buf));
  return buf;
}

// Returns the port in host byte order, or 0 for a family other than IPv4 or IPv6.
int get_port(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return 0;
}

// The return value says whether v was a valid word, not what it meant; the meaning goes to out. On
// an invalid word out keeps its old value. Case is ignored, so "YES" is accepted.
bool is_yes(const char* v, bool* out) {
  if (strcasecmp(v, "yes") == 0) { *out = true; return true; }
  if (strcasecmp(v, "no") == 0) { *out = false; return true; }
  return false;
}

// Same contract as is_yes, but writes a 1 or 0 byte that can be stored directly in the event
// switch array.
bool is_enabled(const char* v, unsigned char* out) {
  if (strcasecmp(v, "enabled") == 0) { *out = 1; return true; }
  if (strcasecmp(v, "disabled") == 0) { *out = 0; return true; }
  return false;
}

// Keeps the low 16 bits, for fields that are 16 bits wide on the socket API. Larger values wrap
// without an error: 65616 becomes 80, and -1 becomes 65535.
int low16(const INTEGER& i) {
  long long v = i.get_long_long_val();
  return static_cast<int>(v & 0xFFFF);
}

// A received 32-bit identifier as a non-negative TTCN-3 integer.
INTEGER unsigned_integer(uint32_t v) {
  // Goes through long long because an int cannot hold the upper half of the range: 4294967295
  // would come out as -1.
  INTEGER i;
  i.set_long_long_val(static_cast<long long>(v));
  return i;
}

// The identifier to send: the runtime's int2oct refuses a negative value or
// one that does not fit four octets, which is the error the caller gets.
uint32_t ppid_of(const INTEGER& ppid) {
  // Shortcut for positive values the runtime holds as a native integer. Zero, negative and big
  // values take the int2oct path below, where zero gives four zero octets and out-of-range values
  // raise the error.
  if (ppid.is_native() && ppid.get_long_long_val() > 0)
    return static_cast<uint32_t>(ppid.get_long_long_val());
  OCTETSTRING o = int2oct(ppid, 4);
  const unsigned char* p = o;
  // The octets are most significant first, so 80 00 00 01 gives 2147483649. The result is in host
  // byte order; the sender applies htonl to it.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
         (uint32_t(p[2]) << 8) | p[3];
}

// The client and server tables are vectors of entries with an fd and a free
// flag; a freed entry is reused before the table grows (by ten).
template <typename Entry>
size_t take_slot(std::vector<Entry>& table, int fd) {
  // Takes the first free entry. With ten entries in use i reaches 10, the table grows to 20 and
  // entry 10 is taken; an empty table grows to 10 in the same way. This relies on a
  // default-constructed entry being free. Growing can move the entries, so callers keep the
  // returned index and must not hold a reference across this call.
  size_t i = 0;
  while (i < table.size() && !table[i].free) ++i;
  if (i == table.size()) table.resize(table.size() + 10);
  table[i].fd = fd;
  table[i].free = false;
  return i;
}

// Skips free entries, so a descriptor number left in one can never match. Returns -1 when fd is
// not in the table, which callers also use as a test of whether a descriptor belongs to this port.
template <typename Entry>
int find_slot(const std::vector<Entry>& table, int fd) {
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i].free && table[i].fd == fd) return static_cast<int>(i);
  return -1;
}

}  // namespace

SCTPasp__PT_PROVIDER::SCTPasp__PT_PROVIDER(const char* par_port_name)
    : PORT(par_port_name) {}

// The server table is filled only by ASP_SCTP_Listen in normal mode, so it is cleared only in that
// mode.
SCTPasp__PT_PROVIDER::~SCTPasp__PT_PROVIDER() {
  map_delete_all();
  if (!simple_mode_) map_delete_all_server();
}

// Takes a printf-style format and does nothing unless the debug parameter is on. The begin and end
// calls join the port prefix and the message into one log event.
void SCTPasp__PT_PROVIDER::log(const char* fmt, ...) const {
  if (!debug_) return;
  TTCN_Logger::begin_event(TTCN_DEBUG);
  TTCN_Logger::log_event("SCTPasp Test Port (%s): ", get_name());
  va_list args;
  va_start(args, fmt);
  TTCN_Logger::log_event_va_list(fmt, args);
  va_end(args);
  TTCN_Logger::end_event();
}

// Logs the details as an event of their own, then raises a dynamic test case error through
// TTCN_error, which does not return. Callers depend on that: code after a failed check runs on the
// assumption that the check passed.
void SCTPasp__PT_PROVIDER::error(const char* fmt, ...) const {
  TTCN_Logger::begin_event(TTCN_ERROR);
  TTCN_Logger::log_event("SCTPasp Test Port (%s): ", get_name());
  va_list args;
  va_start(args, fmt);
  TTCN_Logger::log_event_va_list(fmt, args);
  va_end(args);
  TTCN_Logger::end_event();
  TTCN_error("Fatal error in SCTPasp Test Port %s (see above).", get_name());
}

// Matches the name against the single parameters first, then the INIT fields, then the event
// switches. A malformed value for a known name ends in error(), while an unknown name only gives a
// warning.
void SCTPasp__PT_PROVIDER::set_parameter(const char* name, const char* value) {
  // These three formats take the value first and the parameter name second; calls to error() must
  // keep that order.
  static const char* const kY =
      "set_parameter(): Invalid parameter value: %s for parameter %s. Only "
      "yes and no can be used!";
  static const char* const kN =
      "set_parameter(): Invalid parameter value: %s for parameter %s. It "
      "should be positive integer!";
  static const char* const kE =
      "set_parameter(): Invalid parameter value: %s for parameter %s. It "
      "should be enabled or disabled!";
  // Ties a parameter name to its byte in events_. Index 0, the data I/O switch, has no parameter
  // and is changed only by ASP_SCTP_SetSocketOptions.
  struct Switch {
    const char* name;
    int index;
  };
  // The indexes follow the field order of the kernel's struct sctp_event_subscribe, because
  // events_ is handed to setsockopt as raw bytes. Changing a number here would switch a different
  // notification.
  static const Switch kSwitches[] = {
      {"sctp_association_event", 1},      {"sctp_address_event", 2},
      {"sctp_send_failure_event", 3},     {"sctp_peer_error_event", 4},
      {"sctp_shutdown_event", 5},         {"sctp_partial_delivery_event", 6},
      {"sctp_adaption_layer_event", 7},
  };
  // The position in this list is the index into initmsg_, and create_socket assigns the fields by
  // the same index. Both orders must change together.
  static const char* const kInit[] = {"sinit_num_ostreams",
                                      "sinit_max_instreams",
                                      "sinit_max_attempts",
                                      "sinit_max_init_timeo"};

  if (strcmp(name, "simple_mode") == 0) {
    if (!is_yes(value, &simple_mode_)) error(kY, value, name);
  } else if (strcmp(name, "reconnect") == 0) {
    if (!is_yes(value, &reconnect_)) error(kY, value, name);
  } else if (strcmp(name, "reconnect_max_attempts") == 0) {
    int n;
    // Zero is accepted: user_map adds one to this number, so the first connect at map time still
    // takes place.
    if (sscanf(value, "%d", &n) != 1 || n < 0) error(kN, value, name);
    reconnect_max_attempts_ = n;
  } else if (strcmp(name, "server_mode") == 0) {
    if (!is_yes(value, &server_mode_)) error(kY, value, name);
  } else if (strcmp(name, "debug") == 0) {
    if (!is_yes(value, &debug_)) error(kY, value, name);
  } else if (strcmp(name, "send_timeout") == 0) {
    char* end = nullptr;
    double t = strtod(value, &end);
    // The whole text must be a number greater than zero. "2.5" is accepted as two and a half
    // seconds; "2s" is refused because end stops at the "s", and an empty value is refused by the
    // first test.
    if (*value == '\0' || *end != '\0' || t <= 0) error(kN, value, name);
    send_timeout_ = t;
  } else if (strcmp(name, "server_backlog") == 0) {
    int n;
    if (sscanf(value, "%d", &n) != 1 || n < 0) error(kN, value, name);
    server_backlog_ = n;
  } else if (strcmp(name, "local_IP_address") == 0) {
    local_ip_ = value;
  } else if (strcmp(name, "local_port") == 0) {
    unsigned short p;
    if (sscanf(value, "%hu", &p) != 1) error(kN, value, name);
    local_port_ = p;
    // Records that a port was configured, which the value alone cannot show. Server mode refuses
    // to start without it, and the simple client binds its socket to a local address only when it
    // is set.
    local_port_given_ = true;
  } else if (strcmp(name, "peer_IP_address") == 0) {
    peer_ip_ = value;
    // Lets a later connect request omit the peer host; resolve_peer raises an error if neither
    // source supplies one.
    peer_ip_given_ = true;
  } else if (strcmp(name, "peer_port") == 0) {
    unsigned short p;
    if (sscanf(value, "%hu", &p) != 1) error(kN, value, name);
    peer_port_ = p;
    peer_port_given_ = true;
  } else {
    bool done = false;
    for (int i = 0; i < 4 && !done; ++i) {
      if (strcmp(name, kInit[i]) == 0) {
        long n;
        if (sscanf(value, "%ld", &n) != 1 || n < 0) error(kN, value, name);
        // Only the low 16 bits are kept, the width of the sctp_initmsg fields, so 65537 is stored
        // as 1.
        initmsg_[i] = static_cast<uint16_t>(n & 0xFFFF);
        done = true;
      }
    }
    for (const Switch& s : kSwitches) {
      if (!done && strcmp(name, s.name) == 0) {
        if (!is_enabled(value, &events_[s.index])) error(kE, value, name);
        done = true;
      }
    }
    if (!done)
      TTCN_warning("%s: unknown & unhandled parameter: %s", get_name(), name);
  }
  // Drops whatever the number parsing above may have left in errno.
  errno = 0;
}

// ---------------------------------------------------------------- tables

int SCTPasp__PT_PROVIDER::map_put_item(int fd) {
  return static_cast<int>(take_slot(clients_, fd));
}

int SCTPasp__PT_PROVIDER::map_get_item(int fd) const {
  return find_slot(clients_, fd);
}

// Ignores -1 and descriptors that are not in the table, so callers can use it without checking
// first. ASP_SCTP_Close in normal mode relies on this when it tries both tables with the same id.
void SCTPasp__PT_PROVIDER::map_delete_item_fd(int fd) {
  if (fd == -1) return;
  int i = map_get_item(fd);
  if (i != -1) map_delete_item(i);
}

// Closes the socket, removes its event registration and frees the slot. The slot itself stays in
// the vector, so the indexes of other entries do not shift.
void SCTPasp__PT_PROVIDER::map_delete_item(int index) {
  if (index < 0 || index >= static_cast<int>(clients_.size()))
    error("map_delete_item: index out of range (0-%d): %d",
          static_cast<int>(clients_.size()) - 1, index);
  ClientEntry& e = clients_[index];
  // map_delete_all also visits free slots; their descriptor is -1 and must not be closed.
  if (e.fd != -1) {
    close(e.fd);
    Handler_Remove_Fd(e.fd, EVENT_ALL);
  }
  // Resetting the whole entry also drops the receive buffer and the partial and connecting flags.
  // Without this, the next association to reuse the slot would start in the middle of an old
  // message or connect.
  e = ClientEntry();
}

// Deleting only resets entries and never shrinks the vector, so the index loop stays valid.
void SCTPasp__PT_PROVIDER::map_delete_all() {
  for (size_t i = 0; i < clients_.size(); ++i)
    map_delete_item(static_cast<int>(i));
}

// Also stores the local address and port, because accept_on reports them in ASP_SCTP_Connected for
// associations that arrive on this socket.
int SCTPasp__PT_PROVIDER::map_put_item_server(int fd, const char* host,
                                              uint16_t port) {
  size_t i = take_slot(servers_, fd);
  servers_[i].local_host = host;
  servers_[i].local_port = port;
  return static_cast<int>(i);
}

int SCTPasp__PT_PROVIDER::map_get_item_server(int fd) const {
  return find_slot(servers_, fd);
}

// Server-table counterpart of map_delete_item_fd, with the same tolerance of -1 and unknown
// descriptors.
void SCTPasp__PT_PROVIDER::map_delete_item_fd_server(int fd) {
  if (fd == -1) return;
  int i = map_get_item_server(fd);
  if (i != -1) map_delete_item_server(i);
}

// Works like map_delete_item, on the listening sockets. Associations already accepted from the
// socket have their own entries in clients_ and stay open.
void SCTPasp__PT_PROVIDER::map_delete_item_server(int index) {
  if (index < 0 || index >= static_cast<int>(servers_.size()))
    error("map_delete_item: index out of range (0-%d): %d",
          static_cast<int>(servers_.size()) - 1, index);
  ServerEntry& e = servers_[index];
  if (e.fd != -1) {
    close(e.fd);
    Handler_Remove_Fd(e.fd, EVENT_ALL);
  }
  e = ServerEntry();
}

void SCTPasp__PT_PROVIDER::map_delete_all_server() {
  for (size_t i = 0; i < servers_.size(); ++i)
    map_delete_item_server(static_cast<int>(i));
}

// ---------------------------------------------------------------- sockets

int SCTPasp__PT_PROVIDER::fill_addr_struct(const char* host, int port,
                                           sockaddr_storage* addr,
                                           socklen_t* len) {
  // Tries the host as an IPv4 literal, then as an IPv6 literal, and only then as a name to
  // resolve. Fills addr and len and returns the address family; a name that cannot be resolved
  // ends in error().
  memset(addr, 0, sizeof(*addr));
  port &= 0xFFFF;
  // Both pointers view the same storage. The branch that succeeds decides which layout is valid,
  // and the returned family tells the caller.
  sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(addr);
  sockaddr_in6* v6 = reinterpret_cast<sockaddr_in6*>(addr);
  if (inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    *len = sizeof(sockaddr_in);
    return AF_INET;
  }
  if (inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    *len = sizeof(sockaddr_in6);
    return AF_INET6;
  }
  addrinfo hints{};
  // Either family may come back, and only the first result is used. No service name is passed, so
  // the port is filled in by hand below. The lookup is synchronous and holds up the component
  // until it ends.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_ADDRCONFIG;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || res == nullptr)
    error("Can't resolve host name: %s", host);
  // Stays -1 if the first result is neither IPv4 nor IPv6. Callers need no check of their own,
  // since socket() in create_socket refuses that family and raises the error.
  int family = -1;
  if (res->ai_family == AF_INET) {
    v4->sin_family = AF_INET;
    v4->sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    v4->sin_port = htons(port);
    *len = sizeof(sockaddr_in);
    family = AF_INET;
  } else if (res->ai_family == AF_INET6) {
    // Copies the whole structure and not just the address, which keeps the scope id that
    // link-local IPv6 addresses need. The port is then overwritten.
    memcpy(v6, res->ai_addr, sizeof(sockaddr_in6));
    v6->sin6_port = htons(port);
    *len = sizeof(sockaddr_in6);
    family = AF_INET6;
  }
  freeaddrinfo(res);
  return family;
}

// Applies the current switches to one socket. False means the kernel refused them, or that a
// switch is on which an older kernel does not know.
bool SCTPasp__PT_PROVIDER::set_events(int fd) {
  return sctp_setsockopt_events_linux_workaround(fd, events_) >= 0;
}

// Makes a blocking one-to-one socket and applies the stored INIT values and event switches. This
// must happen before connect or listen: the INIT values are used while the association is set up,
// and a later subscription could miss its first notification. A failed socket() ends in error(),
// while a refused option is only a warning and the socket is still returned.
int SCTPasp__PT_PROVIDER::create_socket(int family) {
  log("Creating SCTP socket.");
  // Blocks the component for 0.2 seconds for each socket created, including each attempt of
  // forced_reconnect.
  usleep(200000);
  int fd = socket(family, SOCK_STREAM, IPPROTO_SCTP);
  if (fd < 0)
    error("Socket error: cannot create socket! %d %s %d %d", errno,
          strerror(errno), family, SOCK_STREAM);
  log("Setting SCTP socket options (initmsg).");
  // A field left at 0 keeps the kernel's default for that value.
  sctp_initmsg init{};
  init.sinit_num_ostreams = initmsg_[0];
  init.sinit_max_instreams = initmsg_[1];
  init.sinit_max_attempts = initmsg_[2];
  init.sinit_max_init_timeo = initmsg_[3];
  if (setsockopt(fd, IPPROTO_SCTP, SCTP_INITMSG, &init, sizeof(init)) < 0) {
    TTCN_warning("Setsockopt error!");
    errno = 0;
  }
  log("Setting SCTP socket options (events).");
  if (!set_events(fd)) {
    TTCN_warning("Setsockopt error!");
    errno = 0;
  }
  return fd;
}

void SCTPasp__PT_PROVIDER::setNonBlocking(int fd) {
  // The present flags are read first so that O_NONBLOCK is added to them and does not replace
  // them.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
    error("SCTPasp__PT::setNonBlocking(): Fcntl() error!");
}

// Builds an ASP_SCTP_RESULT and hands it to the component. kOmitId leaves the client id out, for
// requests that ended without a usable socket; a null message leaves the error text out, as the
// success paths do.
void SCTPasp__PT_PROVIDER::deliver_result(int client_id, bool failed,
                                          const char* message) {
  ASP__SCTP__RESULT r;
  if (client_id == kOmitId)
    r.client__id() = OMIT_VALUE;
  else
    r.client__id() = client_id;
  r.error__status() = failed;
  if (message == nullptr)
    r.error__message() = OMIT_VALUE;
  else
    r.error__message() = message;
  incoming_message(r);
}

// ---------------------------------------------------------------- mapping

void SCTPasp__PT_PROVIDER::user_map(const char* system_port) {
  // Normal mode opens nothing here and waits for requests. Simple server mode opens its listening
  // socket, reconnect mode connects before the mapping completes, and simple client mode waits for
  // ASP_SCTP_Connect.
  log("Calling user_map(%s).", system_port);
  if (!simple_mode_) {
    log("Running in NORMAL MODE.");
  } else if (server_mode_) {
    if (reconnect_)
      error("user_map(): server mode and reconnect mode are mutually "
            "exclusive!");
    if (!local_port_given_)
      error("user_map(): in server mode local_port must be defined!");
    log("Running in SERVER_MODE.");
    sockaddr_storage addr;
    socklen_t len;
    int family = fill_addr_struct(local_ip_.c_str(), local_port_, &addr, &len);
    fd_ = create_socket(family);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) < 0)
      error("bind failed: %d, %s", errno, strerror(errno));
    if (listen(fd_, server_backlog_) < 0) error("Listen error!");
    // A readable listening socket whose peer gave up before the accept
    // must not block the component.
    setNonBlocking(fd_);
    log("Listening @ (%s):(%d)", local_ip_.c_str(), local_port_);
    // This socket is kept in fd_ alone and is in neither table. Handle_Fd_Event_Readable therefore
    // recognises it by comparing with fd_, and user_unmap closes it separately.
    Handler_Add_Fd_Read(fd_);
  } else if (reconnect_) {
    log("Running in RECONNECT MODE.");
    // One first attempt plus the configured number of retries: a setting of 3 gives up to 4
    // connects. After a lost association the setting is used without the added one.
    forced_reconnect(reconnect_max_attempts_ + 1);
  } else {
    log("Running in CLIENT MODE.");
  }
  log("Leaving user_map().");
}

void SCTPasp__PT_PROVIDER::user_unmap(const char* system_port) {
  log("Calling user_unmap(%s).", system_port);
  if (simple_mode_) {
    map_delete_all();
    // In simple client mode fd_ is also an entry of clients_ and was closed by map_delete_all just
    // above. Only the listening socket of server mode is left to close here.
    if (server_mode_ && fd_ != -1) {
      close(fd_);
      Handler_Remove_Fd(fd_, EVENT_ALL);
    }
  } else {
    map_delete_all();
    map_delete_all_server();
  }
  log("Leaving user_unmap().");
}

// Sockets live from map to unmap, not from start to stop, so starting and stopping the port leaves
// them as they are.
void SCTPasp__PT_PROVIDER::user_start() {
  log("Calling user_start().");
  log("Leaving user_start().");
}

void SCTPasp__PT_PROVIDER::user_stop() {
  log("Calling user_stop().");
  log("Leaving user_stop().");
}

// ---------------------------------------------------------------- requests

void SCTPasp__PT_PROVIDER::resolve_peer(const ASP__SCTP__Connect* c,
                                        const ASP__SCTP__ConnectFrom* cf,
                                        sockaddr_storage* addr,
                                        socklen_t* len, int* family) {
  // The two request types share this code: exactly one of c and cf is non-null, and cf is
  // dereferenced whenever c is null.
  const OPTIONAL<CHARSTRING>& host =
      c != nullptr ? c->peer__hostname() : cf->peer__hostname();
  const OPTIONAL<INTEGER>& port =
      c != nullptr ? c->peer__portnumber() : cf->peer__portnumber();
  if (!peer_ip_given_ && !host.ispresent())
    error("Peer IP address should be defined!");
  if (!peer_port_given_ && !port.ispresent())
    error("Peer port should be defined!");
  // A host or port given in the request replaces the stored one, and the log messages and
  // forced_reconnect then use it. The given flags are not changed, so a later request may omit a
  // field only if the port parameter was set.
  if (host.ispresent()) peer_ip_ = static_cast<const char*>(host());
  if (port.ispresent()) peer_port_ = static_cast<uint16_t>(low16(port()));
  *family = fill_addr_struct(peer_ip_.c_str(), peer_port_, addr, len);
}

// Handles the return of connect() in three ways: established, still in progress, or failed. The
// caller passes errno in err because calls made in between could overwrite it.
void SCTPasp__PT_PROVIDER::connect_outcome(int fd,
                                           const sockaddr_storage& peer,
                                           socklen_t len, int rc, int err) {
  if (rc == 0) {
    // The result goes out before the socket is watched for reading, which keeps it ahead of the
    // notifications of the new association.
    deliver_result(fd, false, nullptr);
    map_put_item(fd);
    // In the simple modes connect() ran on a blocking socket. From here on reads and sends must
    // not block, so the mode is switched now; in normal mode it was set before the connect.
    if (simple_mode_) setNonBlocking(fd);
    Handler_Add_Fd_Read(fd);
    log("Connection successfully established to (%s):(%d)", peer_ip_.c_str(),
        peer_port_);
    return;
  }
  // Nothing is reported yet. The peer address is stored because Handle_Fd_Event_Writable calls
  // connect() again with it, and only the writable event is watched until the outcome is known.
  if (err == EINPROGRESS && !simple_mode_) {
    int i = map_put_item(fd);
    clients_[i].connecting = true;
    clients_[i].peer = peer;
    clients_[i].peer_len = len;
    Handler_Add_Fd_Write(fd);
    log("Connection in progress to (%s):(%d)", peer_ip_.c_str(), peer_port_);
    return;
  }
  // The socket has not been put in the table at this point, so it is closed directly. Resetting
  // fd_ allows a new ASP_SCTP_Connect in simple client mode.
  close(fd);
  fd_ = -1;
  TTCN_warning("Connect error!");
  deliver_result(kOmitId, true, strerror(err));
  errno = 0;
}

void SCTPasp__PT_PROVIDER::outgoing_send(const ASP__SCTP__Connect& send_par) {
  log("Calling outgoing_send (ASP_SCTP_CONNECT).");
  if (simple_mode_) {
    if (server_mode_) error("ASP_SCTP_CONNECT is not allowed in server mode!");
    // In simple client mode fd_ doubles as the state: -1 means no association. The failure, close
    // and loss paths set it back to -1, and without that this check would refuse the next connect.
    if (fd_ != -1) error("ASP_SCTP_CONNECT called during active connection.");
  }
  sockaddr_storage peer;
  socklen_t peer_len;
  int family;
  resolve_peer(&send_par, nullptr, &peer, &peer_len, &family);
  // In normal mode fd_ just names the socket created last, which is the one the INIT and linger
  // options of ASP_SCTP_SetSocketOptions act on.
  fd_ = create_socket(family);
  // The local address comes from the port parameters here and is used only in simple mode. In
  // normal mode the kernel picks it, unless the caller sends ASP_SCTP_ConnectFrom.
  if (simple_mode_ && local_port_given_) {
    sockaddr_storage local;
    socklen_t local_len;
    int lfamily =
        fill_addr_struct(local_ip_.c_str(), local_port_, &local, &local_len);
    if (lfamily != family)
      error("The local and peer IP addreses are different type: %s %i %s %i",
            peer_ip_.c_str(), family, local_ip_.c_str(), lfamily);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), local_len) < 0)
      error("bind failed %d %s", errno, strerror(errno));
  }
  log("Connecting to (%s):(%d)", peer_ip_.c_str(), peer_port_);
  // In simple mode the socket stays blocking, so connect() returns with the final outcome and the
  // result is delivered within this call. In normal mode the answer may come later, from
  // Handle_Fd_Event_Writable.
  if (!simple_mode_) setNonBlocking(fd_);
  int rc = connect(fd_, reinterpret_cast<sockaddr*>(&peer), peer_len);
  // errno has a meaning only after a failed call, so 0 is passed on success.
  connect_outcome(fd_, peer, peer_len, rc, rc == 0 ? 0 : errno);
  log("Leaving outgoing_send (ASP_SCTP_CONNECT).");
}

void SCTPasp__PT_PROVIDER::outgoing_send(
    const ASP__SCTP__ConnectFrom& send_par) {
  log("Calling outgoing_send (ASP_SCTP_CONNECTFROM).");
  if (simple_mode_) {
    // Answered, so that a caller waiting for the result does not run into
    // its timer: the simple modes have their one association from the
    // port's parameters.
    TTCN_warning("ASP_SCTP_ConnectFrom is ignored in simple mode.");
    deliver_result(kOmitId, true,
                   "ASP_SCTP_ConnectFrom is not allowed in simple mode");
    log("Leaving outgoing_send (ASP_SCTP_CONNECTFROM).");
    return;
  }
  sockaddr_storage peer;
  socklen_t peer_len;
  int family;
  resolve_peer(nullptr, &send_par, &peer, &peer_len, &family);
  // Points into the request or into local_ip_, both of which outlive its use in this call.
  const char* lhost = send_par.local__hostname().ispresent()
                          ? static_cast<const char*>(send_par.local__hostname()())
                          : local_ip_.c_str();
  sockaddr_storage local;
  socklen_t local_len;
  // A local port of 0 leaves the choice of port to the kernel when the socket is bound.
  int lfamily = fill_addr_struct(lhost, low16(send_par.local__portnumber()),
                                 &local, &local_len);
  if (lfamily != family)
    error("The local and peer IP addreses are different type: %s %i %s %i",
          peer_ip_.c_str(), family, lhost, lfamily);
  fd_ = create_socket(family);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&local), local_len) < 0)
    error("bind failed %d %s", errno, strerror(errno));
  log("Connecting to (%s):(%d)", peer_ip_.c_str(), peer_port_);
  setNonBlocking(fd_);
  int rc = connect(fd_, reinterpret_cast<sockaddr*>(&peer), peer_len);
  connect_outcome(fd_, peer, peer_len, rc, rc == 0 ? 0 : errno);
  log("Leaving outgoing_send (ASP_SCTP_CONNECTFROM).");
}

// Normal mode only. Success is not answered with an ASP_SCTP_RESULT, and a failed bind or listen
// ends in error(). Incoming associations are announced later by accept_on.
void SCTPasp__PT_PROVIDER::outgoing_send(const ASP__SCTP__Listen& send_par) {
  log("Calling outgoing_send (ASP_SCTP_LISTEN).");
  if (simple_mode_) {
    TTCN_warning("ASP_SCTP_Listen is ignored in simple mode.");
    deliver_result(kOmitId, true,
                   "ASP_SCTP_Listen is not allowed in simple mode");
    log("Leaving outgoing_send (ASP_SCTP_LISTEN).");
    return;
  }
  const char* host = send_par.local__hostname().ispresent()
                         ? static_cast<const char*>(send_par.local__hostname()())
                         : local_ip_.c_str();
  const uint16_t port = static_cast<uint16_t>(low16(send_par.local__portnumber()));
  sockaddr_storage addr;
  socklen_t len;
  int family = fill_addr_struct(host, port, &addr, &len);
  fd_ = create_socket(family);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) < 0)
    error("bind failed %d %s", errno, strerror(errno));
  if (listen(fd_, server_backlog_) < 0) error("Listen error!");
  setNonBlocking(fd_);
  // The entry must be present before events arrive, because Handle_Fd_Event_Readable finds a
  // listening socket by looking it up in servers_.
  map_put_item_server(fd_, host, port);
  log("Listening @ (%s):(%d)", host, port);
  Handler_Add_Fd_Read(fd_);
  log("Leaving outgoing_send (ASP_SCTP_LISTEN).");
}

void SCTPasp__PT_PROVIDER::outgoing_send(
    const ASP__SCTP__SetSocketOptions& send_par) {
  log("Calling outgoing_send (ASP_SCTP_SETSOCKETOPTIONS).");
  switch (send_par.get_selection()) {
    case ASP__SCTP__SetSocketOptions::ALT_Sctp__init: {
      const SCTP__INIT& i = send_par.Sctp__init();
      // The values are stored as well as applied, so sockets made later by create_socket get them
      // too. They stay stored even if the setsockopt on the current socket fails.
      initmsg_[0] = static_cast<uint16_t>(low16(i.sinit__num__ostreams()));
      initmsg_[1] = static_cast<uint16_t>(low16(i.sinit__max__instreams()));
      initmsg_[2] = static_cast<uint16_t>(low16(i.sinit__max__attempts()));
      initmsg_[3] = static_cast<uint16_t>(low16(i.sinit__max__init__timeo()));
      log("Setting SCTP socket options (initmsg).");
      sctp_initmsg init{};
      init.sinit_num_ostreams = initmsg_[0];
      init.sinit_max_instreams = initmsg_[1];
      init.sinit_max_attempts = initmsg_[2];
      init.sinit_max_init_timeo = initmsg_[3];
      if (setsockopt(fd_, IPPROTO_SCTP, SCTP_INITMSG, &init, sizeof(init)) <
          0) {
        TTCN_warning("Setsockopt error!");
        deliver_result(fd_, true, strerror(errno));
        errno = 0;
      } else {
        deliver_result(fd_, false, nullptr);
      }
      break;
    }
    case ASP__SCTP__SetSocketOptions::ALT_Sctp__events: {
      const SCTP__EVENTS& e = send_par.Sctp__events();
      // Only the stored switches change here. Sockets created from now on subscribe with them
      // through create_socket, while handle_event consults them at once to decide which
      // notifications it passes on. The indexes match those in set_parameter.
      events_[0] = static_cast<bool>(e.sctp__data__io__event());
      events_[1] = static_cast<bool>(e.sctp__association__event());
      events_[2] = static_cast<bool>(e.sctp__address__event());
      events_[3] = static_cast<bool>(e.sctp__send__failure__event());
      events_[4] = static_cast<bool>(e.sctp__peer__error__event());
      events_[5] = static_cast<bool>(e.sctp__shutdown__event());
      events_[6] = static_cast<bool>(e.sctp__partial__delivery__event());
      events_[7] = static_cast<bool>(e.sctp__adaption__layer__event());
      break;
    }
    case ASP__SCTP__SetSocketOptions::ALT_So__linger: {
      // Applies to fd_ and is not stored, so sockets created later do not inherit it.
      const SO__LINGER& l = send_par.So__linger();
      log("Setting SCTP socket options (so_linger).");
      linger so{};
      so.l_onoff = static_cast<int>(l.l__onoff());
      so.l_linger = static_cast<int>(l.l__linger());
      if (setsockopt(fd_, SOL_SOCKET, SO_LINGER, &so, sizeof(so)) < 0) {
        TTCN_warning("Setsockopt error!");
        deliver_result(fd_, true, strerror(errno));
        errno = 0;
      } else {
        deliver_result(fd_, false, nullptr);
      }
      break;
    }
    case ASP__SCTP__SetSocketOptions::ALT_Sctp__rtoinfo: {
      const SCTP__RTOINFO& r = send_par.Sctp__rtoinfo();
      log("Setting SCTP socket options (sctp_rtoinfo).");
      const int id = static_cast<int>(r.client__id());
      // Only a socket of this port: any other descriptor of the process
      // (the runtime's own, another port's) is not the caller's to change.
      if (map_get_item(id) == -1 && map_get_item_server(id) == -1) {
        TTCN_warning("Setsockopt error!");
        deliver_result(id, true, strerror(EBADF));
        break;
      }
      sctp_rtoinfo rto{};
      // The association id has no use on a one-to-one socket, where the descriptor already names
      // the association.
      rto.srto_assoc_id = 0;
      // Read as long long so that values above 2147483647 still fit the unsigned 32-bit field. The
      // times are in milliseconds, and 0 leaves the current value unchanged.
      rto.srto_initial = static_cast<uint32_t>(r.srto__initial().get_long_long_val());
      rto.srto_max = static_cast<uint32_t>(r.srto__max().get_long_long_val());
      rto.srto_min = static_cast<uint32_t>(r.srto__min().get_long_long_val());
      if (setsockopt(id, IPPROTO_SCTP, SCTP_RTOINFO, &rto, sizeof(rto)) < 0) {
        TTCN_warning("Setsockopt error!");
        deliver_result(id, true, strerror(errno));
        errno = 0;
      } else {
        deliver_result(id, false, nullptr);
      }
      break;
    }
    default:
      error("Setsocketoptions error: UNBOUND value!");
  }
  log("Leaving outgoing_send (ASP_SCTP_SETSOCKETOPTIONS).");
}

// Closes one socket or a group, depending on the mode and on whether a client id is given. No
// result is sent, and an id that is not in the tables is ignored without an error.
void SCTPasp__PT_PROVIDER::outgoing_send(const ASP__SCTP__Close& send_par) {
  log("Calling outgoing_send (ASP_SCTP_CLOSE).");
  const bool given = send_par.client__id().ispresent();
  if (simple_mode_ && !server_mode_) {
    if (given)
      error("In client mode the client_id field of ASP_SCTP_Close should be "
            "set to OMIT!");
    log("CLIENT MODE: closing socket (fd = %d).", fd_);
    map_delete_item_fd(fd_);
    fd_ = -1;
  } else if (simple_mode_) {
    if (given) {
      const int id = static_cast<int>(send_par.client__id()());
      log("SERVER MODE: closing client socket (fd = %d).", id);
      map_delete_item_fd(id);
    } else {
      log("SERVER MODE: closing all client sockets.");
      // Ends the accepted associations only. The listening socket is not in clients_, so new peers
      // can still connect.
      map_delete_all();
    }
  } else if (given) {
    const int id = static_cast<int>(send_par.client__id()());
    log("NORMAL MODE: closing client/server socket (fd = %d).", id);
    // One id can name either kind of socket. The call for the table that does not hold it does
    // nothing.
    map_delete_item_fd(id);
    map_delete_item_fd_server(id);
  } else {
    log("NORMAL MODE: closing all sockets.");
    map_delete_all();
    map_delete_all_server();
  }
  log("Leaving outgoing_send (ASP_SCTP_CLOSE).");
}

// Sends one message with its stream and protocol identifier as ancillary data. A missing or
// unknown client id ends in error(), while a failed send is reported to the component as
// ASP_SCTP_SENDMSG_ERROR.
void SCTPasp__PT_PROVIDER::outgoing_send(const ASP__SCTP& send_par) {
  log("Calling outgoing_send (ASP_SCTP).");
  int fd;
  const bool given = send_par.client__id().ispresent();
  if (!simple_mode_) {
    if (!given)
      error("In NORMAL mode the client_id field of ASP_SCTP should be set to "
            "a valid value and not to omit!");
    fd = static_cast<int>(send_par.client__id()());
    if (map_get_item(fd) == -1 && map_get_item_server(fd) == -1)
      error("Bad client id! %d", fd);
  } else {
    if (server_mode_) {
      if (!given)
        error("In server mode the client_id field of ASP_SCTP should be set "
              "to a valid value and not to omit!");
      fd = static_cast<int>(send_par.client__id()());
    } else {
      if (given)
        error("In client mode the client_id field of ASP_SCTP should be set "
              "to OMIT!");
      fd = fd_;
    }
    // Also catches a send without an association in simple client mode: fd_ is then -1, which
    // matches no used entry.
    if (map_get_item(fd) == -1) error("Bad client id! %d", fd);
  }

  const OCTETSTRING& data = send_par.data();
  iovec iov;
  // iovec has no const variant, so the cast is needed; sendmsg only reads from the buffer.
  iov.iov_base = const_cast<unsigned char*>(static_cast<const unsigned char*>(data));
  iov.iov_len = data.lengthof();
  // CMSG_SPACE includes the trailing padding and sizes the buffer, while CMSG_LEN further down
  // leaves that padding out. The alignment is needed because the buffer is accessed as a cmsghdr.
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(sctp_sndrcvinfo))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof(control);
  cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
  cmsg->cmsg_level = IPPROTO_SCTP;
  cmsg->cmsg_type = SCTP_SNDRCV;
  cmsg->cmsg_len = CMSG_LEN(sizeof(sctp_sndrcvinfo));
  sctp_sndrcvinfo* info = reinterpret_cast<sctp_sndrcvinfo*>(CMSG_DATA(cmsg));
  info->sinfo_stream = static_cast<uint16_t>(low16(send_par.sinfo__stream()));
  // The kernel carries this field without converting it, so it is put in network byte order here.
  // The receive path undoes this with ntohl.
  info->sinfo_ppid = htonl(ppid_of(send_par.sinfo__ppid()));

  log("Sending SCTP message to file descriptor %d.", fd);
  // MSG_NOSIGNAL: a peer that has gone must give an error here, not a
  // SIGPIPE that kills the whole component.  A full send buffer on a
  // non-blocking socket is waited out, since the message would otherwise be
  // lost, but only for send_timeout: a component blocked here past the
  // executor's kill timer would be killed at the end of its test case, and the
  // verdict become error.
  ssize_t rc;
  // Seconds to milliseconds: 2.5 gives 2500. A timeout below one millisecond becomes 0, and a full
  // buffer is then reported without waiting.
  const int budget_ms = static_cast<int>(send_timeout_ * 1000);
  int waited_ms = 0;
  for (;;) {
    rc = sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (rc >= 0) break;
    if (errno == EINTR) continue;
    // Each round counts as 100 ms even if poll returns early, so the wait is bounded. With a
    // budget of 250 the rounds start at 0, 100 and 200, and the fourth failure is reported after
    // at most about 300 ms. Retries after EINTR do not count.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && waited_ms < budget_ms) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      waited_ms += 100;
      continue;
    }
    break;
  }
  if (rc < 0) {
    // Saved at once, because building and delivering the report can change errno before the
    // warning uses it.
    const int err = errno;
    ASP__SCTP__SENDMSG__ERROR e;
    if (server_mode_)
      e.client__id() = fd;
    else
      e.client__id() = OMIT_VALUE;
    // The stream, identifier and data of the unsent message are handed back, so the component can
    // tell which send failed.
    e.sinfo__stream() = send_par.sinfo__stream();
    e.sinfo__ppid() = send_par.sinfo__ppid();
    e.data() = send_par.data();
    incoming_message(e);
    TTCN_warning("Sendmsg error! Strerror=%s", strerror(err));
    errno = 0;
  }
  log("Leaving outgoing_send (ASP_SCTP).");
}

// ---------------------------------------------------------------- events

void SCTPasp__PT_PROVIDER::Handle_Fd_Event_Error(int fd) {
  // No separate error handling is needed: reading the socket shows whether it has ended and leads
  // to lost(), and a socket still connecting is passed on to Handle_Fd_Event_Writable.
  Handle_Fd_Event_Readable(fd);
}

void SCTPasp__PT_PROVIDER::Handle_Fd_Event_Writable(int fd) {
  const int i = map_get_item(fd);
  // Only a pending connect in normal mode waits for this event; for other sockets it is ignored.
  if (i == -1 || simple_mode_ || !clients_[i].connecting) return;
  // SO_ERROR holds the outcome of the connect; a second connect() then
  // tells a finished connect (EISCONN) from one still under way (EALREADY),
  // which must be waited for, not reported as a failure.
  int err = 0;
  socklen_t elen = sizeof(err);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &elen) < 0) err = errno;
  if (err == 0) {
    if (connect(fd, reinterpret_cast<sockaddr*>(&clients_[i].peer),
                clients_[i].peer_len) == 0)
      err = EISCONN;
    else
      err = errno;
    // Still under way: the write watch stays in place, so the next event checks again.
    if (err == EALREADY || err == EINPROGRESS || err == EINTR) return;
  }
  // The outcome is known, so the write watch must go. An idle connected socket is writable nearly
  // all the time and would keep triggering this handler.
  Handler_Remove_Fd_Write(fd);
  if (err == EISCONN) {
    // Result first, then reading. Clearing the flag matters too, since Handle_Fd_Event_Readable
    // does not read from an entry marked as connecting.
    deliver_result(fd, false, nullptr);
    clients_[i].connecting = false;
    Handler_Add_Fd_Read(fd);
    log("Connection successfully established to (%s):(%d)", peer_ip_.c_str(),
        peer_port_);
    return;
  }
  fd_ = -1;
  TTCN_warning("Connect error!");
  // Unlike an immediate failure in connect_outcome, this result carries the client id. The entry
  // is deleted afterwards.
  deliver_result(fd, true, strerror(err));
  map_delete_item_fd(fd);
  errno = 0;
  log("Connection establishment to (%s):(%d) failed !", peer_ip_.c_str(),
      peer_port_);
}

// Accepts one association and makes it a client of its own. host and port describe the listening
// side and are used only for the report. Simple server mode passes report as false, so no
// ASP_SCTP_Connected is sent there.
void SCTPasp__PT_PROVIDER::accept_on(int listen_fd, const char* host,
                                     uint16_t port, bool report) {
  sockaddr_storage peer{};
  socklen_t len = sizeof(peer);
  int fd = accept(listen_fd, reinterpret_cast<sockaddr*>(&peer), &len);
  if (fd < 0) {
    // A peer that aborts between the readable event and the accept, or an
    // event that another read already consumed, is no reason to end the
    // test case: the listening socket goes on serving.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
      TTCN_warning("Event handler: accept error: %s", strerror(errno));
    errno = 0;
    return;
  }
  // Registered before the report below, so the client id is already in the table when the
  // component learns of it.
  map_put_item(fd);
  setNonBlocking(fd);
  Handler_Add_Fd_Read(fd);
  if (report) {
    incoming_message(ASP__SCTP__Connected(fd, host, port, get_ip(peer).c_str(),
                                          get_port(peer)));
  }
}

// Does one recvmsg into the space prepared by the caller and classifies it: nothing there,
// association ended, part of a message, or a message completed. The count of received bytes is
// kept in the entry across calls.
SCTPasp__PT_PROVIDER::Recv SCTPasp__PT_PROVIDER::getmsg(int index,
                                                        msghdr* msg) {
  log("Calling getmsg().");
  ClientEntry& e = clients_[index];
  // A new message starts counting from zero; a continued one adds to the bytes already held.
  if (!e.partial) e.received = 0;
  ssize_t n = recvmsg(e.fd, msg, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    // Nothing to read after all: the association is alive.
    errno = 0;
    return Recv::kAgain;
  }
  // Zero bytes means the peer has finished; other errors are treated in the same way and end the
  // association.
  if (n <= 0) {
    log("Leaving getmsg(): EOF or error.");
    errno = 0;
    return Recv::kClosed;
  }
  e.received += n;
  log("getmsg(): [%d] bytes received. Receiving buffer now has [%d] bytes.",
      static_cast<int>(n), static_cast<int>(e.received));
  // SCTP keeps message boundaries, and MSG_EOR marks the read that completes a message. Without it
  // the rest follows in later reads.
  if (msg->msg_flags & MSG_EOR) {
    log("Leaving getmsg(): whole message is received.");
    return Recv::kWhole;
  }
  // Full without an end of message, so the buffer doubles from 1024 to 2048, then 4096 and so on,
  // keeping its contents. This also ensures that the next read has room. The buffer may move,
  // which is why the caller computes the read position anew on each event.
  if (e.received == e.buf.size()) {
    log("getmsg(): resizing receiving buffer: [%d] bytes -> [%d] bytes",
        static_cast<int>(e.buf.size()), static_cast<int>(e.buf.size() * 2));
    e.buf.resize(e.buf.size() * 2);
  }
  log("Leaving getmsg(): part of the message is received.");
  return Recv::kPart;
}

// Ends an association whose socket gave end of file or an error. The entry is removed first, so in
// the COMM_LOST report fd merely names the association that is gone.
void SCTPasp__PT_PROVIDER::lost(int fd) {
  // In server mode fd_ is the listening socket and has to survive the loss of a client.
  if (!server_mode_) fd_ = -1;
  map_delete_item_fd(fd);
  if (events_[1])
    incoming_message(ASP__SCTP__ASSOC__CHANGE(fd, SAC__STATE::SCTP__COMM__LOST));
  log("getmsg() returned with NULL. Socket is closed.");
  // Comes last because it blocks, and ends in error() if the peer stays away; the loss has been
  // reported by then.
  if (reconnect_) forced_reconnect(reconnect_max_attempts_);
}

// Entry point for readable sockets. A listening socket leads to accept_on; a client socket gets
// one read, and a completed message goes to handle_event or to the component. Partial messages
// wait in the client's entry for the next event.
void SCTPasp__PT_PROVIDER::Handle_Fd_Event_Readable(int fd) {
  if (!simple_mode_) {
    for (size_t s = 0; s < servers_.size(); ++s) {
      if (!servers_[s].free && servers_[s].fd == fd) {
        // A copy, because accept_on passes control to incoming_message with this string, and a
        // change to servers_ during that time would invalidate a pointer into the entry.
        const std::string host = servers_[s].local_host;
        accept_on(fd, host.c_str(), servers_[s].local_port, true);
      }
    }
  } else if (server_mode_ && fd == fd_) {
    accept_on(fd, local_ip_.c_str(), local_port_, false);
  }
  const int i = map_get_item(fd);
  // A listening socket ends here, since it is not in clients_, as does an event for a descriptor
  // that has been deleted.
  if (i == -1) return;
  if (clients_[i].connecting) {
    // An error event (POLLERR/POLLHUP of a refused INIT) can come before the
    // socket is seen writable.  Reading now would hand the component the
    // association's notification before the connect's result; finish the
    // connect first, the notifications follow once it is answered.
    if (!simple_mode_) Handle_Fd_Event_Writable(fd);
    return;
  }
  log("Calling Event_Handler.");
  receiving_fd_ = fd;
  // This reference is valid only while the entry exists and the table does not grow, so it is not
  // used after lost() or after a message has been delivered.
  ClientEntry& e = clients_[i];
  iovec iov;
  if (e.partial) {
    log("Event_Handler: setting the next read offset.");
    // Continues right behind the bytes already held. With 1024 received and the buffer doubled to
    // 2048, the next 1024 bytes are free.
    iov.iov_base = e.buf.data() + e.received;
    iov.iov_len = e.buf.size() - e.received;
  } else {
    e.buf.assign(1024, 0);
    iov.iov_base = e.buf.data();
    iov.iov_len = e.buf.size();
  }
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(sctp_sndrcvinfo))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof(control);

  switch (getmsg(i, &msg)) {
    case Recv::kAgain:
      return;
    case Recv::kPart:
      e.partial = true;
      return;
    case Recv::kClosed:
      lost(fd);
      return;
    case Recv::kWhole:
      break;
  }
  e.partial = false;
  std::vector<unsigned char> buf;
  // Takes the buffer out of the entry before it is processed. handle_event may delete the entry on
  // COMM_LOST, and the notification it is still reading must survive that.
  buf.swap(e.buf);
  const size_t len = e.received;
  // Notifications arrive through the same recvmsg as user data, and this flag alone tells them
  // apart.
  if (msg.msg_flags & MSG_NOTIFICATION) {
    log("Calling event_handler for an incoming notification.");
    handle_event(fd, buf.data(), len);
    return;
  }
  log("Incoming data.");
  // Both stay 0 if the kernel attaches no stream information, which it does only while the data
  // I/O switch, events_[0], is on for the socket.
  int stream = 0;
  uint32_t ppid = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == IPPROTO_SCTP && c->cmsg_type == SCTP_SNDRCV) {
      const sctp_sndrcvinfo* info =
          reinterpret_cast<const sctp_sndrcvinfo*>(CMSG_DATA(c));
      stream = info->sinfo_stream;
      ppid = ntohl(info->sinfo_ppid);
    }
  }
  incoming_message(ASP__SCTP(fd, stream, unsigned_integer(ppid),
                             OCTETSTRING(static_cast<int>(len), buf.data())));
}

void SCTPasp__PT_PROVIDER::handle_event(int fd, const unsigned char* notif,
                                        size_t len) {
  // Every notification starts with the header of RFC 6458 6.1.
  struct {
    uint16_t sn_type;
    uint16_t sn_flags;
    uint32_t sn_length;
  } head;
  // Too short to hold even a type, so it is dropped with a warning.
  if (len < sizeof(head)) {
    TTCN_warning("Unknown notification type!");
    return;
  }
  memcpy(&head, notif, sizeof(head));
  switch (head.sn_type) {
    case SCTP_ASSOC_CHANGE: {
      log("incoming SCTP_ASSOC_CHANGE event.");
      sctp_assoc_change sac{};
      // Copied because the byte buffer need not suit the struct's alignment. The smaller length
      // guards both sides: a short notification leaves the remaining fields zero, and extra bytes
      // are cut off.
      memcpy(&sac, notif, std::min(len, sizeof(sac)));
      const int state = sac.sac_state;
      SAC__STATE st;
      // States 0 to 4 are taken over by number, so SAC__STATE must number its values as the kernel
      // does. Anything else becomes the unknown state with a warning, and is still reported.
      if (state >= 0 && state <= 4) {
        st = static_cast<SAC__STATE::enum_type>(state);
      } else {
        st = SAC__STATE::SCTP__UNKNOWN__SAC__STATE;
        TTCN_warning("Unexpected sac_state value received %d", state);
      }
      const bool comm_lost = st == SAC__STATE::SCTP__COMM__LOST;
      // Clean-up does not depend on the event switches: the socket is closed even if the component
      // has turned off association events.
      if (comm_lost) {
        if (simple_mode_) {
          // In simple server mode fd_ is the listening socket and stays open; only the client's
          // entry goes.
          if (!server_mode_) fd_ = -1;
          map_delete_item_fd(fd);
        } else {
          map_delete_item_fd(fd);
          map_delete_item_fd_server(fd);
        }
      }
      if (events_[1]) incoming_message(ASP__SCTP__ASSOC__CHANGE(fd, st));
      // After the report, since reconnecting blocks the component and may end in error().
      // Handle_Fd_Event_Readable must not use its entry afterwards.
      if (simple_mode_ && reconnect_ && comm_lost)
        forced_reconnect(reconnect_max_attempts_);
      break;
    }
    case SCTP_PEER_ADDR_CHANGE: {
      log("incoming SCTP_PEER_ADDR_CHANGE event.");
      sctp_paddr_change spc{};
      memcpy(&spc, notif, std::min(len, sizeof(spc)));
      const int state = spc.spc_state;
      SPC__STATE st;
      // Same scheme as the association state, with 0 to 5 as the known values.
      if (state >= 0 && state <= 5) {
        st = static_cast<SPC__STATE::enum_type>(state);
      } else {
        st = SPC__STATE::SCTP__UNKNOWN__SPC__STATE;
        TTCN_warning("Unexpected spc_state value received %d", state);
      }
      if (events_[2]) incoming_message(ASP__SCTP__PEER__ADDR__CHANGE(fd, st));
      break;
    }
    case SCTP_SEND_FAILED:
      log("incoming SCTP_SEND_FAILED event.");
      // The kernel may still deliver a notification whose switch was turned off after the socket
      // subscribed, so the switch is checked again here, as in the other cases.
      if (events_[3]) incoming_message(ASP__SCTP__SEND__FAILED(fd));
      break;
    case SCTP_REMOTE_ERROR:
      log("incoming SCTP_REMOTE_ERROR event.");
      if (events_[4]) incoming_message(ASP__SCTP__REMOTE__ERROR(fd));
      break;
    case SCTP_SHUTDOWN_EVENT:
      log("incoming SCTP_SHUTDOWN_EVENT event.");
      if (events_[5]) incoming_message(ASP__SCTP__SHUTDOWN__EVENT(fd));
      break;
    case SCTP_PARTIAL_DELIVERY_EVENT:
      log("incoming SCTP_PARTIAL_DELIVERY_EVENT event.");
      if (events_[6]) incoming_message(ASP__SCTP__PARTIAL__DELIVERY__EVENT(fd));
      break;
    case SCTP_ADAPTATION_INDICATION:
      log("incoming SCTP_ADAPTION_INDICATION event.");
      if (events_[7]) incoming_message(ASP__SCTP__ADAPTION__INDICATION(fd));
      break;
    default:
      TTCN_warning("Unknown notification type!");
  }
}

// Connects with blocking calls and returns once an association is up; no ASP_SCTP_RESULT is sent.
// The component does nothing else meanwhile. If the attempts run out, or attempts is 0, it ends in
// error().
void SCTPasp__PT_PROVIDER::forced_reconnect(int attempts) {
  if (peer_ip_.empty()) error("Peer IP address should be defined!");
  sockaddr_storage peer;
  socklen_t len;
  int family = fill_addr_struct(peer_ip_.c_str(), peer_port_, &peer, &len);
  log("[reconnect] Connecting to (%s):(%d)", peer_ip_.c_str(), peer_port_);
  unsigned int wait_s = 1;
  for (int i = 0; i < attempts; ++i) {
    // A new socket for each attempt, since the one from a failed connect is closed below.
    fd_ = create_socket(family);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&peer), len) == 0) {
      map_put_item(fd_);
      setNonBlocking(fd_);
      Handler_Add_Fd_Read(fd_);
      log("[reconnect] Connection successfully established to (%s):(%d)",
          peer_ip_.c_str(), peer_port_);
      return;
    }
    close(fd_);
    fd_ = -1;
    TTCN_warning("Connect error!");
    errno = 0;
    // The pause doubles on every second failure after the first: 1, 1, 2, 2, 4, 4 seconds. Six
    // failed attempts therefore sleep for 14 seconds in total, besides the time spent in
    // create_socket and connect.
    if (i % 2 == 0 && i != 0) wait_s *= 2;
    sleep(wait_s);
  }
  error("Forced reconnect failed! Remote end is unreachable!");
}

}  // namespace SCTPasp__PortType
