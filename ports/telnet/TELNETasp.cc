// Telnet client test port for VTY-style command-line interfaces.
//
// Only what a command line needs of telnet (RFC 854) is done: option requests
// are refused (DO -> WONT, WILL -> DONT), subnegotiations are skipped, IAC IAC
// is a data octet, CR NUL / CR LF become LF. The answer to a command is all
// text up to the next prompt.
//
// A command goes out with a bare LF: a VTY takes CR and LF each as an Enter,
// so CR LF would be the command and an empty second one, whose prompt then
// lands in the next answer. What the peer prints unasked between two commands
// (the outcome of something a command started) is logged and kept out of the
// answers: what came before the command was sent, and, from a peer that
// echoes, what came before the echo of the command.  It is handed over when
// asked for (ASP_TelnetUnaskedGet).

#include "TELNETasp_PT.hh"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TELNETasp__PortType {

namespace {

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// Holds the addrinfo list of one lookup.
struct AddrInfo {
  addrinfo *list = nullptr;
  ~AddrInfo() { if (list) freeaddrinfo(list); }
};

// The length of the prompt that starts at pos: "<prefix>", then an optional
// "(node)", then ">" or "#", then at most one blank; 0 when none starts there.
// A prompt ends the received text, or, when the peer goes on writing after it
// in the same burst, ends with its blank.
size_t prompt_at(const std::string &text, size_t pos, const std::string &prefix) {
  if (prefix.empty() || text.compare(pos, prefix.size(), prefix) != 0)
    return 0;
  size_t i = pos + prefix.size();
  if (i < text.size() && text[i] == '(') {
    size_t close = text.find(')', i);
    size_t eol = text.find('\n', i);
    if (close == std::string::npos || close > eol)
      return 0;
    i = close + 1;
  }
  if (i >= text.size() || (text[i] != '>' && text[i] != '#'))
    return 0;
  ++i;
  if (i < text.size() && text[i] == ' ')
    return i + 1 - pos;
  return i == text.size() ? i - pos : 0;
}

}  // namespace

TELNETasp__PT::TELNETasp__PT(const char *par_port_name) : TELNETasp__PT_BASE(par_port_name) {}

TELNETasp__PT::~TELNETasp__PT() { close_connection(); }

void TELNETasp__PT::set_parameter(const char *name, const char *value) {
  if (!strcmp(name, "remote_host")) {
    remote_host_ = value;
  } else if (!strcmp(name, "remote_port")) {
    char *end = nullptr;
    long p = strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || p < 1 || p > 65535)
      TTCN_error("%s: test-port parameter remote_port: \"%s\" is not a port number", get_name(), value);
    remote_port_ = static_cast<int>(p);
  } else if (!strcmp(name, "connect_timeout")) {
    char *end = nullptr;
    double t = strtod(value, &end);
    if (*value == '\0' || *end != '\0' || t <= 0)
      TTCN_error("%s: test-port parameter connect_timeout: \"%s\" is not a positive number", get_name(), value);
    connect_timeout_ = t;
  } else {
    TTCN_warning("%s: unknown test-port parameter %s", get_name(), name);
  }
}

void TELNETasp__PT::Handle_Fd_Event_Error(int fd) { Handle_Fd_Event_Readable(fd); }

void TELNETasp__PT::Handle_Fd_Event_Writable(int) {}

