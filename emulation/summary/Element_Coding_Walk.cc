/* The element structure of a message of the MSC, walked on its raw octets
 * before any codec reads a value of it (Element_Coding.ttcn says why).
 *
 * The codecs decode leniently: a length octet that claims more octets than
 * the message holds, or a mandatory element cut off, still gives a value, and
 * a check that reads that value cannot see what the octets were.  So each
 * walker here takes the octets as they came, a pointer and a length, checks
 * every read against that length before it makes it, and says the first
 * fault of the element structure it meets:
 *   length-past-end  an element whose length runs past the message's end
 *                    (or the octets of a fixed-length element that are not
 *                    all there)
 *   length-range     an element whose length is outside what its definition
 *                    allows
 *   missing          a mandatory element that is not there
 *   not-in-type      an element the message type does not have
 * A message type without a table here is not judged (the walk says nothing).
 *
 * The tables hold the message types the MSC sends on each interface, from the
 * standards' message definitions: 24.008 9.2 (MM), 9.3 (CC), 24.080 2 (SS),
 * 24.011 7.2 (CP) with the element formats of 24.007 11.2.1.1 (type 1 to 4);
 * 29.118 8 and 9 for SGsAP; 48.008 3.2.1 and 3.2.2 for BSSMAP; the HLR
 * protocol's message definitions for GSUP.
 * An element is named by its standard name and IEI, so that the reason reads
 * like a protocol analyser's line. */

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Element_Coding.hh"

namespace {

struct Fault {
  std::string val;     /* MESSAGE.Element.how, no blanks */
  std::string reason;  /* words */
  bool found() const { return !val.empty(); }
};

std::string hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFFu);
  return b;
}

std::string token(const std::string& s) {
  std::string r;
  for (char c : s) {
    r += (c == ' ' || c == '-' || c == '/') ? '_' : c;
  }
  return r;
}

Fault fault(const std::string& msg, const std::string& ie, const std::string& how, const std::string& words) {
  return Fault{token(msg) + "." + token(ie) + "." + how, msg + ": " + words};
}

/* ---------------------------------------------------------------------- */
/* DTAP (24.007 11.2, 11.4, 11.5)                                          */
/* ---------------------------------------------------------------------- */

/* The element formats of 24.007 11.2.1.1: V and LV only in the mandatory
 * part (no IEI), TV1 a half-octet IEI with a half-octet value, T an IEI
 * alone, TV an IEI and a value of fixed length, TLV an IEI, a length and a
 * value; MTLV a mandatory element coded TLV (the SS REGISTER's Facility). */
enum class Fmt { V, LV, MTLV, TV1, T, TV, TLV };

struct Ie {
  const char* name;
  Fmt fmt;
  unsigned iei;    /* TV1: the high nibble; none for V and LV */
  unsigned min;    /* V, TV: the value's octets (after the IEI); LV, TLV: the length's range */
  unsigned max;
};

struct MsgDef {
  unsigned pd;
  unsigned type;   /* the message type, bits 1 to 6 for MM, CC and SS */
  const char* name;
  std::vector<Ie> mandatory;  /* in order, after the message type */
  std::vector<Ie> optional;
};

constexpr unsigned PD_CC = 3, PD_MM = 5, PD_SMS = 9, PD_SS = 11;
constexpr unsigned ANY = 255;

/* Elements several messages share. */
const Ie ie_cause_lv {"Cause", Fmt::LV, 0, 2, 30};
const Ie ie_cause {"Cause", Fmt::TLV, 0x08, 2, 30};
const Ie ie_facility {"Facility", Fmt::TLV, 0x1C, 0, ANY};
const Ie ie_progress {"Progress indicator", Fmt::TLV, 0x1E, 2, 2};
const Ie ie_user_user {"User-user", Fmt::TLV, 0x7E, 1, 129};
const Ie ie_bearer_cap {"Bearer capability", Fmt::TLV, 0x04, 1, 14};
const Ie ie_repeat {"Repeat indicator", Fmt::TV1, 0xD, 0, 0};
const Ie ie_lai {"Location area identification", Fmt::V, 0, 5, 5};
const Ie ie_t3246 {"T3246 value", Fmt::TLV, 0x36, 1, 1};

