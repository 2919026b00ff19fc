// Unix-domain socket provider: AF_UNIX clients and listeners of one socket
// type, octets to and from the owning component, STREAM framing by a length
// function.
#include "UD_PT.hh"

#include "UD_Types.hh"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace UD__Types;

namespace UD__PortType {

namespace {

// One receive reads at most this much; a longer STREAM message is assembled
// over several receives.
constexpr size_t kReadSize = 65535;

UD__Result result(bool ok, const char* err) {
  UD__Result r;
  r.result__code() = ok ? UD__Result__code::UD__SUCCESS
                        : UD__Result__code::UD__ERROR;
  if (err == nullptr)
    r.err() = OMIT_VALUE;
  else
    r.err() = err;
  return r;
}

// sun_path holds 108 octets including the terminator; a longer path would be
// cut and silently name another socket.
bool fill_address(const char* path, sockaddr_un* addr, socklen_t* len) {
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  const size_t n = strlen(path);
  if (n >= sizeof(addr->sun_path)) return false;
  memcpy(addr->sun_path, path, n);
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + n);
  return true;
}

}  // namespace

UD__PT_PROVIDER::UD__PT_PROVIDER(const char* par_port_name)
    : PORT(par_port_name) {}

UD__PT_PROVIDER::~UD__PT_PROVIDER() {
  if (conns_ || listeners_) user_unmap(nullptr);
}

void UD__PT_PROVIDER::set_parameter(const char* name, const char* value) {
  if (strcmp(name, "send_timeout") == 0) {
    char* end = nullptr;
    double t = strtod(value, &end);
    if (*value == '\0' || *end != '\0' || t <= 0)
      TTCN_error("UD Test Port (%s): test-port parameter send_timeout: \"%s\" is not a positive number",
                 get_name(), value);
    send_timeout_ = t;
    return;
  }
  if (strcmp(name, "socket_type") != 0) return;
  if (strcasecmp(value, "STREAM") == 0)
    socket_type_ = SOCK_STREAM;
  else if (strcasecmp(value, "SEQPACKET") == 0)
    socket_type_ = SOCK_SEQPACKET;
  else if (strcasecmp(value, "DGRAM") == 0)
    socket_type_ = SOCK_DGRAM;
  else
    TTCN_warning("UD__PT_PROVIDER::set_parameter: %s: Invalid %s value '%s'",
                 get_name(), name, value);
}

void UD__PT_PROVIDER::Handle_Fd_Event_Error(int) {}
void UD__PT_PROVIDER::Handle_Fd_Event_Writable(int) {}
void UD__PT_PROVIDER::user_start() {}
void UD__PT_PROVIDER::user_stop() {}

void UD__PT_PROVIDER::user_map(const char*) {
  if (conns_)
    TTCN_error("UD Test Port (%s): Internal error: conn_list is not NULL when "
               "mapping.", get_name());
  conns_.reset(new std::vector<Conn>(10));
  conn_count_ = 0;
  if (listeners_)
    TTCN_error("UD Test Port (%s): Internal error: conn_list_server is not "
               "NULL when mapping.", get_name());
  listeners_.reset(new std::vector<Listener>(10));
  listener_count_ = 0;
}

void UD__PT_PROVIDER::user_unmap(const char*) {
  if (listeners_) {
    for (Listener& l : *listeners_) {
      if (!l.in_use) continue;
      Handler_Remove_Fd(l.fd, EVENT_ALL);
      close(l.fd);
      unlink(l.path.c_str());
    }
    listeners_.reset();
    listener_count_ = 0;
  }
  if (conns_) {
    for (Conn& c : *conns_) {
      if (!c.in_use) continue;
      Handler_Remove_Fd(c.fd, EVENT_ALL);
      close(c.fd);
    }
    conns_.reset();
    conn_count_ = 0;
  }
}

int UD__PT_PROVIDER::choose_conn_slot() {
  std::vector<Conn>& t = *conns_;
  if (conn_count_ < static_cast<int>(t.size())) {
    for (size_t i = 0; i < t.size(); ++i)
      if (!t[i].in_use) return static_cast<int>(i);
  }
  const size_t old = t.size();
  t.resize(old * 2);
  return static_cast<int>(old);
}

int UD__PT_PROVIDER::choose_listener_slot() {
  std::vector<Listener>& t = *listeners_;
  if (listener_count_ < static_cast<int>(t.size())) {
    for (size_t i = 0; i < t.size(); ++i)
      if (!t[i].in_use) return static_cast<int>(i);
  }
  const size_t old = t.size();
  t.resize(old * 2);
  return static_cast<int>(old);
}

void UD__PT_PROVIDER::fill_conn(int slot, int fd, const std::string& path) {
  Conn& c = (*conns_)[slot];
  c.in_use = true;
  c.fd = fd;
  c.path = path;
  c.msg_len = -1;
  c.buf.clear();
  c.length = default_length_ ? default_length_->clone() : nullptr;
  ++conn_count_;
  Handler_Add_Fd_Read(fd);
}

