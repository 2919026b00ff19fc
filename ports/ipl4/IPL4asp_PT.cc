// IPL4 socket port provider: TCP clients and servers with many connections,
// UDP sockets, and SCTP over the kernel's one-to-one sockets, all non-blocking
// and driven by the runtime's file descriptor event handler.
//
// Connection ids are small integers handed out from 1 upwards and never reused
// within one port instance, so a late message for a closed connection cannot
// reach a new one.

#include "IPL4asp_PortType.hh"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <linux/sctp.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef MSG_NOTIFICATION
// Fallback for headers that lack the flag. read_sctp tests this bit in msg_flags to tell a kernel
// notification from user data.
#define MSG_NOTIFICATION 0x8000
#endif

using namespace Socket__API__Definitions;
using namespace IPL4asp__Types;

namespace IPL4asp__PortType {

namespace {

// A framed message longer than this is taken as a broken length field: the
// connection is dropped instead of buffering without bound.
constexpr size_t kMaxFramedMessage = 16 * 1024 * 1024;
// Upper bound of one read in read_tcp and read_sctp. Longer input is not lost: a TCP stream goes
// on at the next read event, and an SCTP message is pieced together in Conn::rx.
constexpr size_t kReadChunk = 65536;

// Move-only owner of one descriptor, with -1 for none. Because of it, each early return in
// Impl::listen, Impl::connect and accept_on closes the half-made socket without cleanup code.
class Fd {
public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // The source is left at -1, so a descriptor is closed by one owner only.
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept
  {
    // Releasing the source before closing the old descriptor also makes self-assignment harmless:
    // release() empties the object, reset() finds -1 and puts the same number back.
    reset(o.release());
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it; the caller takes over that duty.
  int release()
  {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  // Closes what is held, then takes over f. f must not be the number already held, since that one
  // is closed first.
  void reset(int f = -1)
  {
    if (fd_ >= 0) ::close(fd_);
    fd_ = f;
  }

private:
  int fd_ = -1;
};

// Decides the socket type and protocol, which read function readable() calls, and how flush()
// treats a sent packet. UDP has no listening variant, so listen and connect both give Udp.
enum class Kind { TcpListen, Tcp, Udp, SctpListen, Sctp };

bool is_listener(Kind k) { return k == Kind::TcpListen || k == Kind::SctpListen; }

// One outgoing message in Conn::tx. flush() picks the system call from the flags: has_sinfo on an
// SCTP connection means sendmsg, has_dest means sendto, and neither means a plain send to the
// connected peer.
struct Packet {
  std::string data;
  size_t offset = 0;         // TCP: octets of data already written
  bool has_dest = false;     // UDP send-to
  sockaddr_storage dest{};
  socklen_t dest_len = 0;
  bool has_sinfo = false;    // SCTP stream and payload protocol identifier
  int stream = 0;
  unsigned ppid = 0;
};

struct Addr {
  sockaddr_storage ss{};
  socklen_t len = 0;
};

// State of one socket, kept in Impl::conns under its id. The Fd member makes it movable but not
// copyable, which is why lose() copies the fields it needs one by one. A port of -1 stands for
// unknown.
struct Conn {
  int id = 0;
  Kind kind = Kind::Tcp;
  Fd fd;
  std::string remName, locName;
  int remPort = -1, locPort = -1;
  int userData = 0;
  // Set while a non-blocking connect is under way. Until connect_done() clears it, flush() writes
  // nothing and each event on the socket goes to connect_done().
  bool connecting = false;
  bool has_peer = false;  // UDP: connect() gave the socket a default peer
  // null: every read is handed up as it came.  Held by pointer because the
  // runtime refuses to copy an unbound function reference.
  std::shared_ptr<f__getMsgLen> msgLen;
  ro__integer msgLenArgs{NULL_VALUE};
  // Input not yet handed up: TCP octets still waiting for a whole message, or the pieces of an
  // SCTP message before its MSG_EOR. read_udp does not use it.
  std::string rx;
  // Messages in the order they were sent. The front one may be partly written, so nothing may be
  // put before it.
  std::deque<Packet> tx;
};

std::string errno_text(int e)
{
  char buf[256];
  // This is the GNU form of strerror_r, which may return a static string and leave buf untouched.
  // The returned pointer has to be used, not buf.
  const char *s = strerror_r(e, buf, sizeof buf);
  return s;
}

// Turns a socket address into text and a port number. The numeric flags keep getnameinfo from
// asking a name server, which could block the whole event loop. On failure the host is empty and
// the port is -1.
void name_of(const sockaddr *sa, socklen_t len, std::string& host, int& port)
{
  char h[NI_MAXHOST], s[NI_MAXSERV];
  if (getnameinfo(sa, len, h, sizeof h, s, sizeof s, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    host = h;
    port = atoi(s);
  } else {
    host.clear();
    port = -1;
  }
}

// Builds the Result of a failed call. An os_errno of 0 means the system was not the cause, and the
// code is then sent as omit; the text is filled in either way.
Result failure(PortError::enum_type code, int os_errno, const std::string& text)
{
  Result r;
  r.errorCode() = code;
  r.connId() = OMIT_VALUE;
  if (os_errno != 0) {
    r.os__error__code() = os_errno;
  } else {
    r.os__error__code() = OMIT_VALUE;
  }
  r.os__error__text() = text.c_str();
  return r;
}

Result success(int id)
{
  Result r;
  r.errorCode() = OMIT_VALUE;
  r.connId() = id;
  r.os__error__code() = OMIT_VALUE;
  r.os__error__text() = OMIT_VALUE;
  return r;
}

// Keeps the other status flags by reading them first. Sockets from accept_on do not need this
// call, since accept4 sets the mode itself.
bool set_nonblocking(int fd)
{
  int fl = fcntl(fd, F_GETFL);
  return fl >= 0 && fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0;
}

}  // namespace

struct IPL4asp__PT_PROVIDER::Impl {
  IPL4asp__PT_PROVIDER& port;
  // Owns the connections. Map nodes stay where they are when others are added or erased, so a Conn
  // pointer or reference holds until its own entry is dropped.
  std::map<int, Conn> conns;
  // Maps a descriptor to its connection id, because the runtime's events carry only the
  // descriptor. add() and drop() keep it in step with conns.
  std::map<int, int> by_fd;
  // Raised only after a socket is fully set up, so a failed listen or connect uses up no id.
  // close_all() does not set it back, so ids stay unique across unmap and map.
  int next_id = 1;
  bool debug = false;
  // Framing that new sockets start with, set through setGetMsgLen with connection id -1. Null
  // means no framing.
  std::shared_ptr<f__getMsgLen> defaultMsgLen;
  std::vector<char> dgram = std::vector<char>(65536);  // one UDP datagram at most
  ro__integer defaultMsgLenArgs;

  explicit Impl(IPL4asp__PT_PROVIDER& p) : port(p) { defaultMsgLenArgs = NULL_VALUE; }

  // The format attribute counts the hidden this argument, so the format string is argument 2 and
  // the values begin at 3.
  void dbg(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
  {
    if (!debug) return;
    va_list ap;
    va_start(ap, fmt);
    TTCN_Logger::begin_event(TTCN_DEBUG);
    TTCN_Logger::log_event("IPL4 %s: ", port.get_name());
    TTCN_Logger::log_event_va_list(fmt, ap);
    TTCN_Logger::end_event();
    va_end(ap);
  }

  // Logs a warning and builds the failed Result from the same text. With what "listen", detail
  // "socket" and errno EMFILE the text reads "listen: socket: Too many open files". With e equal
  // to 0 the last part is left out.
  Result fail(const char *what, PortError::enum_type code, int e, const std::string& detail)
  {
    std::string text = std::string(what) + ": " + detail;
    if (e != 0) text += ": " + errno_text(e);
    TTCN_warning("IPL4 %s: %s", port.get_name(), text.c_str());
    return failure(code, e, text);
  }

  // Shares the function object instead of copying it, so a listener and the connections it accepts
  // point at one function. Without a function the arguments keep their initial null value.
  static void inherit_framing(Conn& c, const std::shared_ptr<f__getMsgLen>& f,
                              const ro__integer& args)
  {
    c.msgLen = f;
    if (f) c.msgLenArgs = args;
  }

  Conn *find(int id)
  {
    auto it = conns.find(id);
    return it == conns.end() ? nullptr : &it->second;
  }

  // Protocol of a ProtoTuple; unspecified means TCP, as for a plain stream.
  static bool kind_of(const ProtoTuple& p, bool listen, Kind& k)
  {
    switch (p.get_selection()) {
    case ProtoTuple::ALT_tcp:
    case ProtoTuple::ALT_unspecified:
      k = listen ? Kind::TcpListen : Kind::Tcp;
      return true;
    case ProtoTuple::ALT_udp:
      k = Kind::Udp;
      return true;
    case ProtoTuple::ALT_sctp:
      k = listen ? Kind::SctpListen : Kind::Sctp;
      return true;
    default:
      return false;
    }
  }

  // SOCK_STREAM together with IPPROTO_SCTP gives the one-to-one style, where each association has
  // its own descriptor as a TCP connection does.
  static int socktype(Kind k) { return k == Kind::Udp ? SOCK_DGRAM : SOCK_STREAM; }
  static int protocol(Kind k)
  {
    switch (k) {
    case Kind::Udp: return IPPROTO_UDP;
    case Kind::Sctp:
    case Kind::SctpListen: return IPPROTO_SCTP;
    default: return IPPROTO_TCP;
    }
  }

  // Numeric or named host to an address; an empty host is the wildcard of
  // the given family (IPv4 unless the other side of the socket is IPv6).
  bool resolve(const std::string& host, int port_no, int family, Kind k, Addr& out, std::string& err)
  {
    // A negative port counts as not given. Port 0 lets the kernel choose a free one at bind, and
    // fill_local() reads the choice back.
    if (port_no < 0) port_no = 0;
    if (host.empty()) {
      memset(&out.ss, 0, sizeof out.ss);
      if (family == AF_INET6) {
        auto *s6 = reinterpret_cast<sockaddr_in6 *>(&out.ss);
        s6->sin6_family = AF_INET6;
        s6->sin6_addr = in6addr_any;
        s6->sin6_port = htons(port_no);
        out.len = sizeof *s6;
      } else {
        auto *s4 = reinterpret_cast<sockaddr_in *>(&out.ss);
        s4->sin_family = AF_INET;
        s4->sin_addr.s_addr = htonl(INADDR_ANY);
        s4->sin_port = htons(port_no);
        out.len = sizeof *s4;
      }
      return true;
    }
    addrinfo hints{};
    // AF_UNSPEC admits either family. A fixed family makes the lookup fail if the host has no
    // address in it, which keeps a local address in the same family as the socket it is bound to.
    hints.ai_family = family;
    hints.ai_socktype = socktype(k);
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *res = nullptr;
    std::string service = std::to_string(port_no);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
    if (rc != 0 || res == nullptr) {
      err = "cannot resolve \"" + host + "\": " + gai_strerror(rc);
      return false;
    }
    // Only the first address of the list is used; if it cannot be reached, the others are not
    // tried.
    memcpy(&out.ss, res->ai_addr, res->ai_addrlen);
    out.len = res->ai_addrlen;
    freeaddrinfo(res);
    return true;
  }

  static constexpr int kUdpReceiveBuffer = 4 * 1024 * 1024;

  bool apply_options(int fd, Kind k, const OptionList& options, bool listening, std::string& err)
  {
    int one = 1;
    // A TCP or SCTP server restarts on its port between test cases while the
    // old connections sit in TIME_WAIT.  Not for UDP: there SO_REUSEADDR lets
    // a second socket bind the same port at once and the kernel splits the
    // datagrams between them, so a port in use must fail the bind instead.
    bool reuse = listening && k != Kind::Udp;
    for (int i = 0; i < options.size_of(); ++i) {
      const Option& o = options[i];
      switch (o.get_selection()) {
      case Option::ALT_reuseAddress:
        // An option without a value for enable counts as on. If several are given the last one
        // wins, and an explicit false also turns off the default of a listening socket.
        reuse = !o.reuseAddress().enable().ispresent() || (bool)o.reuseAddress().enable()();
        break;
      case Option::ALT_tcpNoDelay:
        if (k == Kind::Tcp) {
          int v = (bool)o.tcpNoDelay() ? 1 : 0;
          setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
        }
        break;
      case Option::ALT_freebind: {
        int v = (int)o.freebind();
        setsockopt(fd, IPPROTO_IP, IP_FREEBIND, &v, sizeof v);
        break;
      }
      case Option::ALT_sctpInitMaxStreams:
        if (k == Kind::Sctp || k == Kind::SctpListen) {
          sctp_initmsg im{};
          // The same number is used for both directions. The kernel offers it when the association
          // is set up, so it has to be in place before connect or listen.
          im.sinit_num_ostreams = (int)o.sctpInitMaxStreams();
          im.sinit_max_instreams = (int)o.sctpInitMaxStreams();
          if (setsockopt(fd, IPPROTO_SCTP, SCTP_INITMSG, &im, sizeof im) != 0) {
            err = "SCTP_INITMSG: " + errno_text(errno);
            return false;
          }
        }
        break;
      // An option without a case above is skipped and the call still succeeds, so a new option
      // needs its own case here.
      default:
        break;
      }
    }
    // Done after the loop, so that the caller's option can override the default in either
    // direction before bind looks at it.
    if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (k == Kind::Udp) {
      // A peer's datagrams wait in the kernel while this process waits for the processor; the
      // default buffer holds about a hundred, and a loaded machine then drops the rest (a long
      // table's StatsD reports, an MGCP burst).  Forced past the host's limit where we may.
      int size = kUdpReceiveBuffer;
      // The forced variant needs the CAP_NET_ADMIN privilege. Without it the plain request is
      // made, which the kernel quietly cuts to its configured limit.
      if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
      }
    }
    if (k == Kind::Sctp || k == Kind::SctpListen) {
      // Per-message stream and PPID on receipt, and the association, peer
      // address and shutdown notifications that users see as sctpEvent.
      sctp_event_subscribe ev{};
      // Without this subscription the received messages carry no SCTP_SNDRCV data, and read_sctp
      // would have no stream or payload protocol identifier to report.
      ev.sctp_data_io_event = 1;
      ev.sctp_association_event = 1;
      ev.sctp_address_event = 1;
      ev.sctp_shutdown_event = 1;
      if (setsockopt(fd, IPPROTO_SCTP, SCTP_EVENTS, &ev, sizeof ev) != 0) {
        err = "SCTP_EVENTS: " + errno_text(errno);
        return false;
      }
    }
    return true;
  }

  // Asks the kernel for the address really in use, which differs from the requested one when the
  // port was 0 or the host was the wildcard. If the call fails, the earlier values stay.
  void fill_local(Conn& c)
  {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getsockname(c.fd.get(), reinterpret_cast<sockaddr *>(&ss), &len) == 0) {
      name_of(reinterpret_cast<sockaddr *>(&ss), len, c.locName, c.locPort);
    }
  }

  // Takes over a finished connection and starts watching it for input. The id and descriptor are
  // read first, because the move empties c. Callers must go on with the returned reference and not
  // with the object they passed.
  Conn& add(Conn&& c)
  {
    int id = c.id;
    int fd = c.fd.get();
    auto it = conns.emplace(id, std::move(c)).first;
    by_fd[fd] = id;
    port.Handler_Add_Fd_Read(fd);
    return it->second;
  }

  // Removes a connection without telling the user. The descriptor leaves the event handler and
  // by_fd before it is closed, because the kernel may give the same number to the next socket. The
  // reference c is dead afterwards.
  void drop(Conn& c)
  {
    int fd = c.fd.get();
    port.Handler_Remove_Fd(fd);
    by_fd.erase(fd);
    conns.erase(c.id);  // closes the socket
  }

  // Gives the protocol value for events and received messages. The SCTP fields are set to omit so
  // that none stays unbound; read_sctp and on_sctp_notification then fill in those they know.
  ProtoTuple proto_of(const Conn& c) const
  {
    ProtoTuple p;
    switch (c.kind) {
    case Kind::Udp: p.udp() = NULL_VALUE; break;
    case Kind::Sctp:
    case Kind::SctpListen: {
      SctpTuple& t = p.sctp();
      t.sinfo__stream() = OMIT_VALUE;
      t.sinfo__ppid() = OMIT_VALUE;
      t.remSocks() = OMIT_VALUE;
      t.assocId() = OMIT_VALUE;
      break;
    }
    default: p.tcp() = NULL_VALUE; break;
    }
    return p;
  }

  // Works from the fields alone, so c need not be in conns any more. lose() calls it with a copy
  // after the entry is gone.
  void report_closed(const Conn& c)
  {
    PortEvent ev;
    ConnectionClosedEvent& cc = ev.connClosed();
    cc.connId() = c.id;
    cc.remName() = c.remName.c_str();
    cc.remPort() = c.remPort;
    cc.locName() = c.locName.c_str();
    cc.locPort() = c.locPort;
    cc.proto() = proto_of(c);
    cc.userData() = c.userData;
    dbg("connection %d closed", c.id);
    port.incoming_message(ev);
  }

  // The peer went away or the connection broke: tell the user and forget it.
  void lose(Conn& c, const char *why)
  {
    if (!c.rx.empty()) {
      TTCN_warning("IPL4 %s: connection %d %s with %zu octets of an incomplete message",
                   port.get_name(), c.id, why, c.rx.size());
    }
    // drop() destroys c, so the values for the event are saved first. The descriptor is not among
    // them, and the copy therefore closes nothing when it goes out of scope.
    Conn copy;
    copy.id = c.id;
    copy.kind = c.kind;
    copy.remName = c.remName;
    copy.remPort = c.remPort;
    copy.locName = c.locName;
    copy.locPort = c.locPort;
    copy.userData = c.userData;
    // The entry is removed before the event is queued, so the id is already invalid when the user
    // learns of the loss. Callers of lose() must not touch c again.
    drop(c);
    report_closed(copy);
  }

  // Queues one received message for the user. Without remName the peer stored in the connection is
  // reported and remPort is ignored; read_udp passes the sender of the datagram instead. The
  // octets are copied into the message, so the caller may reuse its buffer.
  void deliver(const Conn& c, const char *data, size_t len, const std::string *remName = nullptr,
               int remPort = -1, const ProtoTuple *proto = nullptr)
  {
    ASP__RecvFrom r;
    r.connId() = c.id;
    r.remName() = remName ? remName->c_str() : c.remName.c_str();
    r.remPort() = remName ? remPort : c.remPort;
    r.locName() = c.locName.c_str();
    r.locPort() = c.locPort;
    r.proto() = proto ? *proto : proto_of(c);
    r.userData() = c.userData;
    r.msg() = OCTETSTRING(len, reinterpret_cast<const unsigned char *>(data));
    dbg("connection %d: %zu octets received", c.id, len);
    port.incoming_message(r);
  }

  // Cut whole messages off the front of the stream buffer.  Returns false
  // when the connection had to be dropped.
  bool frame(Conn& c)
  {
    // Say the function answers 10 and the buffer holds 25 octets: two messages of 10 are
    // delivered, then 5 octets are left, fewer than 10, and the loop returns to wait for more.
    while (!c.rx.empty()) {
      if (!c.msgLen) {
        std::string all;
        // Without framing, whatever one read brought becomes one message. A TCP sender's message
        // boundaries are not kept in that case.
        all.swap(c.rx);
        deliver(c, all.data(), all.size());
        return true;
      }
      OCTETSTRING so_far(c.rx.size(), reinterpret_cast<const unsigned char *>(c.rx.data()));
      // The function sees the whole buffer from the start of a message. It answers with the total
      // length of that message, or with -1 if it cannot tell yet.
      int len = (int)c.msgLen->invoke(so_far, c.msgLenArgs);
      if (len == -1) return true;
      // A length of 0 would cut nothing off and loop forever, and a negative one would turn into a
      // huge size. Exactly 16 * 1024 * 1024 is still accepted.
      if (len <= 0 || (size_t)len > kMaxFramedMessage) {
        TTCN_warning("IPL4 %s: connection %d: framing function gave message length %d; "
                     "closing the connection", port.get_name(), c.id, len);
        // Cleared so that lose() does not add a second warning about an incomplete message.
        c.rx.clear();
        lose(c, "dropped");
        return false;
      }
      if (c.rx.size() < (size_t)len) return true;
      std::string msg = c.rx.substr(0, len);
      c.rx.erase(0, len);
      deliver(c, msg.data(), msg.size());
    }
    return true;
  }

  // Opens a listening TCP or SCTP socket, or a bound UDP socket that can receive at once. The
  // local fd owns the socket until it moves into the Conn, so a failure on the way closes it.
  Result listen(const std::string& host, int port_no, const ProtoTuple& proto, const OptionList& options)
  {
    Kind k;
    if (!kind_of(proto, true, k)) {
      return fail("listen", PortError::ERROR__UNSUPPORTED__PROTOCOL, 0, "unsupported protocol");
    }
    Addr a;
    std::string err;
    if (!resolve(host, port_no, AF_UNSPEC, k, a, err)) {
      return fail("listen", PortError::ERROR__HOSTNAME, 0, err);
    }
    // The family comes from the resolved address. SOCK_CLOEXEC keeps the socket from leaking into
    // programs that this process starts, where it would hold the port.
    Fd fd(socket(a.ss.ss_family, socktype(k) | SOCK_CLOEXEC, protocol(k)));
    if (!fd.valid()) return fail("listen", PortError::ERROR__SOCKET, errno, "socket");
    if (!set_nonblocking(fd.get())) return fail("listen", PortError::ERROR__SOCKET, errno, "O_NONBLOCK");
    // Has to come before bind, which is where address reuse and freebind take effect.
    if (!apply_options(fd.get(), k, options, true, err)) {
      return fail("listen", PortError::ERROR__SOCKET, 0, err);
    }
    if (bind(fd.get(), reinterpret_cast<sockaddr *>(&a.ss), a.len) != 0) {
      return fail("listen", PortError::ERROR__SOCKET, errno,
                  "bind to " + host + ":" + std::to_string(port_no));
    }
    // UDP has no listen step; a bound socket already receives.
    if (k != Kind::Udp && ::listen(fd.get(), SOMAXCONN) != 0) {
      return fail("listen", PortError::ERROR__SOCKET, errno, "listen");
    }
    Conn c;
    c.id = next_id++;
    c.kind = k;
    c.fd = std::move(fd);
    inherit_framing(c, defaultMsgLen, defaultMsgLenArgs);
    fill_local(c);
    dbg("connection %d listening on %s:%d", c.id, c.locName.c_str(), c.locPort);
    return success(add(std::move(c)).id);
  }

  // Either gives a peer to an existing UDP socket or opens a new connection. For TCP and SCTP,
  // success may only mean that the attempt has begun: a later failure comes as a closed event from
  // connect_done(). The Result carries the id to use from then on.
  Result connect(const std::string& rhost, int rport, const std::string& lhost, int lport, int id,
                 const ProtoTuple& proto, const OptionList& options)
  {
    // An id of 0 or less asks for a new connection. A positive id that is not open also leads to a
    // new one, under the next free id and not under the one given.
    Conn *existing = id > 0 ? find(id) : nullptr;
    if (existing != nullptr) {
      // Only a UDP socket can be given a (new) peer; a stream is connected once.
      if (existing->kind != Kind::Udp) {
        return fail("connect", PortError::ERROR__INVALID__INPUT__PARAMETER, 0,
                    "connection " + std::to_string(id) + " is already connected");
      }
      Addr r;
      std::string err;
      // The socket's family is read from its local address text: only IPv6 addresses contain a
      // colon. The peer has to be looked up in that same family.
      if (!resolve(rhost, rport, existing->locName.find(':') != std::string::npos ? AF_INET6 : AF_INET,
                   Kind::Udp, r, err)) {
        return fail("connect", PortError::ERROR__HOSTNAME, 0, err);
      }
      // For UDP this sends nothing. It sets the default destination and limits the socket to
      // datagrams from that peer.
      if (::connect(existing->fd.get(), reinterpret_cast<sockaddr *>(&r.ss), r.len) != 0) {
        return fail("connect", PortError::ERROR__SOCKET, errno,
                    "connect to " + rhost + ":" + std::to_string(rport));
      }
      name_of(reinterpret_cast<sockaddr *>(&r.ss), r.len, existing->remName, existing->remPort);
      existing->has_peer = true;
      // Connecting can fix the local address of a socket bound to the wildcard, so it is read
      // again.
      fill_local(*existing);
      return success(id);
    }
    Kind k;
    if (!kind_of(proto, false, k)) {
      return fail("connect", PortError::ERROR__UNSUPPORTED__PROTOCOL, 0, "unsupported protocol");
    }
    Addr r;
    std::string err;
    if (!resolve(rhost, rport, AF_UNSPEC, k, r, err)) {
      return fail("connect", PortError::ERROR__HOSTNAME, 0, err);
    }
    if (rport <= 0) {
      return fail("connect", PortError::ERROR__INVALID__INPUT__PARAMETER, 0,
                  "remote port " + std::to_string(rport));
    }
    Fd fd(socket(r.ss.ss_family, socktype(k) | SOCK_CLOEXEC, protocol(k)));
    if (!fd.valid()) return fail("connect", PortError::ERROR__SOCKET, errno, "socket");
    if (!set_nonblocking(fd.get())) return fail("connect", PortError::ERROR__SOCKET, errno, "O_NONBLOCK");
    // The kernel picks the local end if neither host nor port is given. A chosen local end is also
    // treated as listening in apply_options, so a TCP or SCTP client can reuse a port still in
    // TIME_WAIT.
    bool bind_local = !lhost.empty() || lport > 0;
    if (!apply_options(fd.get(), k, options, bind_local, err)) {
      return fail("connect", PortError::ERROR__SOCKET, 0, err);
    }
    if (bind_local) {
      Addr l;
      // The remote family is passed on, so an empty local host becomes the matching IPv4 or IPv6
      // wildcard.
      if (!resolve(lhost, lport, r.ss.ss_family, k, l, err)) {
        return fail("connect", PortError::ERROR__HOSTNAME, 0, err);
      }
      if (bind(fd.get(), reinterpret_cast<sockaddr *>(&l.ss), l.len) != 0) {
        return fail("connect", PortError::ERROR__SOCKET, errno,
                    "bind to " + lhost + ":" + std::to_string(lport));
      }
    }
    bool in_progress = false;
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&r.ss), r.len) != 0) {
      // EINPROGRESS is the normal answer of a non-blocking stream connect. Other errors are final
      // and are reported straight away.
      if (errno != EINPROGRESS) {
        return fail("connect", PortError::ERROR__SOCKET, errno,
                    "connect to " + rhost + ":" + std::to_string(rport));
      }
      in_progress = true;
    }
    Conn c;
    c.id = next_id++;
    c.kind = k;
    c.fd = std::move(fd);
    c.connecting = in_progress;
    c.has_peer = true;
    inherit_framing(c, defaultMsgLen, defaultMsgLenArgs);
    name_of(reinterpret_cast<sockaddr *>(&r.ss), r.len, c.remName, c.remPort);
    fill_local(c);
    Conn& added = add(std::move(c));
    // The socket becomes writable when the attempt ends, well or badly, and that event leads to
    // connect_done().
    if (in_progress) port.Handler_Add_Fd_Write(added.fd.get());
    dbg("connection %d to %s:%d%s", added.id, added.remName.c_str(), added.remPort,
        in_progress ? " in progress" : "");
    return success(added.id);
  }