const std::vector<MsgDef>& dtap_defs() {
  static const std::vector<MsgDef> defs = {
    /* ---- MM, 24.008 9.2 ---- */
    {PD_MM, 0x11, "AUTHENTICATION REJECT", {}, {}},
    {PD_MM, 0x12, "AUTHENTICATION REQUEST",
     {{"Ciphering key sequence number", Fmt::V, 0, 1, 1}, {"Authentication parameter RAND", Fmt::V, 0, 16, 16}},
     {{"Authentication parameter AUTN", Fmt::TLV, 0x20, 16, 16}}},
    {PD_MM, 0x18, "IDENTITY REQUEST", {{"Identity type", Fmt::V, 0, 1, 1}}, {}},
    {PD_MM, 0x1A, "TMSI REALLOCATION COMMAND",
     {ie_lai, {"Mobile identity", Fmt::LV, 0, 1, 9}}, {}},
    {PD_MM, 0x02, "LOCATION UPDATING ACCEPT", {ie_lai},
     {{"Mobile identity", Fmt::TLV, 0x17, 1, 9}, {"Follow on proceed", Fmt::T, 0xA1, 0, 0},
      {"CTS permission", Fmt::T, 0xA2, 0, 0}, {"Equivalent PLMNs", Fmt::TLV, 0x4A, 3, 45},
      {"Emergency number list", Fmt::TLV, 0x34, 3, 48}, {"Per MS T3212", Fmt::TLV, 0x35, 1, 1}}},
    {PD_MM, 0x04, "LOCATION UPDATING REJECT", {{"Reject cause", Fmt::V, 0, 1, 1}}, {ie_t3246}},
    {PD_MM, 0x21, "CM SERVICE ACCEPT", {}, {}},
    {PD_MM, 0x22, "CM SERVICE REJECT", {{"Reject cause", Fmt::V, 0, 1, 1}}, {ie_t3246}},
    {PD_MM, 0x29, "ABORT", {{"Reject cause", Fmt::V, 0, 1, 1}}, {}},
    {PD_MM, 0x31, "MM STATUS", {{"Reject cause", Fmt::V, 0, 1, 1}}, {}},
    {PD_MM, 0x32, "MM INFORMATION", {},
     {{"Full name for network", Fmt::TLV, 0x43, 1, ANY}, {"Short name for network", Fmt::TLV, 0x45, 1, ANY},
      {"Local time zone", Fmt::TV, 0x46, 1, 1}, {"Universal time and local time zone", Fmt::TV, 0x47, 7, 7},
      {"LSA identity", Fmt::TLV, 0x48, 0, 3}, {"Network daylight saving time", Fmt::TLV, 0x49, 1, 1}}},
    /* ---- CC, 24.008 9.3, network to mobile station ---- */
    {PD_CC, 0x01, "CC ALERTING", {}, {ie_facility, ie_progress, ie_user_user}},
    {PD_CC, 0x02, "CC CALL PROCEEDING", {},
     {ie_repeat, ie_bearer_cap, ie_facility, ie_progress, {"Priority granted", Fmt::TV1, 0x8, 0, 0},
      {"Network call control capabilities", Fmt::TLV, 0x2F, 1, 1}}},
    {PD_CC, 0x07, "CC CONNECT", {},
     {ie_facility, ie_progress, {"Connected number", Fmt::TLV, 0x4C, 1, 12},
      {"Connected subaddress", Fmt::TLV, 0x4D, 0, 21}, ie_user_user}},
    {PD_CC, 0x0F, "CC CONNECT ACKNOWLEDGE", {}, {}},
    {PD_CC, 0x25, "CC DISCONNECT", {ie_cause_lv},
     {ie_facility, ie_progress, ie_user_user, {"Allowed actions", Fmt::TLV, 0x7B, 1, 1}}},
    {PD_CC, 0x2D, "CC RELEASE", {}, {ie_cause, ie_facility, ie_user_user}},
    {PD_CC, 0x2A, "CC RELEASE COMPLETE", {}, {ie_cause, ie_facility, ie_user_user}},
    {PD_CC, 0x05, "CC SETUP", {},
     {ie_repeat, ie_bearer_cap, ie_facility, ie_progress, {"Signal", Fmt::TV, 0x34, 1, 1},
      {"Calling party BCD number", Fmt::TLV, 0x5C, 1, 12}, {"Calling party subaddress", Fmt::TLV, 0x5D, 0, 21},
      {"Called party BCD number", Fmt::TLV, 0x5E, 1, 41}, {"Called party subaddress", Fmt::TLV, 0x6D, 0, 21},
      {"Redirecting party BCD number", Fmt::TLV, 0x74, 1, 17}, {"Redirecting party subaddress", Fmt::TLV, 0x75, 0, 21},
      {"Low layer compatibility", Fmt::TLV, 0x7C, 0, 16}, {"High layer compatibility", Fmt::TLV, 0x7D, 0, 3},
      ie_user_user, {"Priority", Fmt::TV1, 0x8, 0, 0}, {"Alert", Fmt::TLV, 0x19, 1, 1},
      {"Network call control capabilities", Fmt::TLV, 0x2F, 1, 1}, {"Cause of no CLI", Fmt::TLV, 0x3A, 1, 1},
      {"Backup bearer capability", Fmt::TLV, 0x41, 1, 13}}},
    {PD_CC, 0x3D, "CC STATUS", {ie_cause_lv, {"Call state", Fmt::V, 0, 1, 1}},
     {{"Auxiliary states", Fmt::TLV, 0x24, 1, 1}}},
    {PD_CC, 0x34, "CC STATUS ENQUIRY", {}, {}},
    {PD_CC, 0x36, "CC START DTMF ACKNOWLEDGE", {}, {{"Keypad facility", Fmt::TV, 0x2C, 1, 1}}},
    {PD_CC, 0x37, "CC START DTMF REJECT", {ie_cause_lv}, {}},
    {PD_CC, 0x32, "CC STOP DTMF ACKNOWLEDGE", {}, {}},
    {PD_CC, 0x19, "CC HOLD ACKNOWLEDGE", {}, {}},
    {PD_CC, 0x1A, "CC HOLD REJECT", {ie_cause_lv}, {}},
    {PD_CC, 0x1D, "CC RETRIEVE ACKNOWLEDGE", {}, {}},
    {PD_CC, 0x1E, "CC RETRIEVE REJECT", {ie_cause_lv}, {}},
    {PD_CC, 0x03, "CC PROGRESS", {{"Progress indicator", Fmt::LV, 0, 2, 2}}, {ie_user_user}},
    {PD_CC, 0x3A, "CC FACILITY", {{"Facility", Fmt::LV, 0, 0, ANY}}, {}},
    {PD_CC, 0x3E, "CC NOTIFY", {{"Notification indicator", Fmt::V, 0, 1, 1}}, {}},
    /* ---- SS, 24.080 2 ---- */
    {PD_SS, 0x3B, "SS REGISTER", {{"Facility", Fmt::MTLV, 0x1C, 0, ANY}},
     {{"SS version indicator", Fmt::TLV, 0x7F, 0, ANY}}},
    {PD_SS, 0x3A, "SS FACILITY", {{"Facility", Fmt::LV, 0, 0, ANY}}, {}},
    {PD_SS, 0x2A, "SS RELEASE COMPLETE", {}, {ie_cause, ie_facility}},
    /* ---- SMS CP layer, 24.011 7.2 ---- */
    {PD_SMS, 0x01, "CP-DATA", {{"CP-User data", Fmt::LV, 0, 1, 249}}, {}},
    {PD_SMS, 0x04, "CP-ACK", {}, {}},
    {PD_SMS, 0x10, "CP-ERROR", {{"CP-Cause", Fmt::V, 0, 1, 1}}, {}},
  };
  return defs;
}