// keep_fd_number: a slot freed by the peer keeps its old descriptor number,
// one closed on request holds 0 (isConnIdValid tells them apart).
void UD__PT_PROVIDER::free_conn(int slot, bool keep_fd_number) {
  Conn& c = (*conns_)[slot];
  Handler_Remove_Fd(c.fd, EVENT_ALL);
  close(c.fd);
  c.in_use = false;
  if (!keep_fd_number) c.fd = 0;
  c.buf.clear();
  c.buf.shrink_to_fit();
  c.msg_len = -1;
  c.length.reset();
  --conn_count_;
}

bool UD__PT_PROVIDER::conn_in_use(int id) const {
  return conns_ && id >= 0 && id < static_cast<int>(conns_->size()) &&
         (*conns_)[id].in_use;
}

bool UD__PT_PROVIDER::isConnIdValid(int id) const {
  return conns_ && id >= 0 && id < static_cast<int>(conns_->size()) &&
         (*conns_)[id].fd > 0;
}

void UD__PT_PROVIDER::set_length_function(
    int conn_id, std::unique_ptr<LengthFunction> function) {
  if (conn_id == -1) {
    default_length_ = std::move(function);
    return;
  }
  if (!isConnIdValid(conn_id))
    TTCN_error("UD: cannot setGetMsgLen: connId %d not valid", conn_id);
  (*conns_)[conn_id].length = std::move(function);
}

void UD__PT_PROVIDER::outgoing_send(const UD__connect& send_par) {
  if (!conns_) TTCN_error("UD Test Port (%s): not mapped.", get_name());
  const char* path = send_par.path();
  sockaddr_un addr;
  socklen_t len;
  const int slot = choose_conn_slot();
  if (!fill_address(path, &addr, &len)) {
    incoming_message(UD__connect__result(
        slot, result(false, "Socket path too long")));
    return;
  }
  int fd = socket(AF_UNIX, socket_type_, 0);
  if (fd < 0) TTCN_error("Cannot open socket \n");
  if (socket_type_ == SOCK_DGRAM) {
    // An unbound datagram socket has no address a peer could answer to:
    // let the kernel give it an abstract one.
    sockaddr_un self{};
    self.sun_family = AF_UNIX;
    bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof(sa_family_t));
  }
  // A listener whose backlog is full (an MSC that hangs accepts nothing) would
  // block a blocking connect for as long as it hangs: the connect is tried
  // without blocking until send_timeout has passed.  The socket stays
  // non-blocking; receives and sends expect that.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(send_timeout_ * 1000));
  int rc;
  while ((rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), len)) < 0 &&
         (errno == EAGAIN || errno == EINTR) && std::chrono::steady_clock::now() < deadline)
    usleep(20000);
  if (rc < 0) {
    // The socket is given up at once: watched unconnected, it would report
    // a second, spurious end of connection.
    const bool full = errno == EAGAIN;
    close(fd);
    char why[160];
    snprintf(why, sizeof why, "Connect was unsuccessful: the listener took no connection within %.1f s",
             send_timeout_);
    incoming_message(UD__connect__result(
        slot, result(false, full ? why : "Connect was unsuccessful")));
    return;
  }
  fill_conn(slot, fd, path);
  incoming_message(UD__connect__result(slot, result(true, nullptr)));
}

void UD__PT_PROVIDER::outgoing_send(const UD__listen& send_par) {
  if (!listeners_) TTCN_error("UD Test Port (%s): not mapped.", get_name());
  const char* path = send_par.path();
  const int slot = choose_listener_slot();
  sockaddr_un addr;
  socklen_t len;
  if (!fill_address(path, &addr, &len)) {
    TTCN_warning("Socket path too long: %s", path);
    incoming_message(UD__listen__result(slot, result(false, nullptr)));
    return;
  }
  int fd = socket(AF_UNIX, socket_type_, 0);
  if (fd < 0) {
    TTCN_warning("Cannot open socket \n");
    incoming_message(UD__listen__result(slot, result(false, nullptr)));
    return;
  }
  unlink(path);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) < 0) {
    close(fd);
    TTCN_warning("Cannot bind port\n");
    incoming_message(UD__listen__result(slot, result(false, nullptr)));
    return;
  }
  if (listen(fd, 5) < 0) {
    close(fd);
    unlink(path);
    TTCN_warning("Error while listening");
    incoming_message(UD__listen__result(slot, result(false, nullptr)));
    return;
  }
  Listener& l = (*listeners_)[slot];
  l.in_use = true;
  l.fd = fd;
  l.path = path;
  ++listener_count_;
  Handler_Add_Fd_Read(fd);
  incoming_message(UD__listen__result(slot, result(true, nullptr)));
}