void TELNETasp__PT::Handle_Fd_Event_Readable(int fd) {
  unsigned char buf[4096];
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  if (n > 0) {
    consume(buf, static_cast<size_t>(n));
    deliver_if_prompt();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    return;
  std::string reason = n == 0 ? "connection closed by peer" : std::string("receive failed: ") + strerror(errno);
  close_connection();
  report_closed(reason);
}

void TELNETasp__PT::user_map(const char *, Map_Params &) { connect_peer(); }

void TELNETasp__PT::user_unmap(const char *, Map_Params &) { close_connection(); }

void TELNETasp__PT::user_start() {}

void TELNETasp__PT::user_stop() {}

void TELNETasp__PT::outgoing_send(const CHARSTRING &send_par) {
  last_command_.assign((const char *)send_par, send_par.lengthof());
  // A command must not carry a line end of its own: the peer would see two commands.
  if (last_command_.find_first_of("\r\n") != std::string::npos)
    TTCN_error("%s: a command must be one line: \"%s\"", get_name(), last_command_.c_str());
  // A command on a connection that failed or was lost is answered by that
  // loss, where its caller waits for the answer, not by a dynamic error.
  if (fd_ < 0) {
    report_closed(std::string(get_name()) + ": not connected, \"" + last_command_ + "\" not sent" +
                  (closed_reason_.empty() ? std::string() : " (" + closed_reason_ + ")"));
    return;
  }
  std::string wire;
  for (char c : last_command_) {
    wire += c;
    if (static_cast<unsigned char>(c) == IAC)
      wire += static_cast<char>(IAC);
  }
  if (awaiting_ == 0) {
    drain_socket();
    if (!text_.empty()) {
      log_unsolicited(text_);
      text_.clear();
    }
  }
  ++awaiting_;
  write_all(wire + "\n");
}

void TELNETasp__PT::outgoing_send(const ASP__TelnetPrompts &send_par) {
  prompt_prefix_ = (const char *)send_par.prefix();
  deliver_if_prompt();
}

// What the peer printed unasked so far: with no command awaiting its answer,
// every whole line it sent that the event loop has not read yet is unasked too.
void TELNETasp__PT::outgoing_send(const ASP__TelnetUnaskedGet &) {
  if (fd_ >= 0 && awaiting_ == 0) {
    drain_socket();
    deliver_if_prompt();
    size_t end = text_.rfind('\n');
    if (end != std::string::npos) {
      log_unsolicited(text_.substr(0, end + 1));
      text_.erase(0, end + 1);
    }
  }
  ASP__TelnetUnasked msg{CHARSTRING(unasked_.size(), unasked_.data())};
  unasked_.clear();
  incoming_message(msg);
}

// The map returns within connect_timeout whatever the peer does: the connect,
// then the greeting, share that one deadline. A failure is no dynamic error
// (that would make the verdict error and hide which peer failed): it comes to
// the test case as ASP_TelnetClosed, with this port's name and what it waited
// for, where its first command waits for an answer. A host name is looked up
// by the system's resolver, which only its own timeouts bound (resolv.conf):
// an address skips the lookup.
void TELNETasp__PT::connect_peer() {
  if (fd_ >= 0)
    return;
  if (remote_host_.empty() || remote_port_ < 0)
    TTCN_error("%s: test-port parameters remote_host and remote_port must be set", get_name());
  text_.clear();
  pending_.clear();
  unasked_.clear();
  awaiting_ = 0;
  closed_reason_.clear();
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(connect_timeout_ * 1000));
  std::string failure = open_connection(deadline);
  if (failure.empty())
    failure = await_greeting(deadline);
  if (!failure.empty()) {
    // a send of the greeting's option refusals may have reported it already
    bool reported = fd_ < 0 && failure == closed_reason_;
    close_connection();
    if (!reported)
      report_closed(failure);
    return;
  }
  Handler_Add_Fd_Read(fd_);
  fd_watched_ = true;
}

int TELNETasp__PT::ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Connects fd_ to the first address that answers; "" or why none did.
std::string TELNETasp__PT::open_connection(Clock::time_point deadline) {
  AddrInfo ai;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  std::string port = std::to_string(remote_port_);
  int rc = getaddrinfo(remote_host_.c_str(), port.c_str(), &hints, &ai.list);
  if (rc != 0)
    return std::string(get_name()) + ": cannot resolve " + remote_host_ + ": " + gai_strerror(rc);
  std::string last_error = "no address";
  for (addrinfo *a = ai.list; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      last_error = strerror(errno);
      continue;
    }
    if (connect(fd, a->ai_addr, a->ai_addrlen) < 0 && errno != EINPROGRESS) {
      last_error = strerror(errno);
      ::close(fd);
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    int pr;
    do
      pr = poll(&p, 1, ms_left(deadline));
    while (pr < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    if (pr <= 0) {
      last_error = pr == 0 ? "no answer within " + seconds(connect_timeout_) : strerror(errno);
      ::close(fd);
      continue;
    }
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
      last_error = strerror(err);
      ::close(fd);
      continue;
    }
    fd_ = fd;
    return "";
  }
  return std::string(get_name()) + ": cannot connect to " + peer() + ": " + last_error;
}