std::string ie_label(const Ie& ie) {
  if (ie.fmt == Fmt::V || ie.fmt == Fmt::LV) {
    return ie.name;
  }
  if (ie.fmt == Fmt::TV1) {
    return std::string(ie.name) + " (IEI 0x" + "0123456789ABCDEF"[ie.iei & 0xF] + "-)";
  }
  return std::string(ie.name) + " (IEI " + hex2(ie.iei) + ")";
}

std::string range_text(const Ie& ie) {
  if (ie.max == ANY) {
    return "at least " + std::to_string(ie.min);
  }
  if (ie.min == ie.max) {
    return std::to_string(ie.min);
  }
  return std::to_string(ie.min) + " to " + std::to_string(ie.max);
}

const char* const c_dtap_clause = " (24.007 11.2.1.1, 11.4, 11.5)";

/* One length-bearing element at p[at]: its length octet, then its value. */
Fault dtap_length(const MsgDef& m, const Ie& ie, const uint8_t* p, size_t n, size_t& at) {
  if (at >= n) {
    return fault(m.name, ie.name, "length-past-end",
                 ie_label(ie) + ": no length octet, the message ends" + c_dtap_clause);
  }
  unsigned len = p[at];
  if (at + 1 + len > n) {
    return fault(m.name, ie.name, "length-past-end",
                 ie_label(ie) + ": length " + std::to_string(len) + " runs past the message's end (" +
                 std::to_string(n - at - 1) + " octets follow)" + c_dtap_clause);
  }
  if (len < ie.min || (ie.max != ANY && len > ie.max)) {
    return fault(m.name, ie.name, "length-range",
                 ie_label(ie) + ": length " + std::to_string(len) + ", the element has " + range_text(ie) +
                 c_dtap_clause);
  }
  at += 1 + len;
  return {};
}

Fault dtap_walk(const MsgDef& m, const uint8_t* p, size_t n, size_t at) {
  for (const Ie& ie : m.mandatory) {
    switch (ie.fmt) {
    case Fmt::V:
      if (at + ie.min > n) {
        return fault(m.name, ie.name, "missing",
                     std::string("mandatory ") + ie.name + " (" + std::to_string(ie.min) +
                     " octets) missing: the message ends after " + std::to_string(n) + " octets" + c_dtap_clause);
      }
      at += ie.min;
      break;
    case Fmt::LV:
      if (at >= n) {
        return fault(m.name, ie.name, "missing",
                     std::string("mandatory ") + ie.name + " missing: the message ends" + c_dtap_clause);
      }
      if (Fault f = dtap_length(m, ie, p, n, at); f.found()) {
        return f;
      }
      break;
    case Fmt::MTLV:
      if (at >= n || p[at] != ie.iei) {
        return fault(m.name, ie.name, "missing",
                     "mandatory " + ie_label(ie) + " missing" + c_dtap_clause);
      }
      at += 1;
      if (Fault f = dtap_length(m, ie, p, n, at); f.found()) {
        return f;
      }
      break;
    default:
      break;
    }
  }
  while (at < n) {
    unsigned iei = p[at];
    const Ie* def = nullptr;
    for (const Ie& ie : m.optional) {
      if ((ie.fmt == Fmt::TV1 && (iei >> 4) == ie.iei) || (ie.fmt != Fmt::TV1 && iei == ie.iei)) {
        def = &ie;
        break;
      }
    }
    if (def == nullptr) {
      return fault(m.name, "IEI " + hex2(iei), "not-in-type",
                   "an element of IEI " + hex2(iei) + " at octet " + std::to_string(at + 1) +
                   ", which the message type does not have" + c_dtap_clause);
    }
    switch (def->fmt) {
    case Fmt::TV1:
    case Fmt::T:
      at += 1;
      break;
    case Fmt::TV:
      if (at + 1 + def->min > n) {
        return fault(m.name, def->name, "length-past-end",
                     ie_label(*def) + ": " + std::to_string(def->min) + " value octets, the message ends after " +
                     std::to_string(n - at - 1) + c_dtap_clause);
      }
      at += 1 + def->min;
      break;
    default:
      at += 1;
      if (Fault f = dtap_length(m, *def, p, n, at); f.found()) {
        return f;
      }
      break;
    }
  }
  return {};
}

