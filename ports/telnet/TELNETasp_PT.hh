// Telnet client test port: one TCP connection to a command-line interface.
#ifndef TELNETasp__PT_HH
#define TELNETasp__PT_HH

#include "TELNETasp_PortType.hh"

#include <chrono>
#include <string>

namespace TELNETasp__PortType {

class TELNETasp__PT : public TELNETasp__PT_BASE {
public:
  TELNETasp__PT(const char *par_port_name = NULL);
  ~TELNETasp__PT();

  void set_parameter(const char *parameter_name, const char *parameter_value);

private:
  void Handle_Fd_Event_Error(int fd);
  void Handle_Fd_Event_Writable(int fd);
  void Handle_Fd_Event_Readable(int fd);

protected:
  void user_map(const char *system_port, Map_Params &params);
  void user_unmap(const char *system_port, Map_Params &params);
  void user_start();
  void user_stop();

  void outgoing_send(const CHARSTRING &send_par);
  void outgoing_send(const ASP__TelnetPrompts &send_par);
  void outgoing_send(const ASP__TelnetUnaskedGet &send_par);

private:
  using Clock = std::chrono::steady_clock;
  void connect_peer();
  std::string open_connection(Clock::time_point deadline);
  std::string await_greeting(Clock::time_point deadline);
  static int ms_left(Clock::time_point deadline);
  std::string peer() const;
  static std::string seconds(double s);
  void drain_socket();
  void log_unsolicited(const std::string &text);
  void close_connection();
  void write_all(const std::string &octets);
  void consume(const unsigned char *data, size_t len);
  void deliver_if_prompt();
  void report_closed(const std::string &reason);

  std::string remote_host_;
  int remote_port_ = -1;
  // The bound of the map (connection and first prompt) and of one send.
  double connect_timeout_ = 10.0;
  int fd_ = -1;
  bool fd_watched_ = false;  // fd_ is in the event handler's read set

  std::string prompt_prefix_;
  std::string last_command_;
  int awaiting_ = 0;         // commands sent whose answer has not come yet
  std::string text_;      // data received since the last prompt, telnet commands removed
  std::string pending_;   // an incomplete telnet command split over two reads
  std::string unasked_;   // the unasked lines since the last ASP_TelnetUnaskedGet
  std::string closed_reason_;  // why the connection failed or was lost, "" while it stands
};

}  // namespace TELNETasp__PortType

#endif