  // Closes at the user's request. Unlike lose(), it sends no closed event, because the Result
  // already tells the caller. Messages still queued are dropped with a warning.
  Result close(int id)
  {
    Conn *c = find(id);
    if (c == nullptr) {
      return fail("close", PortError::ERROR__INVALID__CONNECTION, 0,
                  "no connection " + std::to_string(id));
    }
    if (!c->tx.empty()) {
      TTCN_warning("IPL4 %s: connection %d closed with %zu unsent message(s)", port.get_name(), id,
                   c->tx.size());
    }
    drop(*c);
    return success(id);
  }

  // Write what the socket takes now; the rest waits for writability.
  // Returns false when the connection broke and was dropped.
  bool flush(Conn& c)
  {
    // Stops at once while connecting; the queue is then written from connect_done().
    while (!c.tx.empty() && !c.connecting) {
      Packet& p = c.tx.front();
      ssize_t n;
      if (c.kind == Kind::Sctp && p.has_sinfo) {
        // Room for one ancillary record, which carries the stream and payload protocol identifier
        // along with the data. It is zeroed because the header is filled in field by field.
        char cbuf[CMSG_SPACE(sizeof(sctp_sndrcvinfo))] = {};
        iovec iov{const_cast<char *>(p.data.data()), p.data.size()};
        msghdr mh{};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        mh.msg_control = cbuf;
        mh.msg_controllen = sizeof cbuf;
        cmsghdr *cm = CMSG_FIRSTHDR(&mh);
        cm->cmsg_level = IPPROTO_SCTP;
        cm->cmsg_type = SCTP_SNDRCV;
        cm->cmsg_len = CMSG_LEN(sizeof(sctp_sndrcvinfo));
        sctp_sndrcvinfo sinfo{};
        sinfo.sinfo_stream = p.stream;
        sinfo.sinfo_ppid = htonl(p.ppid);  // on the wire in network order
        memcpy(CMSG_DATA(cm), &sinfo, sizeof sinfo);
        n = sendmsg(c.fd.get(), &mh, MSG_NOSIGNAL);
      } else if (p.has_dest) {
        n = sendto(c.fd.get(), p.data.data(), p.data.size(), MSG_NOSIGNAL,
                   reinterpret_cast<sockaddr *>(&p.dest), p.dest_len);
      } else {
        // MSG_NOSIGNAL makes a write to a closed peer return EPIPE instead of killing the process
        // with SIGPIPE. The offset skips what earlier calls have already written.
        n = ::send(c.fd.get(), p.data.data() + p.offset, p.data.size() - p.offset, MSG_NOSIGNAL);
      }
      if (n < 0) {
        // These errors pass with time. The packet stays at the front and is tried again when the
        // socket reports that it is writable.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ENOBUFS) {
          port.Handler_Add_Fd_Write(c.fd.get());
          return true;
        }
        // Saved because the logging below may change errno.
        int e = errno;
        if (c.kind == Kind::Udp) {
          // A datagram the kernel refuses (ICMP unreachable seen before,
          // no route) is gone; the socket itself stays usable.
          TTCN_warning("IPL4 %s: connection %d: datagram of %zu octets not sent: %s",
                       port.get_name(), c.id, p.data.size(), errno_text(e).c_str());
          c.tx.pop_front();
          continue;
        }
        TTCN_warning("IPL4 %s: connection %d: send failed: %s", port.get_name(), c.id,
                     errno_text(e).c_str());
        lose(c, "broke");
        return false;
      }
      if (c.kind == Kind::Tcp) {
        p.offset += n;
        // TCP may take only a part. Of 100000 octets the first call might accept 65536; the next
        // one then starts at offset 65536 with 34464 left. UDP and SCTP messages go out whole, so
        // they are removed after one successful call.
        if (p.offset < p.data.size()) continue;
      }
      c.tx.pop_front();
    }
    // An idle socket is nearly always writable, so leaving the write event on would wake the
    // process again and again with nothing to send.
    if (c.tx.empty() && !c.connecting) port.Handler_Remove_Fd_Write(c.fd.get());
    return true;
  }

  // Checks the target, builds a Packet and queues it. A message that cannot be sent is dropped
  // with a warning, since a send operation has no Result to return. A non-null rhost marks a
  // send-to, and proto only matters for SCTP.
  void send(int id, const ProtoTuple *proto, const OCTETSTRING& msg, const std::string *rhost, int rport)
  {
    Conn *c = find(id);
    if (c == nullptr) {
      TTCN_warning("IPL4 %s: send on connection %d, which does not exist (closed?); "
                   "%d octets dropped", port.get_name(), id, msg.lengthof());
      return;
    }
    if (is_listener(c->kind)) {
      TTCN_warning("IPL4 %s: send on listening connection %d; %d octets dropped",
                   port.get_name(), id, msg.lengthof());
      return;
    }
    Packet p;
    // The octets are copied because the packet may wait in the queue long after the user's message
    // is gone.
    p.data.assign(reinterpret_cast<const char *>((const unsigned char *)msg), msg.lengthof());
    if (rhost != nullptr) {
      if (c->kind != Kind::Udp) {
        // The given destination is ignored here, and the message goes to the connection's own
        // peer.
        TTCN_warning("IPL4 %s: send-to on stream connection %d: sent on the connection",
                     port.get_name(), id);
      } else {
        Addr a;
        std::string err;
        int fam = c->locName.find(':') != std::string::npos ? AF_INET6 : AF_INET;
        if (!resolve(*rhost, rport, fam, Kind::Udp, a, err)) {
          TTCN_warning("IPL4 %s: send-to on connection %d: %s; datagram dropped", port.get_name(),
                       id, err.c_str());
          return;
        }
        // Kept in the packet and not in the connection, so queued datagrams can go to different
        // peers.
        p.has_dest = true;
        p.dest = a.ss;
        p.dest_len = a.len;
      }
    } else if (c->kind == Kind::Udp && !c->has_peer) {
      TTCN_warning("IPL4 %s: send on UDP connection %d that has no peer: use ASP_SendTo or "
                   "f_IPL4_connect; datagram dropped", port.get_name(), id);
      return;
    }
    if (c->kind == Kind::Sctp) {
      // Set for every SCTP message. Without values from the user, stream 0 and identifier 0 are
      // used.
      p.has_sinfo = true;
      if (proto != nullptr && proto->get_selection() == ProtoTuple::ALT_sctp) {
        const SctpTuple& t = proto->sctp();
        if (t.sinfo__stream().ispresent()) p.stream = (int)t.sinfo__stream()();
        // The identifier is an unsigned 32-bit number, so values above 2147483647 do not fit an
        // int and are read as long long.
        if (t.sinfo__ppid().ispresent()) p.ppid = (unsigned)t.sinfo__ppid()().get_long_long_val();
      }
    }
    dbg("connection %d: sending %d octets", id, msg.lengthof());
    c->tx.push_back(std::move(p));
    // With older packets ahead, a connect or a write event is already pending and will drain the
    // queue in order. Only the first packet has to start the writing itself.
    if (c->tx.size() == 1) flush(*c);
  }

  // Takes one pending connection per call and announces it with an opened event. The new
  // connection is in the maps before the event is queued, so its id is valid when the user gets
  // it.
  void accept_on(Conn& l)
  {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    Fd fd(accept4(l.fd.get(), reinterpret_cast<sockaddr *>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) {
      // The waiting client may have given up before accept ran. That and a would-block or
      // interrupted call are normal, so they cause no warning.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
        TTCN_warning("IPL4 %s: accept on connection %d failed: %s", port.get_name(), l.id,
                     errno_text(errno).c_str());
      }
      return;
    }
    Conn c;
    c.id = next_id++;
    c.kind = l.kind == Kind::TcpListen ? Kind::Tcp : Kind::Sctp;
    c.fd = std::move(fd);
    c.has_peer = true;
    // User data and framing come from the listener as they are now. Changing them on the listener
    // later does not affect connections already accepted.
    c.userData = l.userData;
    inherit_framing(c, l.msgLen, l.msgLenArgs);
    name_of(reinterpret_cast<sockaddr *>(&ss), len, c.remName, c.remPort);
    fill_local(c);
    Conn& added = add(std::move(c));
    dbg("connection %d accepted from %s:%d", added.id, added.remName.c_str(), added.remPort);
    PortEvent ev;
    ConnectionOpenedEvent& o = ev.connOpened();
    o.connId() = added.id;
    o.remName() = added.remName.c_str();
    o.remPort() = added.remPort;
    o.locName() = added.locName.c_str();
    o.locPort() = added.locPort;
    o.proto() = proto_of(added);
    o.userData() = added.userData;
    port.incoming_message(ev);
  }

  void read_tcp(Conn& c)
  {
    char buf[kReadChunk];
    ssize_t n = recv(c.fd.get(), buf, sizeof buf, 0);
    // c no longer exists if the connection was lost, so nothing may touch it after a true result.
    if (stream_ended(c, n)) return;
    c.rx.append(buf, n);
    // Must stay the last step, since frame() may drop the connection.
    frame(c);
  }

  // Result of a stream socket's read: true when nothing was read, either for
  // now (would block, interrupted) or for good (the connection is lost).
  bool stream_ended(Conn& c, ssize_t n)
  {
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
      TTCN_warning("IPL4 %s: connection %d: receive failed: %s", port.get_name(), c.id,
                   errno_text(errno).c_str());
      lose(c, "broke");
      return true;
    }
    // A read of 0 octets is the orderly end of the stream. Input left in rx can no longer be
    // completed, and lose() warns about it.
    if (n == 0) {
      lose(c, "closed by the peer");
      return true;
    }
    return false;
  }

  void read_udp(Conn& c)
  {
    // One buffer serves the UDP sockets of this port in turn, which works because deliver() copies
    // the data before returning.
    std::vector<char>& buf = dgram;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ssize_t n = recvfrom(c.fd.get(), buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&ss), &len);
    // Unlike a stream, 0 is not an end here: an empty datagram is valid and is delivered as an
    // empty message.
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // ECONNREFUSED after an ICMP port unreachable for an earlier datagram:
        // the socket stays open, the peer may come up later.
        dbg("connection %d: receive: %s", c.id, errno_text(errno).c_str());
      }
      return;
    }
    std::string host;
    int rport = -1;
    name_of(reinterpret_cast<sockaddr *>(&ss), len, host, rport);
    // The sender is passed explicitly, since a UDP socket without a peer can hear from a different
    // host with each datagram.
    deliver(c, buf.data(), n, &host, rport);
  }

  // Translates a kernel notification into a sctpEvent for the user. It leaves the connection open,
  // even on a lost association; the closing follows from stream_ended() when a read returns 0 or
  // an error.
  void on_sctp_notification(Conn& c, const char *data, size_t len)
  {
    if (len < 8) return;  // sn_type, sn_flags, sn_length
    const auto *sn = reinterpret_cast<const union sctp_notification *>(data);
    PortEvent ev;
    switch (sn->sn_header.sn_type) {
    case SCTP_ASSOC_CHANGE: {
      // The common header alone does not promise the full structure, so the length is checked
      // before its fields are read.
      if (len < sizeof(sctp_assoc_change)) return;
      SctpAssocChange& a = ev.sctpEvent().sctpAssocChange();
      a.clientId() = c.id;
      switch (sn->sn_assoc_change.sac_state) {
      case SCTP_COMM_UP: a.sac__state() = SAC__STATE::SCTP__COMM__UP; break;
      case SCTP_COMM_LOST: a.sac__state() = SAC__STATE::SCTP__COMM__LOST; break;
      case SCTP_RESTART: a.sac__state() = SAC__STATE::SCTP__RESTART; break;
      case SCTP_SHUTDOWN_COMP: a.sac__state() = SAC__STATE::SCTP__SHUTDOWN__COMP; break;
      case SCTP_CANT_STR_ASSOC: a.sac__state() = SAC__STATE::SCTP__CANT__STR__ASSOC; break;
      default: a.sac__state() = SAC__STATE::SCTP__UNKNOWN__SAC__STATE; break;
      }
      ProtoTuple p = proto_of(c);
      p.sctp().assocId() = (int)sn->sn_assoc_change.sac_assoc_id;
      a.proto() = p;
      break;
    }
    case SCTP_PEER_ADDR_CHANGE: {
      if (len < sizeof(sctp_paddr_change)) return;
      SctpPeerAddrChange& a = ev.sctpEvent().sctpPeerAddrChange();
      a.clientId() = c.id;
      switch (sn->sn_paddr_change.spc_state) {
      case SCTP_ADDR_AVAILABLE: a.spc__state() = SPC__STATE::SCTP__ADDR__AVAILABLE; break;
      case SCTP_ADDR_UNREACHABLE: a.spc__state() = SPC__STATE::SCTP__ADDR__UNREACHABLE; break;
      case SCTP_ADDR_REMOVED: a.spc__state() = SPC__STATE::SCTP__ADDR__REMOVED; break;
      case SCTP_ADDR_ADDED: a.spc__state() = SPC__STATE::SCTP__ADDR__ADDED; break;
      case SCTP_ADDR_MADE_PRIM: a.spc__state() = SPC__STATE::SCTP__ADDR__MADE__PRIM; break;
      case SCTP_ADDR_CONFIRMED: a.spc__state() = SPC__STATE::SCTP__ADDR__CONFIRMED; break;
      default: a.spc__state() = SPC__STATE::SCTP__UNKNOWN__SPC__STATE; break;
      }
      break;
    }
    case SCTP_SHUTDOWN_EVENT:
      ev.sctpEvent().sctpShutDownEvent().clientId() = c.id;
      break;
    // Kinds without a case produce no event.
    default:
      return;
    }
    port.incoming_message(ev);
  }

  // Reads one piece of an SCTP message, or of a notification, and hands it on once it is complete.
  // The kernel keeps the message boundaries, so the framing function is not used.
  void read_sctp(Conn& c)
  {
    char buf[kReadChunk];
    char cbuf[CMSG_SPACE(sizeof(sctp_sndrcvinfo)) + 64];
    iovec iov{buf, sizeof buf};
    msghdr mh{};
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    mh.msg_control = cbuf;
    mh.msg_controllen = sizeof cbuf;
    ssize_t n = recvmsg(c.fd.get(), &mh, 0);
    if (stream_ended(c, n)) return;
    // A message larger than the buffer comes in pieces; MSG_EOR ends it.
    c.rx.append(buf, n);
    // For a message of 100000 octets the first read can bring at most 65536 and lacks MSG_EOR; the
    // pieces wait in rx until the read that brings the flag.
    if (!(mh.msg_flags & MSG_EOR)) return;
    std::string msg;
    // Emptied before the message is handed on, so the next one starts with a clean buffer.
    msg.swap(c.rx);
    if (mh.msg_flags & MSG_NOTIFICATION) {
      on_sctp_notification(c, msg.data(), msg.size());
      return;
    }
    ProtoTuple p = proto_of(c);
    for (cmsghdr *cm = CMSG_FIRSTHDR(&mh); cm != nullptr; cm = CMSG_NXTHDR(&mh, cm)) {
      if (cm->cmsg_level == IPPROTO_SCTP && cm->cmsg_type == SCTP_SNDRCV) {
        sctp_sndrcvinfo sinfo;
        // Copied out instead of read through a cast pointer, which avoids relying on the alignment
        // of the control buffer.
        memcpy(&sinfo, CMSG_DATA(cm), sizeof sinfo);
        p.sctp().sinfo__stream() = (int)sinfo.sinfo_stream;
        INTEGER ppid;
        // Back to host order, and through long long because the upper half of the unsigned 32-bit
        // range does not fit an int.
        ppid.set_long_long_val(ntohl(sinfo.sinfo_ppid));
        p.sctp().sinfo__ppid() = ppid;
        p.sctp().assocId() = (int)sinfo.sinfo_assoc_id;
      }
    }
    deliver(c, msg.data(), msg.size(), nullptr, -1, &p);
  }

  // Finds out how a non-blocking connect ended, called from the first read, write or error event
  // on the socket. On success it sends what was queued meanwhile; on failure the connection is
  // dropped.
  void connect_done(Conn& c)
  {
    int err = 0;
    socklen_t len = sizeof err;
    // The result of the attempt is stored in the socket's SO_ERROR, where 0 means connected.
    if (getsockopt(c.fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
      TTCN_warning("IPL4 %s: connection %d to %s:%d failed: %s", port.get_name(), c.id,
                   c.remName.c_str(), c.remPort, errno_text(err).c_str());
      c.tx.clear();
      // connect() has already returned success with this id, so the closed event is how the user
      // learns of the failure.
      lose(c, "failed");
      return;
    }
    c.connecting = false;
    // Read again because the local address may not have been settled while the attempt was under
    // way.
    fill_local(c);
    dbg("connection %d established", c.id);
    if (c.tx.empty()) {
      port.Handler_Remove_Fd_Write(c.fd.get());
    } else {
      flush(c);
    }
  }

  // Entry point for read events, and for error events too, through Handle_Fd_Event_Error.
  void readable(int fd)
  {
    auto it = by_fd.find(fd);
    // An event may still arrive for a descriptor that an earlier handler has dropped; it is
    // ignored.
    if (it == by_fd.end()) return;
    Conn *c = find(it->second);
    if (c == nullptr) return;
    if (c->connecting) {
      // A refused connect shows up as an error event before writability.
      connect_done(*c);
      return;
    }
    switch (c->kind) {
    case Kind::TcpListen:
    case Kind::SctpListen: accept_on(*c); break;
    case Kind::Tcp: read_tcp(*c); break;
    case Kind::Udp: read_udp(*c); break;
    case Kind::Sctp: read_sctp(*c); break;
    }
  }

  // Either the pending connect has ended or there is room again for queued messages.
  void writable(int fd)
  {
    auto it = by_fd.find(fd);
    if (it == by_fd.end()) return;
    Conn *c = find(it->second);
    if (c == nullptr) return;
    if (c->connecting) {
      connect_done(*c);
    } else {
      flush(*c);
    }
  }

  // Closes everything without closed events and without a warning about unsent messages. The
  // descriptors leave the event handler while they are still open; clearing conns then closes
  // them.
  void close_all()
  {
    for (auto& kv : conns) port.Handler_Remove_Fd(kv.second.fd.get());
    by_fd.clear();
    conns.clear();
  }
};