Fault dtap_check(const uint8_t* p, size_t n) {
  if (n < 2) {
    return {};  /* no message type: the codec refuses it */
  }
  unsigned pd = p[0] & 0x0F;
  unsigned type = pd == PD_SMS ? p[1] : (p[1] & 0x3F);
  for (const MsgDef& m : dtap_defs()) {
    if (m.pd == pd && m.type == type) {
      return dtap_walk(m, p, n, 2);
    }
  }
  return {};
}

/* ---------------------------------------------------------------------- */
/* TLV interfaces: SGsAP (29.118 8, 9) and GSUP                            */
/* ---------------------------------------------------------------------- */

/* Every element an IEI, a length octet and the value.  A message type names
 * the elements it has; its mandatory ones must be there. */
struct TlvIe {
  unsigned iei;
  const char* name;
  bool mandatory;
};

struct TlvMsg {
  unsigned type;
  const char* name;
  std::vector<TlvIe> ies;
};

Fault tlv_walk(const TlvMsg& m, const uint8_t* p, size_t n, size_t at, bool closed, const char* clause) {
  std::vector<bool> seen(m.ies.size(), false);
  std::string msg = m.name;
  while (at < n) {
    unsigned iei = p[at];
    size_t k = 0;
    while (k < m.ies.size() && m.ies[k].iei != iei) {
      k++;
    }
    std::string label = k < m.ies.size() ? std::string(m.ies[k].name) + " (IEI " + hex2(iei) + ")"
                                         : "the element of IEI " + hex2(iei);
    if (at + 1 >= n) {
      return fault(msg, k < m.ies.size() ? m.ies[k].name : "IEI " + hex2(iei), "length-past-end",
                   label + ": no length octet, the message ends" + clause);
    }
    unsigned len = p[at + 1];
    if (at + 2 + len > n) {
      return fault(msg, k < m.ies.size() ? m.ies[k].name : "IEI " + hex2(iei), "length-past-end",
                   label + ": length " + std::to_string(len) + " runs past the message's end (" +
                   std::to_string(n - at - 2) + " octets follow)" + clause);
    }
    if (k == m.ies.size() && closed) {
      return fault(msg, "IEI " + hex2(iei), "not-in-type",
                   label + " at octet " + std::to_string(at + 1) + ", which the message type does not have" + clause);
    }
    if (k < m.ies.size()) {
      seen[k] = true;
    }
    at += 2 + len;
  }
  for (size_t k = 0; k < m.ies.size(); k++) {
    if (m.ies[k].mandatory && !seen[k]) {
      return fault(msg, m.ies[k].name, "missing",
                   std::string("mandatory ") + m.ies[k].name + " (IEI " + hex2(m.ies[k].iei) + ") missing" + clause);
    }
  }
  return {};
}

/* 29.118 9.4: the IEIs of what the VLR sends. */
constexpr unsigned SG_IMSI = 0x01, SG_VLR_NAME = 0x02, SG_TMSI = 0x03, SG_LAI = 0x04, SG_CHANNEL_NEEDED = 0x05,
  SG_EMLPP = 0x06, SG_SGS_CAUSE = 0x08, SG_MME_NAME = 0x09, SG_GLOBAL_CN_ID = 0x0B, SG_MOBILE_ID = 0x0E,
  SG_REJECT_CAUSE = 0x0F, SG_NAS = 0x16, SG_MM_INFO = 0x17, SG_ERRONEOUS = 0x1B, SG_CLI = 0x1C,
  SG_LCS_CLIENT = 0x1D, SG_LCS_IND = 0x1E, SG_SS_CODE = 0x1F, SG_SERVICE_IND = 0x20, SG_ADDL_PAGING = 0x26;

