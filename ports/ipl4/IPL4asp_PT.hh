// Provider class of the IPL4 socket port (IPL4asp_PortType.IPL4asp_PT) and the
// socket control functions that every port built on it shares.
//
// A codec port that carries a protocol over these sockets is a dual-faced port
// ("user IPL4asp_PT ..."): its generated class derives from
// IPL4asp__PT_PROVIDER, so it owns the sockets itself.  Its *_CtrlFunct module
// declares f_IPL4_listen and the others for its own port type, and the bodies
// are one line in a .cc file beside that module:
//
//   #include "MGCP_CodecPort_CtrlFunct.hh"
//   #include "IPL4asp_CtrlFunct.hh"
//   namespace MGCP__CodecPort__CtrlFunct {
//   IPL4_CTRLFUNCT_BODIES(MGCP__CodecPort::MGCP__CODEC__PT)
//   }
//
// Everything runs on the owning component's thread, from the runtime's file
// descriptor event handler; no call blocks on the network.

#ifndef IPL4asp__PT_HH
#define IPL4asp__PT_HH

#include <TTCN3.hh>

#include <memory>

// The generated header of IPL4asp_PortType includes this file after the headers
// of the modules it imports, so these types are complete here; the forward
// declarations only document what the provider deals in.
namespace Socket__API__Definitions {
class Result;
class ProtoTuple;
class PortEvent;
class f__getMsgLen;
}
namespace IPL4asp__Types {
class ASP__Send;
class ASP__SendTo;
class ASP__RecvFrom;
class ASP__ConnId__ReadyToRelease;
class OptionList;
}

namespace IPL4asp__PortType {

class IPL4asp__PT_PROVIDER : public PORT {
public:
  explicit IPL4asp__PT_PROVIDER(const char *par_port_name);
  ~IPL4asp__PT_PROVIDER();

  void set_parameter(const char *parameter_name, const char *parameter_value);

  // Socket control, reached through the f__IPL4__PROVIDER__* functions below.
  Socket__API__Definitions::Result listen(const CHARSTRING& locName, const INTEGER& locPort,
                                          const Socket__API__Definitions::ProtoTuple& proto,
                                          const IPL4asp__Types::OptionList& options);
  Socket__API__Definitions::Result connect(const CHARSTRING& remName, const INTEGER& remPort,
                                           const CHARSTRING& locName, const INTEGER& locPort,
                                           const INTEGER& connId,
                                           const Socket__API__Definitions::ProtoTuple& proto,
                                           const IPL4asp__Types::OptionList& options);
  Socket__API__Definitions::Result close(const INTEGER& connId,
                                         const Socket__API__Definitions::ProtoTuple& proto);
  Socket__API__Definitions::Result setUserData(const INTEGER& connId, const INTEGER& userData);
  Socket__API__Definitions::Result getUserData(const INTEGER& connId, INTEGER& userData);
  void setGetMsgLen(const INTEGER& connId, const Socket__API__Definitions::f__getMsgLen& f,
                    const Socket__API__Definitions::ro__integer& msgLenArgs);

  struct Impl;

private:
  void Handle_Fd_Event_Error(int fd);
  void Handle_Fd_Event_Writable(int fd);
  void Handle_Fd_Event_Readable(int fd);

protected:
  void user_map(const char *system_port);
  void user_unmap(const char *system_port);
  void user_start();
  void user_stop();

  void outgoing_send(const IPL4asp__Types::ASP__Send& send_par);
  void outgoing_send(const IPL4asp__Types::ASP__SendTo& send_par);
  virtual void incoming_message(const IPL4asp__Types::ASP__RecvFrom& incoming_par) = 0;
  virtual void incoming_message(const Socket__API__Definitions::PortEvent& incoming_par) = 0;
  virtual void incoming_message(const IPL4asp__Types::ASP__ConnId__ReadyToRelease& incoming_par) = 0;

private:
  friend struct Impl;
  std::unique_ptr<Impl> impl;
};

Socket__API__Definitions::Result f__IPL4__PROVIDER__listen(
    IPL4asp__PT_PROVIDER& portRef, const CHARSTRING& locName, const INTEGER& locPort,
    const Socket__API__Definitions::ProtoTuple& proto, const IPL4asp__Types::OptionList& options);
Socket__API__Definitions::Result f__IPL4__PROVIDER__connect(
    IPL4asp__PT_PROVIDER& portRef, const CHARSTRING& remName, const INTEGER& remPort,
    const CHARSTRING& locName, const INTEGER& locPort, const INTEGER& connId,
    const Socket__API__Definitions::ProtoTuple& proto, const IPL4asp__Types::OptionList& options);
Socket__API__Definitions::Result f__IPL4__PROVIDER__close(
    IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId,
    const Socket__API__Definitions::ProtoTuple& proto);
Socket__API__Definitions::Result f__IPL4__PROVIDER__setUserData(
    IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId, const INTEGER& userData);
Socket__API__Definitions::Result f__IPL4__PROVIDER__getUserData(
    IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId, INTEGER& userData);
void f__IPL4__PROVIDER__setGetMsgLen(
    IPL4asp__PT_PROVIDER& portRef, const INTEGER& connId,
    Socket__API__Definitions::f__getMsgLen& f, const Socket__API__Definitions::ro__integer& msgLenArgs);

} // namespace IPL4asp__PortType

#endif