IPL4asp__PT_PROVIDER::IPL4asp__PT_PROVIDER(const char *par_port_name)
    : PORT(par_port_name), impl(new Impl(*this))
{
}

// Destroying the connections alone would close the sockets but leave their descriptors registered
// with the event handler.
IPL4asp__PT_PROVIDER::~IPL4asp__PT_PROVIDER()
{
  impl->close_all();
}

void IPL4asp__PT_PROVIDER::set_parameter(const char *name, const char *value)
{
  if (strcmp(name, "debug") == 0) {
    // The value is compared without regard to case. Anything other than yes or true turns
    // debugging off.
    impl->debug = strcasecmp(value, "yes") == 0 || strcasecmp(value, "true") == 0;
  } else {
    TTCN_warning("IPL4 %s: unknown test port parameter %s", get_name(), name);
  }
}

void IPL4asp__PT_PROVIDER::Handle_Fd_Event_Error(int fd)
{
  // Errors show up as a failed read or write; let the readable path find it.
  impl->readable(fd);
}

void IPL4asp__PT_PROVIDER::Handle_Fd_Event_Writable(int fd) { impl->writable(fd); }

void IPL4asp__PT_PROVIDER::Handle_Fd_Event_Readable(int fd) { impl->readable(fd); }

void IPL4asp__PT_PROVIDER::user_map(const char *) {}

