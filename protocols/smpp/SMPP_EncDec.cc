// SMPP PDU coding: the RAW codec of SMPP_Types writes every field, this file
// adds what RAW cannot express: the NUL of each C-octet string (SMPP 3.4 clause
// 3.1) and the choice of the body by command_id on receipt.
//
// Decoding never trusts a length from the wire: command_len, sm_length and the
// counts are checked against the octets actually given, and a shortfall is a
// warning with the substitute value stated beside each reader.
#include "SMPP_Types.hh"

#include <cstdint>
#include <cstring>
#include <string>

namespace SMPP__Types {

namespace {

const unsigned char kNul = 0;

// A read position over the octets of one PDU, never moving past `end_`.
class Reader {
 public:
  Reader(const unsigned char* data, size_t len) : data_(data), end_(len) {}
  size_t pos() const { return pos_; }
  size_t left() const { return end_ - pos_; }
  const unsigned char* at() const { return data_ + pos_; }
  void skip(size_t n) { pos_ += (n > left() ? left() : n); }
  // Limits the reader to the first `len` octets (the body ends where
  // command_len says, never beyond the octets given).
  void limit(size_t len) {
    if (len < end_) end_ = len;
  }

  // One octet as 0..255, or -1 when none is left.
  int pick_int() {
    if (left() == 0) {
      TTCN_warning("Failed to extract integer from buffer.");
      return -1;
    }
    return data_[pos_++];
  }

  BITSTRING pick_bit1() {
    if (left() == 0) {
      TTCN_warning("Failed to extract bitstring (8 bits) from buffer.");
      return BITSTRING(8, &kNul);
    }
    // oct2bit keeps the octet's most significant bit first, as SMPP_BIT1 holds it.
    return oct2bit(OCTETSTRING(1, data_ + pos_++));
  }

  // A C-octet string without its NUL. When the NUL is missing every remaining
  // octet is kept: dropping the last one as if it were the terminator would
  // lose a character of the peer's text.
  CHARSTRING pick_cos() {
    const void* nul = left() ? memchr(at(), 0, left()) : nullptr;
    if (nul == nullptr) {
      TTCN_warning("Failed to extract C-Octetstring from the buffer.");
      CHARSTRING s(static_cast<int>(left()), reinterpret_cast<const char*>(at()));
      pos_ = end_;
      return s;
    }
    size_t k = static_cast<const unsigned char*>(nul) - at();
    CHARSTRING s(static_cast<int>(k), reinterpret_cast<const char*>(at()));
    pos_ += k + 1;
    return s;
  }

  OCTETSTRING pick_os(int wanted) {
    size_t n = wanted < 0 ? 0 : static_cast<size_t>(wanted);
    if (n > left()) {
      TTCN_warning("Can not extract octetstring of length %d from buffer", wanted);
      n = left();
    }
    OCTETSTRING os(static_cast<int>(n), at());
    pos_ += n;
    return os;
  }

  uint32_t pick_u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int o = pick_int();
      v = (v << 8) | static_cast<uint32_t>(o < 0 ? 0 : o);
      if (o < 0) break;
    }
    return v;
  }

 private:
  const unsigned char* data_;
  size_t end_;
  size_t pos_ = 0;
};

bool is_cos_tag(const SMPP__parameter__tag& tag) {
  return tag == SMPP__parameter__tag::additional__status__info__text ||
         tag == SMPP__parameter__tag::receipted__message__id ||
         tag == SMPP__parameter__tag::source__network__id ||
         tag == SMPP__parameter__tag::dest__network__id;
}

const char* tag_name(const SMPP__parameter__tag& tag) {
  return SMPP__parameter__tag::enum_to_str(tag);
}

void pad(CHARSTRING& s) { s = s + CHARSTRING(1, reinterpret_cast<const char*>(&kNul)); }