/* 29.118 8: the messages of the VLR, by message type (9.2). */
const std::vector<TlvMsg>& sgsap_defs() {
  static const std::vector<TlvMsg> defs = {
    {0x01, "SGsAP-PAGING-REQUEST",
     {{SG_IMSI, "IMSI", true}, {SG_VLR_NAME, "VLR name", true}, {SG_SERVICE_IND, "Service indicator", true},
      {SG_TMSI, "TMSI", false}, {SG_CLI, "CLI", false}, {SG_LAI, "Location area identifier", false},
      {SG_GLOBAL_CN_ID, "Global CN-Id", false}, {SG_SS_CODE, "SS code", false}, {SG_LCS_IND, "LCS indicator", false},
      {SG_LCS_CLIENT, "LCS client identity", false}, {SG_CHANNEL_NEEDED, "Channel needed", false},
      {SG_EMLPP, "eMLPP priority", false}, {SG_ADDL_PAGING, "Additional paging indicators", false}}},
    {0x07, "SGsAP-DOWNLINK-UNITDATA", {{SG_IMSI, "IMSI", true}, {SG_NAS, "NAS message container", true}}},
    {0x0A, "SGsAP-LOCATION-UPDATE-ACCEPT",
     {{SG_IMSI, "IMSI", true}, {SG_LAI, "Location area identifier", true}, {SG_MOBILE_ID, "New TMSI or IMSI", false}}},
    {0x0B, "SGsAP-LOCATION-UPDATE-REJECT",
     {{SG_IMSI, "IMSI", true}, {SG_REJECT_CAUSE, "Reject cause", true}, {SG_LAI, "Location area identifier", false}}},
    {0x0D, "SGsAP-ALERT-REQUEST", {{SG_IMSI, "IMSI", true}}},
    {0x12, "SGsAP-EPS-DETACH-ACK", {{SG_IMSI, "IMSI", true}}},
    {0x14, "SGsAP-IMSI-DETACH-ACK", {{SG_IMSI, "IMSI", true}}},
    {0x15, "SGsAP-RESET-INDICATION", {{SG_MME_NAME, "MME name", false}, {SG_VLR_NAME, "VLR name", false}}},
    {0x16, "SGsAP-RESET-ACK", {{SG_MME_NAME, "MME name", false}, {SG_VLR_NAME, "VLR name", false}}},
    {0x17, "SGsAP-SERVICE-ABORT-REQUEST", {{SG_IMSI, "IMSI", true}}},
    {0x1A, "SGsAP-MM-INFORMATION-REQUEST", {{SG_IMSI, "IMSI", true}, {SG_MM_INFO, "MM information", true}}},
    {0x1B, "SGsAP-RELEASE-REQUEST", {{SG_IMSI, "IMSI", true}, {SG_SGS_CAUSE, "SGs cause", false}}},
    {0x1D, "SGsAP-STATUS",
     {{SG_IMSI, "IMSI", false}, {SG_SGS_CAUSE, "SGs cause", true}, {SG_ERRONEOUS, "Erroneous message", false}}},
  };
  return defs;
}

/* The HLR protocol's information elements and message types.  Its receivers
 * skip an element they do not know, and the MSC adds elements of its own to
 * some messages (the routing of inter-MSC ones, the Message Class), so an
 * element beside the table is not judged here: a length that runs past the
 * message's end and a mandatory element missing are. */
constexpr unsigned GS_IMSI = 0x01, GS_CAUSE = 0x02, GS_SESSION_ID = 0x30, GS_SESSION_STATE = 0x31,
  GS_SM_RP_MR = 0x40, GS_SM_RP_DA = 0x41, GS_SM_RP_OA = 0x42, GS_SM_RP_UI = 0x43,
  GS_SM_ALERT_RSN = 0x46, GS_IMEI = 0x50, GS_AN_APDU = 0x62;

const std::vector<TlvMsg>& gsup_defs() {
  static const std::vector<TlvMsg> defs = {
    {0x04, "UPDATE LOCATION REQUEST", {{GS_IMSI, "IMSI", true}}},
    {0x08, "SEND AUTH INFO REQUEST", {{GS_IMSI, "IMSI", true}}},
    {0x0B, "AUTH FAIL REPORT", {{GS_IMSI, "IMSI", true}}},
    {0x0C, "PURGE MS REQUEST", {{GS_IMSI, "IMSI", true}}},
    {0x11, "INSERT DATA ERROR", {{GS_IMSI, "IMSI", true}, {GS_CAUSE, "Cause", true}}},
    {0x12, "INSERT DATA RESULT", {{GS_IMSI, "IMSI", true}}},
    {0x15, "DELETE DATA ERROR", {{GS_IMSI, "IMSI", true}, {GS_CAUSE, "Cause", true}}},
    {0x16, "DELETE DATA RESULT", {{GS_IMSI, "IMSI", true}}},
    {0x1D, "LOCATION CANCEL ERROR", {{GS_IMSI, "IMSI", true}, {GS_CAUSE, "Cause", true}}},
    {0x1E, "LOCATION CANCEL RESULT", {{GS_IMSI, "IMSI", true}}},
    {0x20, "PROC SS REQUEST",
     {{GS_IMSI, "IMSI", true}, {GS_SESSION_ID, "Session ID", true}, {GS_SESSION_STATE, "Session State", true}}},
    {0x21, "PROC SS ERROR",
     {{GS_IMSI, "IMSI", true}, {GS_CAUSE, "Cause", true}, {GS_SESSION_ID, "Session ID", true},
      {GS_SESSION_STATE, "Session State", true}}},
    {0x22, "PROC SS RESULT",
     {{GS_IMSI, "IMSI", true}, {GS_SESSION_ID, "Session ID", true}, {GS_SESSION_STATE, "Session State", true}}},
    {0x24, "MO FORWARD SM REQUEST",
     {{GS_IMSI, "IMSI", true}, {GS_SM_RP_MR, "SM-RP-MR", true}, {GS_SM_RP_DA, "SM-RP-DA", true},
      {GS_SM_RP_OA, "SM-RP-OA", true}, {GS_SM_RP_UI, "SM-RP-UI", true}}},
    /* The error of the mobile station carries its SM-RP-Cause, one of the network a Cause:
     * neither is mandatory alone. */
    {0x29, "MT FORWARD SM ERROR", {{GS_IMSI, "IMSI", true}, {GS_SM_RP_MR, "SM-RP-MR", true}}},
    {0x2A, "MT FORWARD SM RESULT", {{GS_IMSI, "IMSI", true}, {GS_SM_RP_MR, "SM-RP-MR", true}}},
    {0x2C, "READY FOR SM REQUEST",
     {{GS_IMSI, "IMSI", true}, {GS_SM_RP_MR, "SM-RP-MR", true}, {GS_SM_ALERT_RSN, "SM Alert Reason", true}}},
    {0x30, "CHECK IMEI REQUEST", {{GS_IMSI, "IMSI", true}, {GS_IMEI, "IMEI", true}}},
    {0x34, "E PREPARE HANDOVER REQUEST", {{GS_IMSI, "IMSI", true}, {GS_AN_APDU, "AN-APDU", true}}},
    {0x38, "E PREPARE SUBSEQUENT HANDOVER REQUEST", {{GS_IMSI, "IMSI", true}, {GS_AN_APDU, "AN-APDU", true}}},
    {0x44, "E FORWARD ACCESS SIGNALLING REQUEST", {{GS_IMSI, "IMSI", true}, {GS_AN_APDU, "AN-APDU", true}}},
    {0x47, "E CLOSE", {{GS_IMSI, "IMSI", true}}},
    {0x4B, "E ABORT", {{GS_IMSI, "IMSI", true}}},
  };
  return defs;
}

