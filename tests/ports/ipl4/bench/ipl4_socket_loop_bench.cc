// The same round trips and windowed echo as IPL4asp_PT_Bench, on bare
// blocking sockets with an echo thread: what the loopback itself costs.
//   ipl4_socket_loop_bench [messages] [round trips] [window]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Must stay above 1, because the UDP echo thread takes a one-byte datagram as its stop signal.
constexpr int kSize = 32;

sockaddr_in loopback(int port)
{
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Binds to port 0 so that the kernel picks a free port, then reads the chosen port back into addr,
// which run uses as the connect target. A failed bind ends the process.
int bound_socket(int type, sockaddr_in& addr)
{
  int fd = socket(AF_INET, type, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  addr = loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    perror("bind");
    exit(1);
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  return fd;
}

// One recv on a stream may return fewer than n bytes, so the loop collects the rest. False means
// that the peer closed or recv failed.
bool read_full(int fd, char *buf, int n)
{
  for (int got = 0; got < n;) {
    ssize_t r = recv(fd, buf + got, n - got, 0);
    if (r <= 0) return false;
    got += r;
  }
  return true;
}

void run(const char *name, bool tcp, int messages, int round_trips, int window)
{
  sockaddr_in srv_addr;
  int srv = bound_socket(tcp ? SOCK_STREAM : SOCK_DGRAM, srv_addr);
  // Listening before the thread starts lets connect succeed even if accept has not run yet.
  if (tcp) listen(srv, 1);
  std::thread echo([&] {
    char buf[65536];
    if (tcp) {
      int c = accept(srv, nullptr, nullptr);
      int one = 1;
      // Without TCP_NODELAY small echoes could be held back waiting for acknowledgements, and the
      // figures would show that delay.
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ssize_t n;
      while ((n = recv(c, buf, sizeof buf, 0)) > 0) send(c, buf, n, 0);
      close(c);
    } else {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n;
      while ((n = recvfrom(srv, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len)) > 0) {
        if (n == 1) break;  // the stop datagram
        sendto(srv, buf, n, 0, reinterpret_cast<sockaddr *>(&from), len);
        // recvfrom overwrites len with the size of the sender's address, so it is restored before
        // the next call.
        len = sizeof from;
      }
    }
  });
  int cli = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
  int one = 1;
  if (tcp) setsockopt(cli, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // On UDP this only fixes the peer address, so plain send and recv work for both transports.
  if (connect(cli, reinterpret_cast<sockaddr *>(&srv_addr), sizeof srv_addr) != 0) {
    perror("connect");
    exit(1);
  }
  char msg[kSize] = {};
  char buf[kSize];
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  for (int i = 0; i < round_trips; ++i) {
    send(cli, msg, kSize, 0);
    read_full(cli, buf, kSize);
  }
  double rtt = std::chrono::duration<double>(clock::now() - t0).count() / round_trips;
  t0 = clock::now();
  int sent = 0, in_flight = 0;
  while (sent < messages) {
    // With a window of 32 the first pass sends 32 messages; after that each echo read frees one
    // slot for one send.
    while (in_flight < window && sent < messages) {
      send(cli, msg, kSize, 0);
      ++sent;
      ++in_flight;
    }
    read_full(cli, buf, kSize);
    --in_flight;
  }
  while (in_flight-- > 0) read_full(cli, buf, kSize);
  // Taken after the last outstanding echoes are drained, so the rate covers complete round trips.
  double elapsed = std::chrono::duration<double>(clock::now() - t0).count();
  printf("bare socket loop: %s rtt_us=%d msgs_per_s=%d\n", name, (int)(rtt * 1e6),
         (int)(messages / elapsed));
  // Ends the echo thread before the join, which would otherwise block: the half-close makes its
  // recv return 0, while UDP has no end of stream and needs the one-byte datagram.
  if (tcp) {
    shutdown(cli, SHUT_WR);
  } else {
    send(cli, msg, 1, 0);
  }
  echo.join();
  close(cli);
  close(srv);
}

}  // namespace

int main(int argc, char **argv)
{
  int messages = argc > 1 ? atoi(argv[1]) : 20000;
  int round_trips = argc > 2 ? atoi(argv[2]) : 2000;
  int window = argc > 3 ? atoi(argv[3]) : 32;
  run("tcp", true, messages, round_trips, window);
  run("udp", false, messages, round_trips, window);
  return 0;
}