// Unmapping ends the port's sockets. The default framing and the id counter stay as they are for
// the next mapping.
void IPL4asp__PT_PROVIDER::user_unmap(const char *) { impl->close_all(); }

void IPL4asp__PT_PROVIDER::user_start() {}

void IPL4asp__PT_PROVIDER::user_stop() {}

void IPL4asp__PT_PROVIDER::outgoing_send(const ASP__Send& s)
{
  // The pointer into s is only used during the call. A null host marks a send to the connection's
  // own peer.
  impl->send((int)s.connId(), s.proto().ispresent() ? &s.proto()() : nullptr, s.msg(), nullptr, -1);
}

void IPL4asp__PT_PROVIDER::outgoing_send(const ASP__SendTo& s)
{
  std::string host = (const char *)s.remName();
  impl->send((int)s.connId(), s.proto().ispresent() ? &s.proto()() : nullptr, s.msg(), &host,
             (int)s.remPort());
}

Result IPL4asp__PT_PROVIDER::listen(const CHARSTRING& locName, const INTEGER& locPort,
                                    const ProtoTuple& proto, const OptionList& options)
{
  return impl->listen((const char *)locName, (int)locPort, proto, options);
}

Result IPL4asp__PT_PROVIDER::connect(const CHARSTRING& remName, const INTEGER& remPort,
                                     const CHARSTRING& locName, const INTEGER& locPort,
                                     const INTEGER& connId, const ProtoTuple& proto,
                                     const OptionList& options)
{
  return impl->connect((const char *)remName, (int)remPort, (const char *)locName, (int)locPort,
                       (int)connId, proto, options);
}

