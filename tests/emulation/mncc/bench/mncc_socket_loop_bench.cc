// The reference for the MNCC benchmark: the same number of 1876-octet signal
// structures through a bare sequenced-packet socket pair, writer and reader in two
// threads, with no codec and no test components in between.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
	const long n = argc > 1 ? std::atol(argv[1]) : 20000;
	const size_t size = 1876;
	int sv[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv) != 0) {
		std::perror("socketpair");
		return 1;
	}
	auto start = std::chrono::steady_clock::now();
	std::thread writer([&] {
		std::vector<unsigned char> msg(size, 0);
		for (long i = 0; i < n; i++)
			if (send(sv[0], msg.data(), msg.size(), 0) != (ssize_t)msg.size()) {
				std::perror("send");
				std::exit(1);
			}
	});
	std::vector<unsigned char> buf(65535);
	for (long i = 0; i < n; i++)
		if (recv(sv[1], buf.data(), buf.size(), 0) != (ssize_t)size) {
			std::perror("recv");
			return 1;
		}
	writer.join();
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	std::printf("bare socket loop: %ld messages in %.3f s, %.0f messages/s\n", n, secs, n / secs);
	close(sv[0]);
	close(sv[1]);
	return 0;
}
