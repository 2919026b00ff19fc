// The supplementary-service facility codec (3GPP TS 24.080 clause 3.6): the
// bodies of the coding functions that SS_Types declares.
//
// A facility is zero or more remote-operation components back to back, each
// one BER TLV whose identifier names its kind (A1 invoke, A2 return result,
// A3 return error, A4 reject).  Encoding writes each component as its typed
// PDU in DER and puts the component tag in place of the SEQUENCE tag.
// Decoding takes two steps, because an argument, result or error parameter is
// an open type chosen by the operation or error code: the TLVs are first read
// as SS-TCAP components, which keep that part as undecoded octets; each is
// then rebuilt as the "-help" twin of its PDU (same fields, the part as an
// ANY), DER-encoded and decoded as the typed PDU, whose decoder resolves the
// part by the code.  The detour also turns the SS-TCAP linked ID, [0] IMPLICIT
// INTEGER, into the linkedId choice of the X.880 PDU.
//
// Received octets that are not whole, valid components give status 1 with a
// warning, never success and never a stopped test: a tag of no component
// kind, a component cut short, octets behind the last component.

#include "SS_Types.hh"
#include "SS_PDU_Defs.hh"

#include <cstring>
#include <vector>

namespace SS__Types {

using namespace SS__PDU__Defs;
using Remote__Operations__Generic__ROS__PDUs::ProblemType;
using Remote__Operations__Generic__ROS__PDUs::Reject;
using Remote__Operations__Information__Objects::Code;

// One generic component carried into the typed decoding step; the facility
// decoder sets every field before the step runs.
struct SS_Invoke_for_dec {
  INTEGER invokeId;
  OPTIONAL<INTEGER> linkedId;
  Code opcode;
  OPTIONAL<OCTETSTRING> argument;  // the argument's TLV
};

struct SS_ReturnResult_for_dec {
  INTEGER invokeId;
  OPTIONAL<Code> opcode;
  OPTIONAL<OCTETSTRING> result;  // the result's TLV
};

struct SS_ReturnError_for_dec {
  INTEGER invokeId;
  Code errcode;
  OPTIONAL<OCTETSTRING> parameter;  // the error parameter's TLV
};

struct SS_Reject_for_dec {
  OPTIONAL<INTEGER> invokeId;  // omitted when the rejected ID was not derivable
  ProblemType problem;
};

namespace {

const unsigned char kTagInvoke = 0xA1;
const unsigned char kTagReturnResult = 0xA2;
const unsigned char kTagReturnError = 0xA3;
const unsigned char kTagReject = 0xA4;

const char kRuntimeErrorPrefix[] = "Dynamic test case error: ";

// A debug line of the encoder/decoder category: the text, then what log()
// writes.
template <typename F>
void log_encdec(const char* text, F log_value)
{
  if (!TTCN_Logger::log_this_event(TTCN_Logger::DEBUG_ENCDEC)) return;
  TTCN_Logger::begin_event(TTCN_Logger::DEBUG_ENCDEC);
  TTCN_Logger::log_event_str(text);
  log_value();
  TTCN_Logger::end_event();
}

// Runs one decoding of received octets.  Its faults are the peer's, not the
// test's: each is logged as a warning and the result is 1, else 0.  The
// decoding stops at the first fault: every fault kind is raised as an error
// and caught here, because the runtime's BER decoder, told to go on after a
// fault, may read an element as far as its length octets claim, past the
// octets received.  The reactions are left at the runtime's defaults.
template <typename F>
int decode_received(F decode)
{
  TTCN_EncDec::set_error_behavior(TTCN_EncDec::ET_ALL, TTCN_EncDec::EB_ERROR);
  TTCN_EncDec::clear_error();
  int status = 0;
  {
    TTCN_TryBlock try_block;
    try {
      decode();
    } catch (const TTCN_Error& e) {
      // The text carries the runtime's prefix for a stopped test case, which
      // this is not.
      const char* text = e.get_message();
      const size_t n = std::strlen(kRuntimeErrorPrefix);
      if (std::strncmp(text, kRuntimeErrorPrefix, n) == 0) text += n;
      TTCN_warning("%s", text);
      status = 1;
    }
  }
  TTCN_EncDec::set_error_behavior(TTCN_EncDec::ET_ALL, TTCN_EncDec::EB_DEFAULT);
  return status;
}

// Whether the unread octets begin with one complete TLV, in any BER length
// form.
// The TLV splitter reports a length it cannot read (a long form of 0xFF, X.690
// 8.1.3.5 c) as an error rather than by its result: octets the MSC relayed from
// elsewhere (an HLR's facility) would otherwise stop the test case as an error.
bool starts_with_complete_tlv(const TTCN_Buffer& buf)
{
  if (buf.get_read_len() == 0) return false;
  bool complete = false;
  const int status = decode_received([&] {
    ASN_BER_TLV_t tlv;
    complete = ASN_BER_str2TLV(buf.get_read_len(), buf.get_read_data(), tlv, BER_ACCEPT_ALL);
  });
  return status == 0 && complete;
}

template <typename T>
OCTETSTRING enc_component(const T& pdu, const TTCN_Typedescriptor_t& descr, unsigned char tag)
{
  TTCN_Buffer buf;
  pdu.encode(descr, buf, TTCN_EncDec::CT_BER, BER_ENCODE_DER);
  std::vector<unsigned char> octets(buf.get_data(), buf.get_data() + buf.get_len());
  // The component tag takes the place of the universal SEQUENCE tag, as an
  // implicit context tag [1] to [4]; length and contents stay as they are.
  if (!octets.empty()) octets[0] = tag;
  return OCTETSTRING(static_cast<int>(octets.size()), octets.data());
}

// The component, with its whole record bound: a TLV with a tag that selects
// no component kind, or an empty one, decodes to nothing usable.
bool component_is_bound(const SS__TCAP__Component& c)
{
  switch (c.get_selection()) {
  case SS__TCAP__Component::ALT_invoke: return c.invoke().is_bound();
  case SS__TCAP__Component::ALT_returnResult: return c.returnResult().is_bound();
  case SS__TCAP__Component::ALT_returnError: return c.returnError().is_bound();
  case SS__TCAP__Component::ALT_reject: return c.reject().is_bound();
  default: return false;
  }
}

// The undecoded TLV of an argument, result or error parameter, if any.
OPTIONAL<OCTETSTRING> tlv_of(const OPTIONAL<ASN_ANY>& part)
{
  if (part.ispresent()) return OPTIONAL<OCTETSTRING>(OCTETSTRING(part()));
  return OPTIONAL<OCTETSTRING>(OMIT_VALUE);
}

// DER-encodes the help form and decodes those octets as the typed PDU.
template <typename Help, typename Typed>
int resolve_by_code(const Help& help, const TTCN_Typedescriptor_t& help_descr, Typed& typed,
                    const TTCN_Typedescriptor_t& typed_descr)
{
  TTCN_Buffer buf;
  help.encode(help_descr, buf, TTCN_EncDec::CT_BER, BER_ENCODE_DER);
  return decode_received(
      [&] { typed.decode(typed_descr, buf, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL); });
}

}  // namespace

// Whether the invoke names the invoke it is linked to by an INTEGER ID, the
// only form a facility has for it.
static bool has_linked_integer_id(const SS__Invoke& pdu)
{
  using Remote__Operations__Generic__ROS__PDUs::InvokeId;
  return pdu.invokeId().get_selection() == InvokeId::ALT_present__ && pdu.linkedId().ispresent() &&
         pdu.linkedId()().get_selection() ==
             _root_Remote__Operations__Generic__ROS__PDUs_Invoke_SS__PDU__Defs_inst1_linkedId::ALT_present__ &&
         pdu.linkedId()().present__().get_selection() == InvokeId::ALT_present__;
}

OCTETSTRING enc__SS__Invoke(const SS__Invoke& pdu)
{
  if (!has_linked_integer_id(pdu)) return enc_component(pdu, SS__Invoke_descr_, kTagInvoke);
  // X.880 would wrap the linked ID, an InvokeId CHOICE, in an explicit [0]
  // (A0 03 02 01 id); TS 24.080 clause 3.6.3 has linkedID [0] IMPLICIT
  // INTEGER (80 01 id), which is what peers read.  So the component goes out
  // in its SS-TCAP form, the argument as the TLV its own type gives.
  SS__TCAP__Invoke tcap;
  tcap.invokeID() = pdu.invokeId().present__();
  tcap.linkedID() = pdu.linkedId()().present__().present__();
  tcap.operationCode() = pdu.opcode();
  if (pdu.argument().ispresent()) {
    TTCN_Buffer typed;
    pdu.encode(SS__Invoke_descr_, typed, TTCN_EncDec::CT_BER, BER_ENCODE_DER);
    SS__Invoke__help help;
    help.decode(SS__Invoke__help_descr_, typed, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL);
    tcap.parameter() = help.argument()();
  } else {
    tcap.parameter() = OMIT_VALUE;
  }
  return enc_component(tcap, SS__TCAP__Invoke_descr_, kTagInvoke);
}

OCTETSTRING enc__SS__ReturnResult(const SS__ReturnResult& pdu)
{
  return enc_component(pdu, SS__ReturnResult_descr_, kTagReturnResult);
}

OCTETSTRING enc__SS__ReturnError(const SS__ReturnError& pdu)
{
  return enc_component(pdu, SS__ReturnError_descr_, kTagReturnError);
}

OCTETSTRING enc__SS__Reject(const Reject& pdu)
{
  return enc_component(pdu, SS__Reject_descr_, kTagReject);
}

OCTETSTRING enc__SS__FacilityInformation(const SS__FacilityInformation& facility)
{
  log_encdec("enc_SS_FacilityInformation(): SS_FacilityInformation before encoding: ",
             [&] { facility.log(); });
  OCTETSTRING stream(0, nullptr);
  for (int i = 0; i < facility.size_of(); i++) {
    const SS__Component& c = facility[i];
    switch (c.get_selection()) {
    case SS__Component::ALT_invoke: stream = stream + enc__SS__Invoke(c.invoke()); break;
    case SS__Component::ALT_returnResult:
      stream = stream + enc__SS__ReturnResult(c.returnResult());
      break;
    case SS__Component::ALT_returnError:
      stream = stream + enc__SS__ReturnError(c.returnError());
      break;
    case SS__Component::ALT_reject: stream = stream + enc__SS__Reject(c.reject()); break;
    default: break;  // an element never assigned adds nothing
    }
  }
  log_encdec("enc_SS_FacilityInformation(): stream after encoding: ", [&] { stream.log(); });
  return stream;
}

// Cuts the facility into SS-TCAP components.  Returns 0 only when the octets
// are whole components and every one decoded; otherwise 1, with a warning.
int dec__SS__TCAP__ComponentPortion(const OCTETSTRING& stream, SS__TCAP__ComponentPortion& portion)
{
  log_encdec("dec_SS_TCAP_ComponentPortion(): Stream before decoding: ", [&] { stream.log(); });
  TTCN_Buffer buf(stream);
  if (!starts_with_complete_tlv(buf)) {
    TTCN_warning("dec_SS_TCAP_ComponentPortion(): there is no complete TLV in the incoming stream!");
    return 1;
  }
  int status = 0;
  int count = 0;
  while (status == 0 && starts_with_complete_tlv(buf)) {
    const size_t before = buf.get_read_len();
    SS__TCAP__Component c;
    status = decode_received(
        [&] { c.decode(SS__TCAP__Component_descr_, buf, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL); });
    if (status == 0 && (!component_is_bound(c) || buf.get_read_len() >= before)) {
      TTCN_warning("dec_SS_TCAP_ComponentPortion(): component %d is not an invoke, return result, "
                   "return error or reject",
                   count);
      status = 1;
    }
    if (status == 0) {
      portion[count++] = c;
      buf.cut();
    }
  }
  // Octets behind the last whole component (a component cut short, or
  // anything else) mean the facility did not decode as sent.
  if (status == 0 && buf.get_read_len() > 0) {
    TTCN_warning("dec_SS_TCAP_ComponentPortion(): %d octets after the last complete component",
                 static_cast<int>(buf.get_read_len()));
    status = 1;
  }
  log_encdec("dec_SS_TCAP_ComponentPortion(): Decoded @SS_Types.SS_TCAP_ComponentPortion: ",
             [&] { portion.log(); });
  return status;
}

int dec__SS__Invoke(const SS_Invoke_for_dec& aid, SS__Invoke& pdu)
{
  if (!aid.argument.ispresent()) {
    pdu.invokeId().present__() = aid.invokeId;
    if (aid.linkedId.ispresent()) {
      pdu.linkedId()().present__().present__() = aid.linkedId();
    } else {
      pdu.linkedId() = OMIT_VALUE;
    }
    pdu.opcode() = aid.opcode;
    pdu.argument() = OMIT_VALUE;
    return 0;
  }
  SS__Invoke__help help;
  help.invokeId().present__() = aid.invokeId;
  if (aid.linkedId.ispresent()) {
    help.linkedId()().present__().present__() = aid.linkedId();
  } else {
    help.linkedId() = OMIT_VALUE;
  }
  help.opcode() = aid.opcode;
  help.argument() = ASN_ANY(aid.argument());
  return resolve_by_code(help, SS__Invoke__help_descr_, pdu, SS__Invoke_descr_);
}

int dec__SS__ReturnResult(const SS_ReturnResult_for_dec& aid, SS__ReturnResult& pdu)
{
  if (!aid.opcode.ispresent() || !aid.result.ispresent()) {
    pdu.invokeId().present__() = aid.invokeId;
    pdu.result() = OMIT_VALUE;
    return 0;
  }
  SS__ReturnResult__help help;
  help.invokeId().present__() = aid.invokeId;
  help.result()().opcode() = aid.opcode();
  help.result()().result() = ASN_ANY(aid.result());
  return resolve_by_code(help, SS__ReturnResult__help_descr_, pdu, SS__ReturnResult_descr_);
}

int dec__SS__ReturnError(const SS_ReturnError_for_dec& aid, SS__ReturnError& pdu)
{
  if (!aid.parameter.ispresent()) {
    pdu.invokeId().present__() = aid.invokeId;
    pdu.errcode() = aid.errcode;
    pdu.parameter() = OMIT_VALUE;
    return 0;
  }
  SS__ReturnError__help help;
  help.invokeId().present__() = aid.invokeId;
  help.errcode() = aid.errcode;
  help.parameter() = ASN_ANY(aid.parameter());
  return resolve_by_code(help, SS__ReturnError__help_descr_, pdu, SS__ReturnError_descr_);
}

int dec__SS__Reject(const SS_Reject_for_dec& aid, Reject& pdu)
{
  if (aid.invokeId.ispresent()) {
    pdu.invokeId().present__() = aid.invokeId();
  } else {
    pdu.invokeId().absent() = ASN_NULL_VALUE;
  }
  pdu.problem() = aid.problem;
  return 0;
}

INTEGER dec__SS__FacilityInformation__backtrack(const OCTETSTRING& stream,
                                                SS__FacilityInformation& facility)
{
  log_encdec("dec_SS_FacilityInformation__backtrack(): Stream before decoding: ",
             [&] { stream.log(); });
  SS__TCAP__ComponentPortion portion;
  int status = dec__SS__TCAP__ComponentPortion(stream, portion);
  for (int i = 0; status == 0 && i < portion.size_of(); i++) {
    const SS__TCAP__Component& c = portion[i];
    switch (c.get_selection()) {
    case SS__TCAP__Component::ALT_invoke: {
      const SS__TCAP__Invoke& in = c.invoke();
      SS_Invoke_for_dec aid;
      aid.invokeId = in.invokeID();
      aid.linkedId = in.linkedID();
      aid.opcode = in.operationCode();
      aid.argument = tlv_of(in.parameter());
      status = dec__SS__Invoke(aid, facility[i].invoke());
      break;
    }
    case SS__TCAP__Component::ALT_returnResult: {
      const SS__TCAP__ReturnResult& in = c.returnResult();
      SS_ReturnResult_for_dec aid;
      aid.invokeId = in.invokeID();
      if (in.result().ispresent()) {
        aid.opcode = in.result()().operationCode();
        aid.result = tlv_of(in.result()().parameter());
      } else {
        aid.opcode = OMIT_VALUE;
        aid.result = OMIT_VALUE;
      }
      status = dec__SS__ReturnResult(aid, facility[i].returnResult());
      break;
    }
    case SS__TCAP__Component::ALT_returnError: {
      const SS__TCAP__ReturnError& in = c.returnError();
      SS_ReturnError_for_dec aid;
      aid.invokeId = in.invokeID();
      aid.errcode = in.errorCode();
      aid.parameter = tlv_of(in.parameter());
      status = dec__SS__ReturnError(aid, facility[i].returnError());
      break;
    }
    case SS__TCAP__Component::ALT_reject: {
      const SS__TCAP__Reject& in = c.reject();
      SS_Reject_for_dec aid;
      if (in.invokeID().get_selection() == SS__TCAP__Reject_invokeID::ALT_derivable) {
        aid.invokeId = in.invokeID().derivable();
      } else {
        aid.invokeId = OMIT_VALUE;
      }
      aid.problem = in.problem();
      status = dec__SS__Reject(aid, facility[i].reject());
      break;
    }
    default:
      status = 1;  // not reached: the portion holds bound components only
      break;
    }
  }
  log_encdec("dec_SS_FacilityInformation__backtrack(): Decoded @SS_Types.SS_FacilityInformation: ",
             [&] { facility.log(); });
  return INTEGER(status);
}

SS__FacilityInformation dec__SS__FacilityInformation(const OCTETSTRING& stream)
{
  SS__FacilityInformation facility;
  dec__SS__FacilityInformation__backtrack(stream, facility);
  return facility;
}

}  // namespace SS__Types

// The runtime's record of a codec source that is not generated from a module.
static TTCN_Module SS_EncDec_module("SS_EncDec", __DATE__, __TIME__);