/* The message of the first octet's type, walked from its second octet; closed: an element the
 * table does not list is a fault. */
Fault tlv_check(const std::vector<TlvMsg>& defs, const uint8_t* p, size_t n, bool closed, const char* clause) {
  if (n < 1) {
    return {};
  }
  for (const TlvMsg& m : defs) {
    if (m.type == p[0]) {
      return tlv_walk(m, p, n, 1, closed, clause);
    }
  }
  return {};
}

Fault sgsap_check(const uint8_t* p, size_t n) {
  return tlv_check(sgsap_defs(), p, n, true, " (29.118 8, 9.1)");
}

Fault gsup_check(const uint8_t* p, size_t n) {
  Fault f = tlv_check(gsup_defs(), p, n, false, " (the HLR protocol's message definitions: every element TLV)");
  if (f.found()) {
    f.val = "GSUP_" + f.val;  /* the words get the interface from the caller */
  }
  return f;
}

/* ---------------------------------------------------------------------- */
/* BSSMAP (48.008 3.2.1, 3.2.2)                                            */
/* ---------------------------------------------------------------------- */

/* Every BSSMAP element has its identifier first; then, by the element,
 * a value of fixed length (TV, T when the identifier is all), or a one-octet
 * length and the value (TLV), or a two-octet length and the value (TL16).
 * The message type names the elements it has, mandatory or not, and each
 * element's form; a mandatory element may occur more than once (HANDOVER
 * REQUEST's two Cell Identifiers: serving and target). */
enum class BFmt { T, TV, TLV, TL16 };

struct BssIe {
  unsigned iei;
  const char* name;
  BFmt fmt;
  unsigned fixed;     /* TV: the value's octets after the identifier */
  unsigned times;     /* mandatory: how often at least; 0 for an optional element */
};

struct BssMsg {
  unsigned type;
  const char* name;
  std::vector<BssIe> ies;
};

/* 48.008 3.2.2.1: the element identifiers, with the forms of 3.2.2.x.  The
 * MSC's own extension elements (0xF0 its multiplex support in RESET and
 * RESET ACKNOWLEDGE, 0xF1 the multiplex CID) are read as the codec reads them. */