// The protocol argument is not needed, as the id alone identifies the connection.
Result IPL4asp__PT_PROVIDER::close(const INTEGER& connId, const ProtoTuple&)
{
  return impl->close((int)connId);
}

// Attaches a number that comes back in the connection's events and received messages. Set on a
// listener, it is handed to the connections accepted afterwards.
Result IPL4asp__PT_PROVIDER::setUserData(const INTEGER& connId, const INTEGER& userData)
{
  Conn *c = impl->find((int)connId);
  if (c == nullptr) {
    return impl->fail("setUserData", PortError::ERROR__INVALID__CONNECTION, 0,
                      "no connection " + std::to_string((int)connId));
  }
  c->userData = (int)userData;
  return success(c->id);
}

// On an unknown id the out parameter is left untouched, so the caller has to check the Result
// first.
Result IPL4asp__PT_PROVIDER::getUserData(const INTEGER& connId, INTEGER& userData)
{
  Conn *c = impl->find((int)connId);
  if (c == nullptr) {
    return impl->fail("getUserData", PortError::ERROR__INVALID__CONNECTION, 0,
                      "no connection " + std::to_string((int)connId));
  }
  userData = c->userData;
  return success(c->id);
}

// Installs a framing function for one connection, or with id -1 as the default for sockets opened
// later. Connections that already exist keep theirs when the default changes. UDP and SCTP reads
// deliver their messages without asking this function.
void IPL4asp__PT_PROVIDER::setGetMsgLen(const INTEGER& connId, const f__getMsgLen& f,
                                        const ro__integer& msgLenArgs)
{
  int id = (int)connId;
  if (!f.is_bound()) {
    TTCN_error("IPL4 %s: setGetMsgLen with an unbound function reference", get_name());
  }
  // A copy on the heap, so the function stays available after the caller's variable is gone and
  // can be shared by several connections.
  auto fn = std::make_shared<f__getMsgLen>(f);
  if (id == -1) {
    impl->defaultMsgLen = fn;
    impl->defaultMsgLenArgs = msgLenArgs;
    return;
  }
  Conn *c = impl->find(id);
  if (c == nullptr) {
    TTCN_warning("IPL4 %s: setGetMsgLen: no connection %d", get_name(), id);
    return;
  }
  c->msgLen = fn;
  c->msgLenArgs = msgLenArgs;
  // Octets that came before the framing was installed are framed now.
  impl->frame(*c);
}

