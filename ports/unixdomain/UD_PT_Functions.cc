// f_UD_setGetMsgLen of UD_PortType: wraps a TTCN-3 length function and its
// argument list for the provider.
#include "UD_PortType.hh"

namespace UD__PortType {

namespace {

class TtcnLength : public UD__PT_PROVIDER::LengthFunction {
 public:
  TtcnLength(const Socket__API__Definitions::f__getMsgLen& f,
             const Socket__API__Definitions::ro__integer& args)
      : f_(f), args_(args) {}
  int operator()(const OCTETSTRING& stream) override {
    // The function may change its arguments; the changes stay for its next
    // call on this connection.
    const INTEGER len = f_.invoke(stream, args_);
    if (!len.is_native())
      TTCN_error("UD: the message length function returned a value out of "
                 "range.");
    return static_cast<int>(len);
  }
  std::unique_ptr<LengthFunction> clone() const override {
    return std::unique_ptr<LengthFunction>(new TtcnLength(f_, args_));
  }

 private:
  Socket__API__Definitions::f__getMsgLen f_;
  Socket__API__Definitions::ro__integer args_;
};

}  // namespace

void f__UD__setGetMsgLen(UD__PT& portRef, const INTEGER& connId,
                         Socket__API__Definitions::f__getMsgLen& f,
                         const Socket__API__Definitions::ro__integer& msgLenArgs) {
  std::unique_ptr<UD__PT_PROVIDER::LengthFunction> fn;
  // The default framing takes no call per received chunk.
  if (f != &simpleGetMsgLen) fn.reset(new TtcnLength(f, msgLenArgs));
  portRef.set_length_function(static_cast<int>(connId), std::move(fn));
}

}  // namespace UD__PortType