void pad(SMPP__optional__parameters& pars) {
  for (int i = 0; i < pars.size_of(); ++i) {
    SMPP__optional__parameter& p = pars[i];
    if (!is_cos_tag(p.tag())) continue;
    if (!p.opt__value().ispresent()) {
      TTCN_warning("Omitted data in SMPP_optional_value %s.", tag_name(p.tag()));
    } else if (p.opt__value()().get_selection() != SMPP__optional__value::ALT_char__val) {
      TTCN_warning("Invalid type of data in SMPP_optional_value %s.", tag_name(p.tag()));
    } else {
      pad(p.opt__value()().char__val());
    }
  }
}

void pad(OPTIONAL<SMPP__optional__parameters>& pars) {
  if (pars.ispresent()) pad(pars());
}

void crop(SMPP__optional__parameters& pars) {
  for (int i = 0; i < pars.size_of(); ++i) {
    SMPP__optional__parameter& p = pars[i];
    if (!is_cos_tag(p.tag())) continue;
    if (!p.opt__value().ispresent()) {
      TTCN_warning("Omitted data in SMPP_optional_value %s.", tag_name(p.tag()));
      continue;
    }
    if (p.opt__value()().get_selection() != SMPP__optional__value::ALT_char__val) {
      TTCN_warning("Invalid type of data in SMPP_optional_value %s.", tag_name(p.tag()));
      continue;
    }
    CHARSTRING& s = p.opt__value()().char__val();
    int n = s.lengthof();
    if (n > 0 && static_cast<const char*>(s)[n - 1] == '\0') {
      s = CHARSTRING(n - 1, static_cast<const char*>(s));
    } else {
      TTCN_warning("Last byte of parameter value %s is not zero.", tag_name(p.tag()));
    }
  }
}