const BssIe b_cic {0x01, "Circuit Identity Code", BFmt::TV, 2, 0};
const BssIe b_cause {0x04, "Cause", BFmt::TLV, 0, 0};
const BssIe b_cell_id {0x05, "Cell Identifier", BFmt::TLV, 0, 0};
const BssIe b_priority {0x06, "Priority", BFmt::TLV, 0, 0};
const BssIe b_l3_header {0x07, "Layer 3 Header Information", BFmt::TLV, 0, 0};
const BssIe b_imsi {0x08, "IMSI", BFmt::TLV, 0, 0};
const BssIe b_tmsi {0x09, "TMSI", BFmt::TLV, 0, 0};
const BssIe b_encryption {0x0A, "Encryption Information", BFmt::TLV, 0, 0};
const BssIe b_channel_type {0x0B, "Channel Type", BFmt::TLV, 0, 0};
const BssIe b_cm2 {0x12, "Classmark Information Type 2", BFmt::TLV, 0, 0};
const BssIe b_cm3 {0x13, "Classmark Information Type 3", BFmt::TLV, 0, 0};
const BssIe b_interference {0x14, "Interference Band To Be Used", BFmt::TV, 1, 0};
const BssIe b_l3_info {0x17, "Layer 3 Information", BFmt::TLV, 0, 0};
const BssIe b_dtx {0x19, "Downlink DTX Flag", BFmt::TV, 1, 0};
const BssIe b_cell_list {0x1A, "Cell Identifier List", BFmt::TLV, 0, 0};
const BssIe b_cm1 {0x1D, "Classmark Information Type 1", BFmt::TV, 1, 0};
const BssIe b_cipher_resp {0x23, "Cipher Response Mode", BFmt::TV, 1, 0};
const BssIe b_channel_needed {0x24, "Channel Needed", BFmt::TV, 1, 0};
const BssIe b_chosen_alg {0x2C, "Chosen Encryption Algorithm", BFmt::TV, 1, 0};
const BssIe b_current_chan {0x31, "Current Channel Type 1", BFmt::TV, 1, 0};
const BssIe b_talker_flag {0x35, "Talker Flag", BFmt::T, 0, 0};
const BssIe b_group_call_ref {0x37, "Group Call Reference", BFmt::TLV, 0, 0};
const BssIe b_emlpp {0x38, "eMLPP Priority", BFmt::TV, 1, 0};
const BssIe b_config_evo {0x39, "Configuration Evolution Indication", BFmt::TV, 1, 0};
const BssIe b_old_to_new {0x3A, "Old BSS to New BSS Information", BFmt::TLV, 0, 0};
const BssIe b_lsa_info {0x3D, "LSA Information", BFmt::TLV, 0, 0};
const BssIe b_lsa_suppr {0x3F, "LSA Access Control Suppression", BFmt::TV, 1, 0};
const BssIe b_speech_version {0x40, "Speech Version", BFmt::TV, 1, 0};
const BssIe b_apdu {0x49, "APDU", BFmt::TL16, 0, 0};
const BssIe b_service_ho {0x50, "Service Handover", BFmt::TLV, 0, 0};
const BssIe b_rnc_umts {0x51, "Source RNC to target RNC transparent information (UMTS)", BFmt::TLV, 0, 0};
const BssIe b_rnc_cdma {0x52, "Source RNC to target RNC transparent information (cdma2000)", BFmt::TLV, 0, 0};
const BssIe b_new_to_old {0x61, "New BSS to Old BSS Information", BFmt::TLV, 0, 0};
const BssIe b_sna {0x64, "SNA Access Information", BFmt::TLV, 0, 0};
const BssIe b_paging_info {0x67, "Paging Information", BFmt::TV, 1, 0};
const BssIe b_talker_prio {0x6B, "Talker Priority", BFmt::TV, 1, 0};
const BssIe b_aoip_tla {0x7C, "AoIP Transport Layer Address", BFmt::TLV, 0, 0};
const BssIe b_codec_list {0x7D, "Speech Codec List", BFmt::TLV, 0, 0};
const BssIe b_call_id {0x7F, "Call Identifier", BFmt::TV, 4, 0};
const BssIe b_a_selector {0x81, "A-Interface Selector for RESET", BFmt::TV, 1, 0};
const BssIe b_kc128 {0x83, "Kc128", BFmt::TV, 16, 0};
const BssIe b_gcr {0x89, "Global Call Reference", BFmt::TLV, 0, 0};
const BssIe b_lcls_config {0x8A, "LCLS-Configuration", BFmt::TV, 1, 0};
const BssIe b_lcls_csc {0x8B, "LCLS-Connection-Status-Control", BFmt::TV, 1, 0};
const BssIe b_lcls_cnn {0x8C, "LCLS-Correlation-Not-Needed", BFmt::T, 0, 0};
const BssIe b_csfb {0x8F, "CSFB Indication", BFmt::T, 0, 0};
const BssIe b_srvcc {0x90, "CS to PS SRVCC", BFmt::T, 0, 0};
const BssIe b_enb {0x91, "Source eNB to target eNB transparent information", BFmt::TLV, 0, 0};
const BssIe b_selected_plmn {0x94, "Selected PLMN ID", BFmt::TV, 3, 0};
const BssIe b_last_eutran_plmn {0x95, "Last used E-UTRAN PLMN ID", BFmt::TV, 3, 0};
const BssIe b_mux_support {0xF0, "Multiplex support", BFmt::T, 0, 0};
const BssIe b_mux_cid {0xF1, "Multiplex CID", BFmt::TV, 1, 0};

BssIe must(BssIe ie, unsigned times = 1) {
  ie.times = times;
  return ie;
}

/* 48.008 3.2.1: the messages of the MSC, by message type (3.2.2.1). */
const std::vector<BssMsg>& bssmap_defs() {
  static const std::vector<BssMsg> defs = {
    {0x01, "ASSIGNMENT REQUEST",
     {must(b_channel_type), b_l3_header, b_priority, b_cic, b_dtx, b_interference, b_cm2, b_group_call_ref,
      b_talker_flag, b_config_evo, b_lsa_suppr, b_service_ho, b_encryption, b_talker_prio, b_aoip_tla,
      b_codec_list, b_call_id, b_kc128, b_gcr, b_lcls_config, b_lcls_csc, b_lcls_cnn, b_mux_cid}},
    /* A Classmark Information Type 1 or Type 2 is mandatory; which one is the MSC's. */
    {0x10, "HANDOVER REQUEST",
     {must(b_channel_type), must(b_encryption), must(b_cell_id, 2), must(b_cause), b_cm1, b_cm2, b_priority,
      b_cic, b_dtx, b_interference, b_cm3, b_current_chan, b_speech_version, b_group_call_ref, b_talker_flag,
      b_config_evo, b_chosen_alg, b_old_to_new, b_lsa_info, b_lsa_suppr, b_service_ho, b_imsi, b_rnc_umts,
      b_rnc_cdma, b_sna, b_talker_prio, b_aoip_tla, b_codec_list, b_call_id, b_kc128, b_gcr, b_lcls_config,
      b_lcls_csc, b_lcls_cnn, b_srvcc, b_enb, b_csfb, b_selected_plmn, b_last_eutran_plmn, b_mux_cid}},
    {0x13, "HANDOVER COMMAND", {must(b_l3_info), b_cell_id, b_new_to_old, b_talker_prio}},
    {0x15, "HANDOVER SUCCEEDED", {}},
    {0x1A, "HANDOVER REQUIRED REJECT", {must(b_cause), b_new_to_old, b_talker_prio}},
    {0x20, "CLEAR COMMAND", {must(b_cause), b_l3_header, b_csfb}},
    {0x2A, "CONNECTION ORIENTED INFORMATION", {must(b_apdu)}},
    {0x2F, "COMMON ID", {must(b_imsi), b_sna, b_selected_plmn, b_last_eutran_plmn}},
    {0x30, "RESET", {must(b_cause), b_a_selector, b_mux_support}},
    {0x31, "RESET ACKNOWLEDGE", {b_a_selector, b_mux_support}},
    {0x52, "PAGING", {must(b_imsi), must(b_cell_list), b_tmsi, b_channel_needed, b_emlpp, b_paging_info}},
    {0x53, "CIPHER MODE COMMAND", {must(b_encryption), b_l3_header, b_cipher_resp, b_kc128}},
    {0x58, "CLASSMARK REQUEST", {b_talker_prio}},
  };
  return defs;
}