// The functions from here on only pass their arguments to the matching method. They take the
// provider by reference, so the bodies made by IPL4_CTRLFUNCT_BODIES can call them with a port
// class derived from it.
Result f__IPL4__PROVIDER__listen(IPL4asp__PT_PROVIDER& portRef, const CHARSTRING& locName,
                                 const INTEGER& locPort, const ProtoTuple& proto,
                                 const OptionList& options)
{
  return portRef.listen(locName, locPort, proto, options);
}

Result f__IPL4__PROVIDER__connect(IPL4asp__PT_PROVIDER& portRef, const CHARSTRING& remName,
                                  const INTEGER& remPort, const CHARSTRING& locName,
                                  const INTEGER& locPort, const INTEGER& connId,
                                  const ProtoTuple& proto, const OptionList& options)
{
  return portRef.connect(remName, remPort, locName, locPort, connId, proto, options);
}

Result f__IPL4__PROVIDER__close(IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId,
                                const ProtoTuple& proto)
{
  return portRef.close(connId, proto);
}

Result f__IPL4__PROVIDER__setUserData(IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId,
                                      const INTEGER& userData)
{
  return portRef.setUserData(connId, userData);
}

Result f__IPL4__PROVIDER__getUserData(IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId,
                                      INTEGER& userData)
{
  return portRef.getUserData(connId, userData);
}

// f is not const here, to match the inout parameter of the external function, but it is only read
// and copied.
void f__IPL4__PROVIDER__setGetMsgLen(IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId,
                                     f__getMsgLen& f, const ro__integer& msgLenArgs)
{
  portRef.setGetMsgLen(connId, f, msgLenArgs);
}

}  // namespace IPL4asp__PortType