// A VTY greets with a banner and its first prompt. Reading it here, before any
// command goes out, keeps a slow greeting from being taken as the answer to
// the first command. "" or why no prompt came.
std::string TELNETasp__PT::await_greeting(Clock::time_point deadline) {
  auto ends_in_prompt = [this] {
    size_t end = text_.size();
    if (end > 0 && text_[end - 1] == ' ')
      --end;
    return end > 0 && (text_[end - 1] == '>' || text_[end - 1] == '#');
  };
  while (!ends_in_prompt()) {
    int left = ms_left(deadline);
    if (left == 0)
      return std::string(get_name()) + ": no prompt from " + peer() + " within " + seconds(connect_timeout_) +
             " of connecting (the peer accepted the connection but did not greet)";
    pollfd p{fd_, POLLIN, 0};
    int pr = poll(&p, 1, left);
    if (pr <= 0)
      continue;
    unsigned char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
      return std::string(get_name()) + ": connection to " + peer() + " lost before its first prompt: " +
             (n == 0 ? "closed by peer" : strerror(errno));
    if (n > 0)
      consume(buf, static_cast<size_t>(n));
    // a refusal of the peer's options that it did not take closed the connection
    if (fd_ < 0)
      return closed_reason_;
  }
  text_.clear();
  return "";
}

std::string TELNETasp__PT::peer() const { return remote_host_ + ":" + std::to_string(remote_port_); }

std::string TELNETasp__PT::seconds(double s) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.1f s", s);
  return buf;
}

// Takes in what the peer has sent and the event loop has not read yet: it
// precedes the command about to go out. A closed or failed connection is left
// for the event handler, which sees it again.
void TELNETasp__PT::drain_socket() {
  unsigned char buf[4096];
  for (;;) {
    ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0)
      consume(buf, static_cast<size_t>(n));
    else if (!(n < 0 && errno == EINTR))
      return;
  }
}

void TELNETasp__PT::log_unsolicited(const std::string &text) {
  size_t len = text.size();
  while (len > 0 && text[len - 1] == '\n')
    --len;
  TTCN_Logger::log(TTCN_Logger::PORTEVENT_UNQUALIFIED, "%s: output the peer sent unasked, answering no command: \"%.*s\"",
                   get_name(), static_cast<int>(len), text.c_str());
  if (len > 0)
    unasked_.append(text, 0, len).append("\n");
}

void TELNETasp__PT::close_connection() {
  if (fd_ < 0)
    return;
  // a connection given up during the map was never watched
  if (fd_watched_)
    Handler_Remove_Fd_Read(fd_);
  fd_watched_ = false;
  ::close(fd_);
  fd_ = -1;
}

void TELNETasp__PT::write_all(const std::string &octets) {
  size_t done = 0;
  while (done < octets.size()) {
    ssize_t n = ::send(fd_, octets.data() + done, octets.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A peer that reads nothing fills the socket: waited for within
      // connect_timeout, then given up as a lost connection, so that no send
      // blocks the component past its guard.
      pollfd p{fd_, POLLOUT, 0};
      int pr;
      do
        pr = poll(&p, 1, static_cast<int>(connect_timeout_ * 1000));
      while (pr < 0 && errno == EINTR);
      if (pr <= 0) {
        std::string reason = std::string(get_name()) + ": " + peer() + " took no data for " +
                             seconds(connect_timeout_) + ", " + std::to_string(octets.size() - done) +
                             " octets not sent";
        close_connection();
        report_closed(reason);
        return;
      }
    } else {
      std::string reason = std::string("send failed: ") + strerror(errno);
      close_connection();
      report_closed(reason);
      return;
    }
  }
}