const char* const c_bssmap_clause = " (48.008 3.2.1, 3.2.2)";

std::string bss_label(const BssIe& ie) {
  return std::string(ie.name) + " (IEI " + hex2(ie.iei) + ")";
}

/* The BSSMAP message p[0 .. n): its message type first. */
Fault bssmap_check(const uint8_t* p, size_t n) {
  if (n < 1) {
    return {};
  }
  const BssMsg* m = nullptr;
  for (const BssMsg& d : bssmap_defs()) {
    if (d.type == p[0]) {
      m = &d;
      break;
    }
  }
  if (m == nullptr) {
    return {};
  }
  std::vector<unsigned> seen(m->ies.size(), 0);
  size_t at = 1;
  while (at < n) {
    unsigned iei = p[at];
    size_t k = 0;
    while (k < m->ies.size() && m->ies[k].iei != iei) {
      k++;
    }
    if (k == m->ies.size()) {
      return fault(m->name, "IEI " + hex2(iei), "not-in-type",
                   "an element of IEI " + hex2(iei) + " at octet " + std::to_string(at + 1) +
                   ", which the message type does not have" + c_bssmap_clause);
    }
    const BssIe& ie = m->ies[k];
    size_t head = 1;
    size_t len = 0;
    switch (ie.fmt) {
    case BFmt::T:
      break;
    case BFmt::TV:
      len = ie.fixed;
      if (at + 1 + len > n) {
        return fault(m->name, ie.name, "length-past-end",
                     bss_label(ie) + ": " + std::to_string(len) + " value octets, the message ends after " +
                     std::to_string(n - at - 1) + c_bssmap_clause);
      }
      break;
    case BFmt::TLV:
    case BFmt::TL16:
      head = ie.fmt == BFmt::TLV ? 2 : 3;
      if (at + head > n) {
        return fault(m->name, ie.name, "length-past-end",
                     bss_label(ie) + ": no length octet, the message ends" + c_bssmap_clause);
      }
      len = ie.fmt == BFmt::TLV ? p[at + 1] : (static_cast<size_t>(p[at + 1]) << 8 | p[at + 2]);
      if (at + head + len > n) {
        return fault(m->name, ie.name, "length-past-end",
                     bss_label(ie) + ": length " + std::to_string(len) + " runs past the message's end (" +
                     std::to_string(n - at - head) + (n - at - head == 1 ? " octet follows)" : " octets follow)") +
                     c_bssmap_clause);
      }
      break;
    }
    seen[k]++;
    at += head + len;
  }
  for (size_t k = 0; k < m->ies.size(); k++) {
    if (seen[k] < m->ies[k].times) {
      std::string how = m->ies[k].times > 1 ? " (" + std::to_string(m->ies[k].times) + " times, " +
                                                  std::to_string(seen[k]) + " there)" : "";
      return fault(m->name, m->ies[k].name, "missing",
                   "mandatory " + bss_label(m->ies[k]) + how + " missing" + c_bssmap_clause);
    }
  }
  return {};
}

Element__Coding::CodingFault to_ttcn(const Fault& f) {
  return Element__Coding::CodingFault(CHARSTRING(f.val.c_str()), CHARSTRING(f.reason.c_str()));
}

}  // namespace

namespace Element__Coding {

CodingFault f__coding__dtap(const OCTETSTRING& l3) {
  return to_ttcn(dtap_check(static_cast<const uint8_t*>(l3), static_cast<size_t>(l3.lengthof())));
}

CodingFault f__coding__sgsap(const OCTETSTRING& msg) {
  return to_ttcn(sgsap_check(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof())));
}

CodingFault f__coding__gsup(const OCTETSTRING& msg) {
  return to_ttcn(gsup_check(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof())));
}

CodingFault f__coding__bssmap(const OCTETSTRING& msg) {
  return to_ttcn(bssmap_check(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof())));
}

}  // namespace Element__Coding
