// Bodies of the MAP component and dialogue-portion codecs that MAP_Types
// declares.  Every encoding is DER; every decoding accepts all BER length
// forms.
//
// A component's argument, result or error parameter is an open type chosen
// by the operation or error code.  Encoding the typed PDU and decoding those
// octets as its "-help" twin (same fields and tags, the part as an ANY) gives
// the part's TLV; encoding the twin around a received TLV and decoding the
// octets as the typed PDU resolves the part by the code.

#include "MAP_Types.hh"
#include "MAP_PDU_Defs.hh"
#include "MAP_DialogueInformation.hh"

namespace MAP__Types {

using namespace MAP__PDU__Defs;
using namespace MAP__DialogueInformation;
using Remote__Operations__Information__Objects::Code;

namespace {

template <typename T>
OCTETSTRING der_encode(const T& value, const TTCN_Typedescriptor_t& descr)
{
  TTCN_Buffer buf;
  value.encode(descr, buf, TTCN_EncDec::CT_BER, BER_ENCODE_DER);
  OCTETSTRING octets;
  buf.get_string(octets);
  return octets;
}

// Decodes one value from the octets.  Octets behind it are a fault of the
// sender (a wrong length, or a second element where one belongs): reported
// through the codec error context with the reaction configured for extra
// data, instead of being dropped unseen.
template <typename T>
void ber_decode(const OCTETSTRING& octets, const TTCN_Typedescriptor_t& descr, T& value)
{
  TTCN_Buffer buf(octets);
  value.decode(descr, buf, TTCN_EncDec::CT_BER, BER_ACCEPT_ALL);
  if (buf.get_read_len() > 0) {
    TTCN_EncDec_ErrorContext ec("While BER-decoding type '%s': ", descr.name);
    TTCN_EncDec_ErrorContext::error(TTCN_EncDec::ET_EXTRA_DATA,
                                    "%d octets after the end of the value",
                                    static_cast<int>(buf.get_read_len()));
  }
}

// One component form as the other: the typed PDU as its help twin (the open
// part kept as octets) or the help twin as the typed PDU (the open part
// resolved by the code).
template <typename To, typename From>
To recode(const From& pdu, const TTCN_Typedescriptor_t& from_descr, const TTCN_Typedescriptor_t& to_descr)
{
  To out;
  ber_decode(der_encode(pdu, from_descr), to_descr, out);
  return out;
}

}  // namespace

OCTETSTRING enc__TCAP__MAP__user__information(const TCAP__MAP__user__information& pdu)
{
  Seq__of__ANY__MAP externals(NULL_VALUE);
  for (int i = 0; i < pdu.size_of(); i++) {
    MAP__DialoguePDU__inEXTERNAL ext;
    ext.direct__reference() = pdu[i].syntax();
    ext.encoding().single__ASN1__type() = pdu[i].mAP__DialoguePDU();
    externals[i] = der_encode(ext, MAP__DialoguePDU__inEXTERNAL_descr_);
  }
  return der_encode(externals, Seq__of__ANY__MAP_descr_);
}

TCAP__MAP__user__information dec__TCAP__MAP__user__information(const OCTETSTRING& stream)
{
  Seq__of__ANY__MAP externals;
  ber_decode(stream, Seq__of__ANY__MAP_descr_, externals);
  TCAP__MAP__user__information result(NULL_VALUE);
  if (!externals.is_bound()) return result;
  const Seq__of__ANY__MAP& received = externals;
  for (int i = 0; i < received.size_of(); i++) {
    MAP__DialoguePDU__inEXTERNAL ext;
    ber_decode(received[i], MAP__DialoguePDU__inEXTERNAL_descr_, ext);
    if (!ext.is_bound() || !ext.encoding().is_bound()) break;  // reported by the decoder
    result[i].syntax() = ext.direct__reference();
    result[i].mAP__DialoguePDU() = ext.encoding().single__ASN1__type();
  }
  return result;
}

MAP__DialoguePDU dec__MAP__DialoguePDU(const OCTETSTRING& stream)
{
  MAP__DialoguePDU pdu;
  ber_decode(stream, MAP__DialoguePDU_descr_, pdu);
  return pdu;
}

OCTETSTRING enc__MAP__Invoke(const MAP__Invoke& pdu)
{
  return recode<MAP__Invoke__help>(pdu, MAP__Invoke_descr_, MAP__Invoke__help_descr_).argument()();
}

MAP__Invoke dec__MAP__Invoke(const INTEGER& invoke_id, const INTEGER& linked_id, const Code& op_code,
                             const OCTETSTRING& stream)
{
  MAP__Invoke__help help;
  help.invokeId().present__() = invoke_id;
  help.linkedId()().present__().present__() = linked_id;
  help.opcode() = op_code;
  help.argument() = ASN_ANY(stream);
  return recode<MAP__Invoke>(help, MAP__Invoke__help_descr_, MAP__Invoke_descr_);
}

OCTETSTRING enc__MAP__ReturnResult(const MAP__ReturnResult& pdu)
{
  return recode<MAP__ReturnResult__help>(pdu, MAP__ReturnResult_descr_, MAP__ReturnResult__help_descr_)
      .result()()
      .result();
}

MAP__ReturnResult dec__MAP__ReturnResult(const INTEGER& invoke_id, const Code& op_code,
                                         const OCTETSTRING& stream)
{
  MAP__ReturnResult__help help;
  help.invokeId().present__() = invoke_id;
  help.result()().opcode() = op_code;
  help.result()().result() = ASN_ANY(stream);
  return recode<MAP__ReturnResult>(help, MAP__ReturnResult__help_descr_, MAP__ReturnResult_descr_);
}

OCTETSTRING enc__MAP__ReturnError(const MAP__ReturnError& pdu)
{
  return recode<MAP__ReturnError__help>(pdu, MAP__ReturnError_descr_, MAP__ReturnError__help_descr_)
      .parameter()();
}

MAP__ReturnError dec__MAP__ReturnError(const INTEGER& invoke_id, const Code& err_code,
                                       const OCTETSTRING& stream)
{
  MAP__ReturnError__help help;
  help.invokeId().present__() = invoke_id;
  help.errcode() = err_code;
  help.parameter() = ASN_ANY(stream);
  return recode<MAP__ReturnError>(help, MAP__ReturnError__help_descr_, MAP__ReturnError_descr_);
}

}  // namespace MAP__Types

// The runtime's record of a codec source that is not generated from a module.
static TTCN_Module MAP_EncDec_module("MAP_EncDec", __DATE__, __TIME__);
