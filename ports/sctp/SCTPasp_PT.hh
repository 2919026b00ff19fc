// Provider of the SCTP test port SCTPasp_PT over Linux one-to-one SCTP sockets
// (SOCK_STREAM, IPPROTO_SCTP).  The port class generated from
// SCTPasp_PortType derives from it.
//
// Test-port parameters (names exact, yes/no/enabled/disabled in any case):
//   simple_mode            no: normal mode, every association named by its
//                          client_id; yes: client, server or reconnect mode
//   server_mode, reconnect simple server mode / reconnect mode
//   reconnect_max_attempts attempts of a reconnection (6)
//   server_backlog         backlog of every listen (1)
//   local_IP_address, local_port, peer_IP_address, peer_port
//   sinit_num_ostreams, sinit_max_instreams, sinit_max_attempts,
//   sinit_max_init_timeo   struct sctp_initmsg of every new socket (64 64 0 0)
//   sctp_association_event, sctp_address_event, sctp_send_failure_event,
//   sctp_peer_error_event, sctp_shutdown_event, sctp_partial_delivery_event,
//   sctp_adaption_layer_event   enabled (default) or disabled
//   debug                  yes: debug lines in the log
//   send_timeout           seconds a message waits for room in a full send
//                          buffer (5): then it is reported undelivered with
//                          ASP_SCTP_SENDMSG_ERROR, so that no send blocks the
//                          component past its stop (the executor's kill timer)
//
// The simple modes connect with a blocking socket, and the reconnect mode
// sleeps between its attempts: those, unused by the suite, are bounded only by
// the kernel's INIT retransmissions and reconnect_max_attempts.
#ifndef SCTPasp_PT_HH
#define SCTPasp_PT_HH

#include <TTCN3.hh>

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The generated header of the port's module must not be included here.
namespace SCTPasp__Types {
class ASP__SCTP;
class ASP__SCTP__Connect;
class ASP__SCTP__ConnectFrom;
class ASP__SCTP__Listen;
class ASP__SCTP__SetSocketOptions;
class ASP__SCTP__Close;
class ASP__SCTP__ASSOC__CHANGE;
class ASP__SCTP__PEER__ADDR__CHANGE;
class ASP__SCTP__SEND__FAILED;
class ASP__SCTP__REMOTE__ERROR;
class ASP__SCTP__SHUTDOWN__EVENT;
class ASP__SCTP__PARTIAL__DELIVERY__EVENT;
class ASP__SCTP__ADAPTION__INDICATION;
class ASP__SCTP__Connected;
class ASP__SCTP__SENDMSG__ERROR;
class ASP__SCTP__RESULT;
}  // namespace SCTPasp__Types

namespace SCTPasp__PortType {

// Number of switches of struct sctp_event_subscribe this provider knows.
constexpr int kEventSwitches = 14;

class SCTPasp__PT_PROVIDER : public PORT {
 public:
  explicit SCTPasp__PT_PROVIDER(const char* par_port_name = nullptr);
  ~SCTPasp__PT_PROVIDER() override;

  void set_parameter(const char* parameter_name,
                     const char* parameter_value) override;

 protected:
  void Handle_Fd_Event_Error(int fd) override;
  void Handle_Fd_Event_Writable(int fd) override;
  void Handle_Fd_Event_Readable(int fd) override;

  void user_map(const char* system_port) override;
  void user_unmap(const char* system_port) override;
  void user_start() override;
  void user_stop() override;

  void outgoing_send(const SCTPasp__Types::ASP__SCTP__Connect& send_par);
  void outgoing_send(const SCTPasp__Types::ASP__SCTP__ConnectFrom& send_par);
  void outgoing_send(const SCTPasp__Types::ASP__SCTP__Listen& send_par);
  void outgoing_send(
      const SCTPasp__Types::ASP__SCTP__SetSocketOptions& send_par);
  void outgoing_send(const SCTPasp__Types::ASP__SCTP__Close& send_par);
  void outgoing_send(const SCTPasp__Types::ASP__SCTP& send_par);

  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__ASSOC__CHANGE& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__PEER__ADDR__CHANGE& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__SEND__FAILED& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__REMOTE__ERROR& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__SHUTDOWN__EVENT& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__PARTIAL__DELIVERY__EVENT&
          incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__ADAPTION__INDICATION& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__Connected& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__SENDMSG__ERROR& incoming_par) = 0;
  virtual void incoming_message(
      const SCTPasp__Types::ASP__SCTP__RESULT& incoming_par) = 0;

 private:
  // One association socket (client table).
  struct ClientEntry {
    int fd = -1;
    bool free = true;
    bool partial = false;     // part of a record is in buf
    bool connecting = false;  // non-blocking connect in progress
    std::vector<unsigned char> buf;
    size_t received = 0;
    sockaddr_storage peer{};
    socklen_t peer_len = 0;
  };
  // One listening socket of normal mode (server table).
  struct ServerEntry {
    int fd = -1;
    bool free = true;
    std::string local_host;
    uint16_t local_port = 0;
  };
  enum class Recv { kWhole, kPart, kClosed, kAgain };
  // client_id of an ASP_SCTP_RESULT that names no socket (omitted).
  static constexpr int kOmitId = -2147483647 - 1;

  int map_put_item(int fd);
  int map_get_item(int fd) const;
  void map_delete_item_fd(int fd);
  void map_delete_item(int index);
  void map_delete_all();
  int map_put_item_server(int fd, const char* host, uint16_t port);
  int map_get_item_server(int fd) const;
  void map_delete_item_fd_server(int fd);
  void map_delete_item_server(int index);
  void map_delete_all_server();

  int fill_addr_struct(const char* host, int port, sockaddr_storage* addr,
                       socklen_t* len);
  int create_socket(int family);
  void setNonBlocking(int fd);
  void connect_outcome(int fd, const sockaddr_storage& peer, socklen_t len,
                       int rc, int err);
  void resolve_peer(const SCTPasp__Types::ASP__SCTP__Connect* c,
                    const SCTPasp__Types::ASP__SCTP__ConnectFrom* cf,
                    sockaddr_storage* addr, socklen_t* len, int* family);
  void deliver_result(int client_id, bool error, const char* message);
  void accept_on(int listen_fd, const char* host, uint16_t port,
                 bool report);
  Recv getmsg(int index, msghdr* msg);
  void handle_event(int fd, const unsigned char* notif, size_t len);
  void forced_reconnect(int attempts);
  void lost(int fd);
  bool set_events(int fd);

  void log(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
  [[noreturn]] void error(const char* fmt, ...) const
      __attribute__((format(printf, 2, 3)));

  bool simple_mode_ = false;
  bool reconnect_ = false;
  int reconnect_max_attempts_ = 6;
  bool server_mode_ = false;
  bool debug_ = false;
  int server_backlog_ = 1;
  double send_timeout_ = 5.0;
  std::string local_ip_ = "0.0.0.0";
  std::string peer_ip_;
  uint16_t local_port_ = 65535;
  uint16_t peer_port_ = 65535;
  bool local_port_given_ = false;
  bool peer_ip_given_ = false;
  bool peer_port_given_ = false;
  unsigned char events_[kEventSwitches] = {1, 1, 1, 1, 1, 1, 1, 1,
                                           0, 0, 0, 0, 0, 0};
  uint16_t initmsg_[4] = {64, 64, 0, 0};
  int fd_ = -1;          // current socket
  int receiving_fd_ = -1;
  std::vector<ClientEntry> clients_;
  std::vector<ServerEntry> servers_;
};

}  // namespace SCTPasp__PortType

#endif
