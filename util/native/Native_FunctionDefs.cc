// Bodies of Native_Functions: thin wrappers around the C library's address
// and case conversions.
#include "Native_Functions.hh"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

namespace Native__Functions {

namespace {

// The text up to its first NUL, as the C library sees it.
std::string c_text(const CHARSTRING& s) { return std::string((const char *)s); }

OCTETSTRING octets(const void *p, size_t n)
{
  return OCTETSTRING(n, static_cast<const unsigned char *>(p));
}

void need(const OCTETSTRING& o, int n, const char *fn)
{
  if (o.lengthof() < n) {
    TTCN_error("%s: an address needs %d octets, got %d", fn, n, o.lengthof());
  }
}

// inet_aton accepts what inet_addr accepts but tells failure apart from the
// valid address 255.255.255.255, which inet_addr returns for both.
bool parse_v4(const CHARSTRING& addr, in_addr& a, const char *fn)
{
  std::string t = c_text(addr);
  if (inet_aton(t.c_str(), &a) == 0) {
    TTCN_warning("%s: \"%s\" is not an IPv4 address", fn, t.c_str());
    return false;
  }
  return true;
}

std::string ntoa(uint32_t network_order)
{
  in_addr a;
  a.s_addr = network_order;
  return std::string(inet_ntoa(a));  // static buffer: copied at once
}

}  // namespace

OCTETSTRING f__inet6__addr(const CHARSTRING& addr)
{
  std::string t = c_text(addr);
  unsigned char buf[16];
  int rc = inet_pton(AF_INET6, t.c_str(), buf);
  if (rc <= 0) {
    fprintf(stderr, "inet_pton failed: %d %s\n", rc, strerror(errno));
    TTCN_warning("f_inet6_addr: \"%s\" is not an IPv6 address", t.c_str());
    return OCTETSTRING(0, nullptr);
  }
  return octets(buf, sizeof buf);
}

OCTETSTRING f__inet__addr(const CHARSTRING& addr)
{
  in_addr a;
  if (!parse_v4(addr, a, "f_inet_addr")) return OCTETSTRING(0, nullptr);
  return octets(&a.s_addr, 4);
}

OCTETSTRING f__inet__haddr(const CHARSTRING& addr)
{
  in_addr a;
  if (!parse_v4(addr, a, "f_inet_haddr")) return OCTETSTRING(0, nullptr);
  uint32_t h = ntohl(a.s_addr);
  return octets(&h, 4);
}

CHARSTRING f__inet__ntoa(const OCTETSTRING& addr)
{
  need(addr, 4, "f_inet_ntoa");
  uint32_t n;
  memcpy(&n, (const unsigned char *)addr, 4);
  return CHARSTRING(ntoa(n).c_str());
}

CHARSTRING f__inet__hntoa(const OCTETSTRING& addr)
{
  need(addr, 4, "f_inet_hntoa");
  uint32_t h;
  memcpy(&h, (const unsigned char *)addr, 4);
  return CHARSTRING(ntoa(htonl(h)).c_str());
}

CHARSTRING f__inet6__ntoa(const OCTETSTRING& addr)
{
  need(addr, 16, "f_inet6_ntoa");
  char buf[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET6, (const unsigned char *)addr, buf, sizeof buf) == nullptr) {
    fprintf(stderr, "inet_ntop failed: %s\n", strerror(errno));
    return CHARSTRING("");
  }
  return CHARSTRING(buf);
}

CHARSTRING f__str__tolower(const CHARSTRING& str)
{
  std::string t = c_text(str);
  for (char& c : t) c = (char)tolower((unsigned char)c);
  return CHARSTRING(t.size(), t.data());
}

CHARSTRING f__str__toupper(const CHARSTRING& str)
{
  std::string t = c_text(str);
  for (char& c : t) c = (char)toupper((unsigned char)c);
  return CHARSTRING(t.size(), t.data());
}

