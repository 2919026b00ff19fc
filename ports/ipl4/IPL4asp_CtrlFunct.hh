// Bodies of the six socket control functions that a *_CtrlFunct module
// declares for a port type built on the IPL4 provider:
//
//   external function f_IPL4_listen(inout <PT> portRef, in HostName locName,
//       in PortNumber locPort, in ProtoTuple proto, in OptionList options := {}) return Result;
//   external function f_IPL4_connect(inout <PT> portRef, in HostName remName,
//       in PortNumber remPort, in HostName locName, in PortNumber locPort,
//       in ConnectionId connId, in ProtoTuple proto, in OptionList options := {}) return Result;
//   external function f_IPL4_close(inout <PT> portRef, in ConnectionId connId,
//       in ProtoTuple proto := { unspecified := {} }) return Result;
//   external function f_IPL4_setUserData(inout <PT> portRef, in ConnectionId connId,
//       in UserData userData) return Result;
//   external function f_IPL4_getUserData(inout <PT> portRef, in ConnectionId connId,
//       out UserData userData) return Result;
//   external function f_IPL4_setGetMsgLen(inout <PT> portRef, in ConnectionId connId,
//       inout f_getMsgLen f, in ro_integer msgLenArgs);
//
// Expand IPL4_CTRLFUNCT_BODIES(<C++ class of PT>) inside the namespace of the
// control module, after including its generated header.

#ifndef IPL4asp_CtrlFunct_HH
#define IPL4asp_CtrlFunct_HH

#include "IPL4asp_PortType.hh"

#define IPL4_CTRLFUNCT_BODIES(PORT_CLASS)                                                     \
  Socket__API__Definitions::Result f__IPL4__listen(                                           \
      PORT_CLASS& portRef, const CHARSTRING& locName, const INTEGER& locPort,                 \
      const Socket__API__Definitions::ProtoTuple& proto,                                      \
      const IPL4asp__Types::OptionList& options)                                              \
  {                                                                                           \
    return IPL4asp__PortType::f__IPL4__PROVIDER__listen(portRef, locName, locPort, proto,     \
                                                        options);                             \
  }                                                                                           \
  Socket__API__Definitions::Result f__IPL4__connect(                                          \
      PORT_CLASS& portRef, const CHARSTRING& remName, const INTEGER& remPort,                 \
      const CHARSTRING& locName, const INTEGER& locPort, const INTEGER& connId,               \
      const Socket__API__Definitions::ProtoTuple& proto,                                      \
      const IPL4asp__Types::OptionList& options)                                              \
  {                                                                                           \
    return IPL4asp__PortType::f__IPL4__PROVIDER__connect(portRef, remName, remPort, locName,  \
                                                         locPort, connId, proto, options);    \
  }                                                                                           \
  Socket__API__Definitions::Result f__IPL4__close(                                            \
      PORT_CLASS& portRef, const INTEGER& connId,                                             \
      const Socket__API__Definitions::ProtoTuple& proto)                                      \
  {                                                                                           \
    return IPL4asp__PortType::f__IPL4__PROVIDER__close(portRef, connId, proto);               \
  }                                                                                           \
  Socket__API__Definitions::Result f__IPL4__setUserData(                                      \
      PORT_CLASS& portRef, const INTEGER& connId, const INTEGER& userData)                    \
  {                                                                                           \
    return IPL4asp__PortType::f__IPL4__PROVIDER__setUserData(portRef, connId, userData);      \
  }                                                                                           \
  Socket__API__Definitions::Result f__IPL4__getUserData(                                      \
      PORT_CLASS& portRef, const INTEGER& connId, INTEGER& userData)                          \
  {                                                                                           \
    return IPL4asp__PortType::f__IPL4__PROVIDER__getUserData(portRef, connId, userData);      \
  }                                                                                           \
  void f__IPL4__setGetMsgLen(PORT_CLASS& portRef, const INTEGER& connId,                      \
                             Socket__API__Definitions::f__getMsgLen& f,                       \
                             const Socket__API__Definitions::ro__integer& msgLenArgs)         \
  {                                                                                           \
    IPL4asp__PortType::f__IPL4__PROVIDER__setGetMsgLen(portRef, connId, f, msgLenArgs);       \
  }

#endif