void pad_body(SMPP__operation__body& b) {
  switch (b.get_selection()) {
    case SMPP__operation__body::ALT_bind__transmitter:
    case SMPP__operation__body::ALT_bind__receiver:
    case SMPP__operation__body::ALT_bind__transceiver: {
      SMPP__Bind& x = b.get_selection() == SMPP__operation__body::ALT_bind__transmitter
                          ? b.bind__transmitter()
                          : b.get_selection() == SMPP__operation__body::ALT_bind__receiver
                                ? b.bind__receiver()
                                : b.bind__transceiver();
      pad(x.system__id()); pad(x.password()); pad(x.system__type()); pad(x.address__range());
      break;
    }
    case SMPP__operation__body::ALT_bind__transmitter__resp:
    case SMPP__operation__body::ALT_bind__receiver__resp:
    case SMPP__operation__body::ALT_bind__transceiver__resp: {
      SMPP__Bind__resp& x =
          b.get_selection() == SMPP__operation__body::ALT_bind__transmitter__resp
              ? b.bind__transmitter__resp()
              : b.get_selection() == SMPP__operation__body::ALT_bind__receiver__resp
                    ? b.bind__receiver__resp()
                    : b.bind__transceiver__resp();
      pad(x.system__id()); pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_outbind:
      pad(b.outbind().system__id()); pad(b.outbind().password());
      break;
    case SMPP__operation__body::ALT_submit__sm:
    case SMPP__operation__body::ALT_deliver__sm: {
      SMPP__SM& x = b.get_selection() == SMPP__operation__body::ALT_submit__sm ? b.submit__sm()
                                                                                : b.deliver__sm();
      pad(x.service__type()); pad(x.source__addr()); pad(x.destination__addr());
      pad(x.schedule__delivery__time()); pad(x.validity__period()); pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_submit__sm__resp:
    case SMPP__operation__body::ALT_deliver__sm__resp: {
      SMPP__SM__resp& x = b.get_selection() == SMPP__operation__body::ALT_submit__sm__resp
                              ? b.submit__sm__resp()
                              : b.deliver__sm__resp();
      pad(x.message__id()); pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_submit__multi: {
      SMPP__MULTI& x = b.submit__multi();
      pad(x.service__type()); pad(x.source__addr());
      for (int i = 0; i < x.dest__address().size_of(); ++i) {
        SMPP__SME__or__DL& d = x.dest__address()[i].dest__address();
        if (d.get_selection() == SMPP__SME__or__DL::ALT_sme__dest__addr)
          pad(d.sme__dest__addr().destination__addr());
        else
          pad(d.dl__name());
      }
      pad(x.schedule__delivery__time()); pad(x.validity__period()); pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_submit__multi__resp: {
      SMPP__MULTI__resp& x = b.submit__multi__resp();
      pad(x.message__id());
      for (int i = 0; i < x.unsucecss__sme().size_of(); ++i)
        pad(x.unsucecss__sme()[i].destination__addr());
      pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_cancel__sm: {
      SMPP__Cancel& x = b.cancel__sm();
      pad(x.service__type()); pad(x.message__id()); pad(x.source__addr());
      pad(x.destination__addr());
      break;
    }
    case SMPP__operation__body::ALT_replace__sm: {
      SMPP__Replace& x = b.replace__sm();
      pad(x.message__id()); pad(x.source__addr()); pad(x.schedule__delivery__time());
      pad(x.validity__period()); pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_alert__notif: {
      SMPP__AlertNotif& x = b.alert__notif();
      pad(x.source__addr()); pad(x.esme__addr()); pad(x.opt__pars());
      break;
    }
    case SMPP__operation__body::ALT_unbind:
    case SMPP__operation__body::ALT_unbind__resp:
    case SMPP__operation__body::ALT_cancel__sm__resp:
    case SMPP__operation__body::ALT_replace__sm__resp:
    case SMPP__operation__body::ALT_enquire__link:
    case SMPP__operation__body::ALT_enquire__link__resp:
    case SMPP__operation__body::ALT_generic__nack:
      break;
    default:
      TTCN_error("Unhandled union field in SMPP_operation_body.");
  }
}

// Runs the RAW decoder of the TLV list with its refusals turned into warnings:
// a malformed TLV from the peer ends the list (the TLVs before it are kept),
// it does not end the test case.
class WarnOnCodecErrors {
 public:
  WarnOnCodecErrors() {
    for (int i = 0; i < TTCN_EncDec::ET_ALL; ++i) {
      saved_[i] = TTCN_EncDec::get_error_behavior(static_cast<TTCN_EncDec::error_type_t>(i));
      TTCN_EncDec::set_error_behavior(static_cast<TTCN_EncDec::error_type_t>(i),
                                      TTCN_EncDec::EB_WARNING);
    }
  }
  ~WarnOnCodecErrors() {
    for (int i = 0; i < TTCN_EncDec::ET_ALL; ++i)
      TTCN_EncDec::set_error_behavior(static_cast<TTCN_EncDec::error_type_t>(i), saved_[i]);
  }

 private:
  TTCN_EncDec::error_behavior_t saved_[TTCN_EncDec::ET_ALL];
};

// The TLVs from the read position to the end of the body. `mandatory` says
// whether the body's opt_pars is a mandatory field (empty list) or optional (omit).
void assign(SMPP__optional__parameters& field, const SMPP__optional__parameters& list,
            bool none) {
  field = list;
}
void assign(OPTIONAL<SMPP__optional__parameters>& field,
            const SMPP__optional__parameters& list, bool none) {
  if (none) field = OMIT_VALUE; else field = list;
}

template <typename Field>
void read_opt_pars(Reader& r, Field& field) {
  size_t rest = r.left();
  SMPP__optional__parameters list(NULL_VALUE);
  if (rest == 0) {
    assign(field, list, true);
    return;
  }
  if (rest < 4) {
    TTCN_warning("Invalid length of optional parameters.");
    assign(field, list, false);
    return;
  }
  TTCN_Buffer buf;
  buf.put_s(rest, r.at());
  {
    WarnOnCodecErrors guard;
    list.decode(SMPP__optional__parameters_descr_, buf, TTCN_EncDec::CT_RAW);
  }
  TTCN_EncDec::clear_error();
  if (!list.is_bound()) list = NULL_VALUE;
  r.skip(buf.get_pos());
  crop(list);
  assign(field, list, false);
}

// From esm_class on, submit_sm/deliver_sm and submit_multi share their layout
// (SMPP 3.4 clauses 4.4.1 and 4.5.1).
template <typename Msg>
void read_message_part(Reader& r, Msg& x) {
  x.esm__class() = r.pick_bit1();
  x.protocol__id() = r.pick_int();
  x.priority__flag() = r.pick_int();
  x.schedule__delivery__time() = r.pick_cos();
  x.validity__period() = r.pick_cos();
  x.registered__delivery() = r.pick_bit1();
  x.replace__if__present() = r.pick_int();
  x.data__coding() = r.pick_bit1();
  x.sm__default__msg__id() = r.pick_int();
  int sm_length = r.pick_int();
  x.sm__length() = sm_length;
  x.short__message() = r.pick_os(sm_length);
  read_opt_pars(r, x.opt__pars());
}

void read_bind(Reader& r, SMPP__Bind& x) {
  x.system__id() = r.pick_cos();
  x.password() = r.pick_cos();
  x.system__type() = r.pick_cos();
  x.interface__version() = r.pick_int();
  x.addr__ton() = r.pick_int();
  x.addr__npi() = r.pick_int();
  x.address__range() = r.pick_cos();
}

void read_bind_resp(Reader& r, SMPP__Bind__resp& x) {
  x.system__id() = r.pick_cos();
  read_opt_pars(r, x.opt__pars());
}

void read_sm(Reader& r, SMPP__SM& x) {
  x.service__type() = r.pick_cos();
  x.source__addr__ton() = r.pick_int();
  x.source__addr__npi() = r.pick_int();
  x.source__addr() = r.pick_cos();
  x.dest__addr__ton() = r.pick_int();
  x.dest__addr__npi() = r.pick_int();
  x.destination__addr() = r.pick_cos();
  read_message_part(r, x);
}

void read_sm_resp(Reader& r, SMPP__SM__resp& x) {
  x.message__id() = r.pick_cos();
  read_opt_pars(r, x.opt__pars());
}

void read_multi(Reader& r, SMPP__MULTI& x) {
  x.service__type() = r.pick_cos();
  x.source__addr__ton() = r.pick_int();
  x.source__addr__npi() = r.pick_int();
  x.source__addr() = r.pick_cos();
  int n = r.pick_int();
  x.number__of__dests() = n;
  x.dest__address() = NULL_VALUE;
  for (int i = 0; i < n; ++i) {
    SMPP__dest__address& d = x.dest__address()[i];
    d.dest__flag() = r.pick_int();
    if (d.dest__flag() == SMPP__DEST__flag::SME__address) {
      SMPP__SME__dest__addr& a = d.dest__address().sme__dest__addr();
      a.dest__addr__ton() = r.pick_int();
      a.dest__addr__npi() = r.pick_int();
      a.destination__addr() = r.pick_cos();
    } else {
      d.dest__address().dl__name() = r.pick_cos();
    }
  }
  read_message_part(r, x);
}

void read_multi_resp(Reader& r, SMPP__MULTI__resp& x) {
  x.message__id() = r.pick_cos();
  int n = r.pick_int();
  x.no__unsuccess() = n;
  x.unsucecss__sme() = NULL_VALUE;
  for (int i = 0; i < n; ++i) {
    SMPP__Unsuccess__sme& u = x.unsucecss__sme()[i];
    u.dest__addr__ton() = r.pick_int();
    u.dest__addr__npi() = r.pick_int();
    u.destination__addr() = r.pick_cos();
    u.error__status__code() = static_cast<int>(r.pick_u32());
  }
  read_opt_pars(r, x.opt__pars());
}

void read_cancel(Reader& r, SMPP__Cancel& x) {
  x.service__type() = r.pick_cos();
  x.message__id() = r.pick_cos();
  x.source__addr__ton() = r.pick_int();
  x.source__addr__npi() = r.pick_int();
  x.source__addr() = r.pick_cos();
  x.dest__addr__ton() = r.pick_int();
  x.dest__addr__npi() = r.pick_int();
  x.destination__addr() = r.pick_cos();
}

void read_replace(Reader& r, SMPP__Replace& x) {
  x.message__id() = r.pick_cos();
  x.source__addr__ton() = r.pick_int();
  x.source__addr__npi() = r.pick_int();
  x.source__addr() = r.pick_cos();
  x.schedule__delivery__time() = r.pick_cos();
  x.validity__period() = r.pick_cos();
  x.registered__delivery() = r.pick_int();
  x.sm__default__msg__id() = r.pick_int();
  int sm_length = r.pick_int();
  x.sm__length() = sm_length;
  x.short__message() = r.pick_os(sm_length);
  read_opt_pars(r, x.opt__pars());
}

void read_alert(Reader& r, SMPP__AlertNotif& x) {
  x.source__addr__ton() = r.pick_int();
  x.source__addr__npi() = r.pick_int();
  x.source__addr() = r.pick_cos();
  x.esme__addr__ton() = r.pick_int();
  x.esme__addr__npi() = r.pick_int();
  x.esme__addr() = r.pick_cos();
  read_opt_pars(r, x.opt__pars());
}

uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

void f__encode__SMPP(const SMPP__PDU& pdu, OCTETSTRING& stream) {
  SMPP__PDU copy(pdu);
  pad_body(copy.body());
  TTCN_Buffer buf;
  copy.encode(SMPP__PDU_descr_, buf, TTCN_EncDec::CT_RAW);
  buf.get_string(stream);
}

INTEGER f__decode__SMPP(const OCTETSTRING& stream, SMPP__PDU& pdu) {
  const unsigned char* data = stream;
  const size_t len = static_cast<size_t>(stream.lengthof());
  // Sixteen octets are the least PDU (SMPP 3.4 clause 3.2); anything shorter
  // is no PDU at all and is reported as a failed decode, never as success.
  if (len < 16) {
    TTCN_warning("SMPP PDU shorter than its 16-octet header (%d octets).", static_cast<int>(len));
    return -1;
  }
  pdu.clean_up();
  SMPP__header& hdr = pdu.header();
  TTCN_Buffer hbuf;
  hbuf.put_s(16, data);
  hdr.decode(SMPP__header_descr_, hbuf, TTCN_EncDec::CT_RAW);

  const uint32_t command_len = be32(data);
  Reader r(data, len);
  r.skip(16);
  size_t body_len = command_len >= 16 ? command_len - 16 : 0;
  if (command_len < 16)
    TTCN_warning("Unable to decode body of SMPP message (invalid command_len)");
  if (body_len > len - 16)
    TTCN_warning("SMPP command_len %u exceeds the %u octets received; the body is cut there.",
                 command_len, static_cast<unsigned>(len));
  r.limit(16 + body_len);

  const OCTETSTRING& id = hdr.command__id();
  SMPP__operation__body& b = pdu.body();
  if (id == c__SMPP__command__id__bind__receiver) read_bind(r, b.bind__receiver());
  else if (id == c__SMPP__command__id__bind__receiver__resp) read_bind_resp(r, b.bind__receiver__resp());
  else if (id == c__SMPP__command__id__bind__transmitter) read_bind(r, b.bind__transmitter());
  else if (id == c__SMPP__command__id__bind__transmitter__resp) read_bind_resp(r, b.bind__transmitter__resp());
  else if (id == c__SMPP__command__id__submit__sm) read_sm(r, b.submit__sm());
  else if (id == c__SMPP__command__id__submit__sm__resp) read_sm_resp(r, b.submit__sm__resp());
  else if (id == c__SMPP__command__id__submit__multi) read_multi(r, b.submit__multi());
  else if (id == c__SMPP__command__id__submit__multi__resp) read_multi_resp(r, b.submit__multi__resp());
  else if (id == c__SMPP__command__id__bind__transceiver) read_bind(r, b.bind__transceiver());
  else if (id == c__SMPP__command__id__bind__transceiver__resp) read_bind_resp(r, b.bind__transceiver__resp());
  else if (id == c__SMPP__command__id__outbind) {
    b.outbind().system__id() = r.pick_cos();
    b.outbind().password() = r.pick_cos();
  }
  else if (id == c__SMPP__command__id__deliver__sm) read_sm(r, b.deliver__sm());
  else if (id == c__SMPP__command__id__deliver__sm__resp) read_sm_resp(r, b.deliver__sm__resp());
  else if (id == c__SMPP__command__id__cancel__sm) read_cancel(r, b.cancel__sm());
  else if (id == c__SMPP__command__id__cancel__sm__resp) b.cancel__sm__resp() = NULL_VALUE;
  else if (id == c__SMPP__command__id__replace__sm) read_replace(r, b.replace__sm());
  else if (id == c__SMPP__command__id__replace__sm__resp) b.replace__sm__resp() = NULL_VALUE;
  else if (id == c__SMPP__command__id__unbind) b.unbind() = NULL_VALUE;
  else if (id == c__SMPP__command__id__unbind__resp) b.unbind__resp() = NULL_VALUE;
  else if (id == c__SMPP__command__id__enquire__link) b.enquire__link() = NULL_VALUE;
  else if (id == c__SMPP__command__id__enquire__link__resp) b.enquire__link__resp() = NULL_VALUE;
  else if (id == c__SMPP__command__id__generic__nack) b.generic__nack() = NULL_VALUE;
  else if (id == c__SMPP__command__id__alert__notification) read_alert(r, b.alert__notif());
  else {
    TTCN_warning("Decoding of incoming message not implemented.");
    // The reader is already limited to command_len and to the octets given:
    // a short command_len gives an empty body, a long one no overread.
    b.raw() = r.pick_os(static_cast<int>(r.left()));
  }
  return 0;
}

INTEGER f__msg__length(const OCTETSTRING& stream) {
  if (stream.lengthof() < 4) return -1;
  // command_len is unsigned 32 bits: read as a signed int it would turn
  // lengths from 2^31 on into negative ones, which framing takes as "unknown".
  INTEGER n;
  n.set_long_long_val(static_cast<long long>(be32(static_cast<const unsigned char*>(stream))));
  return n;
}

OCTETSTRING f__SMPP__mask__password(const OCTETSTRING& stream) {
  const unsigned char* data = stream;
  const size_t len = static_cast<size_t>(stream.lengthof());
  if (len < 16) return stream;
  const uint32_t id = be32(data + 4);
  // bind_receiver, bind_transmitter, bind_transceiver, outbind: the password
  // is the second C-octet string of the body, behind system_id.
  if (id != 0x01 && id != 0x02 && id != 0x09 && id != 0x0B) return stream;
  const unsigned char* end = data + len;
  const unsigned char* from = static_cast<const unsigned char*>(memchr(data + 16, 0, len - 16));
  if (from == nullptr) return stream;  // no password field reached
  ++from;
  const unsigned char* nul = static_cast<const unsigned char*>(memchr(from, 0, end - from));
  // Without its NUL the password runs to the end of the octets given.
  const unsigned char* rest = nul ? nul : end;
  static const char kMask[] = "<hidden>";
  std::string out(reinterpret_cast<const char*>(data), from - data);
  out.append(kMask);
  out.append(reinterpret_cast<const char*>(rest), end - rest);
  const uint32_t command_len = be32(data);
  const long long shown = static_cast<long long>(command_len) - (rest - from) +
                          static_cast<long long>(sizeof kMask - 1);
  if (command_len == len && shown >= 0) {
    for (int i = 0; i < 4; i++) out[i] = static_cast<char>((shown >> (24 - 8 * i)) & 0xFF);
  }
  return OCTETSTRING(static_cast<int>(out.size()),
                     reinterpret_cast<const unsigned char*>(out.data()));
}

}  // namespace SMPP__Types