void UD__PT_PROVIDER::outgoing_send(const UD__send__data& send_par) {
  const int id = send_par.id();
  if (!conn_in_use(id))
    TTCN_error("UD Test Port (%s): UD_send_data: connection %d is not open.",
               get_name(), id);
  const int fd = (*conns_)[id].fd;
  const OCTETSTRING& data = send_par.data();
  const unsigned char* p = data;
  const size_t n = data.lengthof();
  // MSG_DONTWAIT and MSG_NOSIGNAL: a peer that has gone gives an error, not a
  // SIGPIPE that kills the component; a peer that reads nothing (an MSC that
  // hangs) fills the socket, and the send waits for room at most send_timeout,
  // then gives the connection up as the peer's close is reported. A send that
  // blocked without a bound would keep the component from its stop at the end
  // of the test case, and the executor would kill it (verdict error).
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(send_timeout_ * 1000));
  size_t done = 0;
  while (done < n) {
    ssize_t rc = send(fd, p + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (rc >= 0 && socket_type_ != SOCK_STREAM && static_cast<size_t>(rc) != n)
      TTCN_error("Write error: short write");
    if (rc > 0) {
      // A packet or datagram goes whole; a stream may take fewer octets than
      // offered: go on with the rest.
      done += rc;
    } else if (rc < 0 && errno == EINTR) {
      continue;
    } else if (rc < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        char why[160];
        snprintf(why, sizeof why, "the peer took no data for %.1f s, %zu of %zu octets not sent",
                 send_timeout_, n - done, n);
        TTCN_warning("UD Test Port (%s): connection %d: %s", get_name(), id, why);
        free_conn(id, true);
        incoming_message(UD__connect__result(id, result(false, why)));
        return;
      }
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, static_cast<int>(left));
    } else {
      TTCN_error("Write error: %s", rc < 0 ? strerror(errno) : "no progress");
    }
  }
}

void UD__PT_PROVIDER::outgoing_send(const UD__close& send_par) {
  const int id = send_par.id();
  if (!conn_in_use(id)) {
    TTCN_warning("UD Test Port (%s): UD_close: connection %d is not open.",
                 get_name(), id);
    return;
  }
  free_conn(id, false);
}

void UD__PT_PROVIDER::outgoing_send(const UD__shutdown& send_par) {
  const int id = send_par.id();
  if (!listeners_ || id < 0 || id >= static_cast<int>(listeners_->size()))
    return;
  Listener& l = (*listeners_)[id];
  if (!l.in_use) return;
  Handler_Remove_Fd(l.fd, EVENT_ALL);
  close(l.fd);
  unlink(l.path.c_str());
  l = Listener();
  --listener_count_;
}

void UD__PT_PROVIDER::Handle_Fd_Event_Readable(int fd) {
  if (!conns_ || !listeners_) return;
  for (size_t i = 0; i < conns_->size(); ++i) {
    if ((*conns_)[i].in_use && (*conns_)[i].fd == fd)
      receive_on(static_cast<int>(i));
  }
  for (size_t i = 0; i < listeners_->size(); ++i) {
    if (!(*listeners_)[i].in_use || (*listeners_)[i].fd != fd) continue;
    const std::string path = (*listeners_)[i].path;
    const int slot = choose_conn_slot();
    sockaddr_un peer;
    socklen_t len = sizeof(peer);
    int nfd = accept(fd, reinterpret_cast<sockaddr*>(&peer), &len);
    if (nfd < 0) {
      incoming_message(
          UD__connected(path.c_str(), slot, result(false, "Accept rejected")));
      continue;
    }
    fill_conn(slot, nfd, path);
    incoming_message(UD__connected(path.c_str(), slot, result(true, nullptr)));
  }
}

void UD__PT_PROVIDER::receive_on(int slot) {
  std::vector<unsigned char> chunk(kReadSize);
  const int fd = (*conns_)[slot].fd;
  ssize_t n;
  do n = recv(fd, chunk.data(), chunk.size(), 0); while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    free_conn(slot, true);
    incoming_message(UD__connect__result(
        slot, result(false, "Connection closed by remote peer")));
    return;
  }
  if (socket_type_ != SOCK_STREAM) {
    incoming_message(
        UD__send__data(OCTETSTRING(static_cast<int>(n), chunk.data()), slot));
    return;
  }
  std::vector<unsigned char>& buf = (*conns_)[slot].buf;
  buf.insert(buf.end(), chunk.begin(), chunk.begin() + n);
  frame(slot);
}

void UD__PT_PROVIDER::frame(int slot) {
  for (;;) {
    Conn& c = (*conns_)[slot];
    if (c.buf.empty()) return;
    if (!c.length) {
      c.msg_len = static_cast<int>(c.buf.size());
    } else if (c.msg_len == -1) {
      const int len = (*c.length)(
          OCTETSTRING(static_cast<int>(c.buf.size()), c.buf.data()));
      // 0 would deliver empty messages for ever, a value below -1 is no
      // length at all: either is a broken length function.
      if (len == 0 || len < -1)
        TTCN_error("UD Test Port (%s): the message length function of "
                   "connection %d returned %d.", get_name(), slot, len);
      c.msg_len = len;
    }
    if (c.msg_len == -1 || c.msg_len > static_cast<int>(c.buf.size())) return;
    const int len = c.msg_len;
    OCTETSTRING msg(len, c.buf.data());
    c.buf.erase(c.buf.begin(), c.buf.begin() + len);
    c.msg_len = -1;
    // The component may close the connection from within; nothing of the
    // slot is used after the delivery.
    incoming_message(UD__send__data(msg, slot));
    if (!conn_in_use(slot)) return;
  }
}

}  // namespace UD__PortType