void TELNETasp__PT::consume(const unsigned char *data, size_t len) {
  std::string in = pending_;
  in.append(reinterpret_cast<const char *>(data), len);
  pending_.clear();
  std::string reply;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c != IAC) {
      if (c == '\r') {
        // CR LF and CR NUL both mean a line end or a bare CR; keep one LF.
        if (i + 1 >= in.size()) {
          pending_ = in.substr(i);
          break;
        }
        text_ += '\n';
        i += (in[i + 1] == '\n' || in[i + 1] == '\0') ? 2 : 1;
        continue;
      }
      if (c != '\0')
        text_ += static_cast<char>(c);
      ++i;
      continue;
    }
    if (i + 1 >= in.size()) {
      pending_ = in.substr(i);
      break;
    }
    unsigned char cmd = static_cast<unsigned char>(in[i + 1]);
    if (cmd == IAC) {
      text_ += static_cast<char>(IAC);
      i += 2;
    } else if (cmd == DO || cmd == DONT || cmd == WILL || cmd == WONT) {
      if (i + 2 >= in.size()) {
        pending_ = in.substr(i);
        break;
      }
      unsigned char opt = static_cast<unsigned char>(in[i + 2]);
      if (cmd == DO)
        reply += {static_cast<char>(IAC), static_cast<char>(WONT), static_cast<char>(opt)};
      else if (cmd == WILL)
        reply += {static_cast<char>(IAC), static_cast<char>(DONT), static_cast<char>(opt)};
      i += 3;
    } else if (cmd == SB) {
      size_t end = in.find({static_cast<char>(IAC), static_cast<char>(SE)}, i + 2);
      if (end == std::string::npos) {
        pending_ = in.substr(i);
        break;
      }
      i = end + 2;
    } else {
      i += 2;  // NOP, GA and the other two-octet commands carry nothing for us
    }
  }
  if (!reply.empty() && fd_ >= 0)
    write_all(reply);
}

// Delivers every answer that a prompt has closed. The answer is the text
// before the line of the prompt; what follows the prompt stays for the next.
void TELNETasp__PT::deliver_if_prompt() {
  for (;;) {
    size_t at = 0, len = 0;
    while ((len = prompt_at(text_, at, prompt_prefix_)) == 0) {
      size_t line_end = text_.find('\n', at);
      if (line_end == std::string::npos)
        return;
      at = line_end + 1;
    }
    std::string answer = at == 0 ? std::string() : text_.substr(0, at - 1);
    std::string prompt = text_.substr(at, len);
    if (awaiting_ == 0) {
      // Unasked output that the peer closed with a new prompt answers nothing.
      log_unsolicited(text_.substr(0, at + len));
      text_.erase(0, at + len);
      continue;
    }
    text_.erase(0, at + len);
    --awaiting_;
    // A peer that echoes what it is sent puts the command first: it is not part
    // of the answer, and whatever came before it was sent unasked.
    size_t echo = std::string::npos;
    for (size_t pos = 0; !last_command_.empty();) {
      size_t end = pos + last_command_.size();
      if (answer.compare(pos, last_command_.size(), last_command_) == 0 &&
          (end == answer.size() || answer[end] == '\n')) {
        echo = pos;
        break;
      }
      size_t line_end = answer.find('\n', pos);
      if (line_end == std::string::npos)
        break;
      pos = line_end + 1;
    }
    if (echo != std::string::npos) {
      if (echo > 0)
        log_unsolicited(answer.substr(0, echo - 1));
      size_t end = echo + last_command_.size();
      answer.erase(0, end == answer.size() ? end : end + 1);
    }
    last_command_.clear();
    ASP__TelnetAnswer msg(CHARSTRING(answer.size(), answer.data()), CHARSTRING(prompt.size(), prompt.data()));
    incoming_message(msg);
  }
}

void TELNETasp__PT::report_closed(const std::string &reason) {
  closed_reason_ = reason;
  ASP__TelnetClosed msg{CHARSTRING(reason.size(), reason.data())};
  incoming_message(msg);
}

}  // namespace TELNETasp__PortType