// Local wall-clock time to the tenth of a second, "10:21:38.1": what a fail
// reason stamps a message with, so that it can be found in the MSC's log.
CHARSTRING f__clock__text()
{
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm t;
  localtime_r(&tv.tv_sec, &t);
  char buf[16];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d.%d", t.tm_hour, t.tm_min, t.tm_sec, (int)(tv.tv_usec / 100000));
  return CHARSTRING(buf);
}

// The host's clock, read alike by every process of the run.
FLOAT f__clock__now()
{
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return FLOAT((double)tv.tv_sec + (double)tv.tv_usec / 1e6);
}

// The runtime writes the stack outermost first, "a.ttcn:1(testcase:TC_x)->b.ttcn:2(function:f_y)";
// a place's file is the text before its last ':' ahead of the parenthesis.
CHARSTRING f__caller__outside(const CHARSTRING& file)
{
  char *stack = TTCN_Location::print_location(TRUE, TRUE, TRUE);
  std::string text = stack != nullptr ? stack : "";
  Free(stack);
  std::string own = c_text(file);
  own = own.substr(own.find_last_of('/') == std::string::npos ? 0 : own.find_last_of('/') + 1);
  std::vector<std::string> places;
  for (size_t pos = 0; pos <= text.size();) {
    size_t next = text.find("->", pos);
    if (next == std::string::npos) next = text.size();
    places.push_back(text.substr(pos, next - pos));
    pos = next + 2;
  }
  for (size_t k = places.size(); k-- > 0;) {
    const std::string& place = places[k];
    size_t paren = place.find('(');
    std::string where = place.substr(0, paren);
    size_t colon = where.rfind(':');
    std::string path = colon == std::string::npos ? where : where.substr(0, colon);
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!base.empty() && base != own) {
      size_t slash_in_place = place.find_last_of('/', paren == std::string::npos ? place.size() : paren);
      std::string shown = slash_in_place == std::string::npos ? place : place.substr(slash_in_place + 1);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      return CHARSTRING(shown.size(), shown.data());
    }
  }
  return CHARSTRING("");
}

// The notes of the run, one process's: the main component's lives through every test case
// of an executor run.
std::map<std::string, std::string>& run_notes()
{
  static std::map<std::string, std::string> notes;
  return notes;
}

void f__run__note__set(const CHARSTRING& key, const CHARSTRING& text)
{
  run_notes()[std::string((const char *)key, key.lengthof())] = std::string((const char *)text, text.lengthof());
}

CHARSTRING f__run__note__get(const CHARSTRING& key)
{
  const auto& notes = run_notes();
  auto it = notes.find(std::string((const char *)key, key.lengthof()));
  if (it == notes.end()) return CHARSTRING("");
  return CHARSTRING(it->second.size(), it->second.data());
}

namespace {

// A socket closed when it goes out of scope.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() { if (fd >= 0) close(fd); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// One connect to host:port within timeout_ms: "" where it was accepted, else why not.
std::string tcp_try(const std::string& host, int port, int timeout_ms)
{
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *res = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0) return std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
  std::string why = "no address";
  for (addrinfo *a = res; a != nullptr; a = a->ai_next) {
    Fd s(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol));
    if (s.fd < 0) { why = strerror(errno); continue; }
    if (connect(s.fd, a->ai_addr, a->ai_addrlen) == 0) { why = ""; break; }
    if (errno != EINPROGRESS) { why = strerror(errno); continue; }
    pollfd p{s.fd, POLLOUT, 0};
    int n = poll(&p, 1, timeout_ms);
    if (n == 0) { why = "no answer to the connect within " + std::to_string(timeout_ms) + " ms"; continue; }
    if (n < 0) { why = strerror(errno); continue; }
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
    if (err == 0) { why = ""; break; }
    why = strerror(err);
  }
  freeaddrinfo(res);
  return why;
}

}  // namespace

CHARSTRING f__tcp__accepts(const CHARSTRING& host, const INTEGER& portnum, const FLOAT& wait)
{
  int ms = static_cast<int>((double)wait * 1000.0);
  if (ms < 1) ms = 1;
  std::string why = tcp_try(c_text(host), (int)portnum, ms);
  return CHARSTRING(why.size(), why.data());
}

}  // namespace Native__Functions
