// The bare loop of the port benchmark: the same exchange as the TTCN-3 side
// (ping-pong for the round trip, a window of outstanding messages for the
// rate) straight on the sockets, and the echo peers both sides talk to.
//   port_bench sctp-echo <port> | ud-echo <path>
//   port_bench sctp-client <port> <n> <size> <window>
//   port_bench ud-client <path> <n> <size> <window>
// A client prints "<round trip in us> <messages per second>".
#include <netinet/in.h>
#include <netinet/sctp.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void die(const char* what) {
  perror(what);
  exit(1);
}

sockaddr_in v4(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

sockaddr_un unix_addr(const char* path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strncpy(a.sun_path, path, sizeof(a.sun_path) - 1);
  return a;
}

// One SCTP message (one record) or, on a stream socket, exactly size octets.
bool read_msg(int fd, bool sctp, std::vector<char>& buf, size_t size) {
  if (sctp) {
    ssize_t n = recv(fd, buf.data(), buf.size(), 0);
    return n > 0;
  }
  size_t got = 0;
  while (got < size) {
    ssize_t n = recv(fd, buf.data() + got, size - got, 0);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

void echo(int fd, bool sctp) {
  std::vector<char> buf(1 << 17);
  for (;;) {
    ssize_t n = recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    if (send(fd, buf.data(), n, MSG_NOSIGNAL) != n) break;
  }
  close(fd);
}

void serve(int srv, bool sctp) {
  if (listen(srv, 16) < 0) die("listen");
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    int c = accept(srv, nullptr, nullptr);
    if (c < 0) continue;
    std::thread(echo, c, sctp).detach();
  }
}

void client(int fd, bool sctp, int n, size_t size, int window) {
  std::vector<char> msg(size, 'x'), buf(size + 65536);
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  for (int i = 0; i < n; ++i) {
    if (send(fd, msg.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) die("send");
    if (!read_msg(fd, sctp, buf, size)) die("recv");
  }
  const double rtt = std::chrono::duration<double>(clock::now() - t0).count() / n;
  auto t1 = clock::now();
  int sent = 0, got = 0;
  while (got < n) {
    while (sent < n && sent - got < window) {
      if (send(fd, msg.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) die("send");
      ++sent;
    }
    if (!read_msg(fd, sctp, buf, size)) die("recv");
    ++got;
  }
  const double s = std::chrono::duration<double>(clock::now() - t1).count();
  printf("%.1f %.0f\n", rtt * 1e6, n / s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: see the head of port_bench.cc\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "sctp-echo" || mode == "sctp-client") {
    int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_SCTP);
    if (fd < 0) die("socket");
    sockaddr_in a = v4(atoi(argv[2]));
    if (mode == "sctp-echo") {
      int one = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0) die("bind");
      serve(fd, true);
    }
    if (argc < 6) return 2;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0) die("connect");
    client(fd, true, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    return 0;
  }
  if (mode == "ud-echo" || mode == "ud-client") {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) die("socket");
    sockaddr_un a = unix_addr(argv[2]);
    if (mode == "ud-echo") {
      unlink(argv[2]);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0) die("bind");
      serve(fd, false);
    }
    if (argc < 6) return 2;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0) die("connect");
    client(fd, false, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    return 0;
  }
  return 2;
}
