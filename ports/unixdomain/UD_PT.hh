// Provider of the Unix-domain socket port UD_PT (module UD_PortType).
//
// Test-port parameter "socket_type": STREAM (default), SEQPACKET or DGRAM, in
// any letter case; it applies to every socket opened afterwards.
//
// Connections (UD_connect, or accepted on a listener) and listeners
// (UD_listen) live in two tables whose slot index is the id of the UD_
// messages; the lowest free slot is taken and a table doubles when full.
// STREAM octets are cut into messages by a length function (see
// UD_PortType.f_UD_setGetMsgLen); SEQPACKET packets and DGRAM datagrams are
// one message each.
#ifndef UD_PT_HH
#define UD_PT_HH

#include <TTCN3.hh>

#include <sys/socket.h>
#include <sys/un.h>

#include <memory>
#include <string>
#include <vector>

// The generated header of the port's module must not be included here.
namespace UD__Types {
class UD__close;
class UD__listen;
class UD__shutdown;
class UD__connect;
class UD__send__data;
class UD__listen__result;
class UD__connect__result;
class UD__connected;
}  // namespace UD__Types

namespace UD__PortType {

class UD__PT_PROVIDER : public PORT {
 public:
  explicit UD__PT_PROVIDER(const char* par_port_name = nullptr);
  ~UD__PT_PROVIDER() override;

  void set_parameter(const char* parameter_name,
                     const char* parameter_value) override;

  // The length function hook: a callable that takes the buffered octets and
  // the argument list and returns the length of the first whole message, or
  // -1 while more octets are needed.  Null means "everything buffered".
  class LengthFunction {
   public:
    virtual ~LengthFunction() = default;
    virtual int operator()(const OCTETSTRING& stream) = 0;
    virtual std::unique_ptr<LengthFunction> clone() const = 0;
  };
  // connId -1: the default for connections opened afterwards.
  void set_length_function(int conn_id,
                           std::unique_ptr<LengthFunction> function);
  bool isConnIdValid(int id) const;

 protected:
  void Handle_Fd_Event_Error(int fd) override;
  void Handle_Fd_Event_Writable(int fd) override;
  void Handle_Fd_Event_Readable(int fd) override;

  void user_map(const char* system_port) override;
  void user_unmap(const char* system_port) override;
  void user_start() override;
  void user_stop() override;

  void outgoing_send(const UD__Types::UD__close& send_par);
  void outgoing_send(const UD__Types::UD__listen& send_par);
  void outgoing_send(const UD__Types::UD__shutdown& send_par);
  void outgoing_send(const UD__Types::UD__connect& send_par);
  void outgoing_send(const UD__Types::UD__send__data& send_par);

  virtual void incoming_message(
      const UD__Types::UD__connect__result& incoming_par) = 0;
  virtual void incoming_message(
      const UD__Types::UD__listen__result& incoming_par) = 0;
  virtual void incoming_message(
      const UD__Types::UD__connected& incoming_par) = 0;
  virtual void incoming_message(
      const UD__Types::UD__send__data& incoming_par) = 0;

 private:
  struct Conn {
    bool in_use = false;
    int fd = -1;
    std::string path;
    int msg_len = -1;  // STREAM: length of the next message once known
    std::vector<unsigned char> buf;  // STREAM: received, not yet delivered
    std::unique_ptr<LengthFunction> length;
  };
  struct Listener {
    bool in_use = false;
    int fd = -1;
    std::string path;
  };

  int choose_conn_slot();
  int choose_listener_slot();
  void fill_conn(int slot, int fd, const std::string& path);
  void free_conn(int slot, bool keep_fd_number);
  void receive_on(int slot);
  void frame(int slot);
  bool conn_in_use(int id) const;

  int socket_type_ = SOCK_STREAM;
  // How long one send waits for a peer that takes no data, and a connect for a
  // listener whose backlog is full (test-port parameter send_timeout, seconds).
  double send_timeout_ = 5.0;
  std::unique_ptr<LengthFunction> default_length_;
  std::unique_ptr<std::vector<Conn>> conns_;
  int conn_count_ = 0;
  std::unique_ptr<std::vector<Listener>> listeners_;
  int listener_count_ = 0;
};

}  // namespace UD__PortType

#endif
