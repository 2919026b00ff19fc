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
 * like a protocol analyser's line.  Each message's list keeps the order of the
 * message's TTCN-3 type, whose elements it must all have, with their forms and
 * presence: the CTest Element_Coding_layout (check_walk_layout.py beside the
 * walk's tests) compares the two and names an element of the type that a list
 * lacks; the list may hold more (an element of the standard's that the codec
 * does not know).  The BSSMAP lists are written from the types themselves
 * (bssmap_defs() below). */

#include <algorithm>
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
 * value; MTV and MTLV a mandatory element coded TV (the START DTMF
 * ACKNOWLEDGE's Keypad facility) or TLV (the SS REGISTER's Facility). */
enum class Fmt { V, LV, MTV, MTLV, TV1, T, TV, TLV };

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
    {PD_CC, 0x36, "CC START DTMF ACKNOWLEDGE", {{"Keypad facility", Fmt::MTV, 0x2C, 1, 1}}, {}},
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
Fault dtap_length(const MsgDef& m, const Ie& ie, const uint8_t* p, size_t n, size_t& at,
                  const char* clause = c_dtap_clause) {
  if (at >= n) {
    return fault(m.name, ie.name, "length-past-end",
                 ie_label(ie) + ": no length octet, the message ends" + clause);
  }
  unsigned len = p[at];
  if (at + 1 + len > n) {
    return fault(m.name, ie.name, "length-past-end",
                 ie_label(ie) + ": length " + std::to_string(len) + " runs past the message's end (" +
                 (n - at - 1 == 1 ? std::string("1 octet follows") : std::to_string(n - at - 1) + " octets follow") +
                 ")" + clause);
  }
  if (len < ie.min || (ie.max != ANY && len > ie.max)) {
    return fault(m.name, ie.name, "length-range",
                 ie_label(ie) + ": length " + std::to_string(len) + ", the element has " + range_text(ie) +
                 clause);
  }
  at += 1 + len;
  return {};
}

Fault dtap_walk(const MsgDef& m, const uint8_t* p, size_t n, size_t at, const char* clause = c_dtap_clause);

/* The RP layer a CP-DATA carries (24.011 7.3, 8.2): the network's RP-DATA, RP-ACK and
 * RP-ERROR, each after its message type indicator; the message reference is the first
 * mandatory element.  The RP-Cause of an RP-ERROR is its cause value and, only where it
 * diagnoses something, one diagnostic octet (8.2.5.4). */
const std::vector<MsgDef>& rp_defs() {
  static const Ie mr {"RP-Message Reference", Fmt::V, 0, 1, 1};
  static const Ie user_data {"RP-User data", Fmt::TLV, 0x41, 1, 233};
  static const std::vector<MsgDef> defs = {
    {PD_SMS, 0x01, "CP-DATA RP-DATA",
     {mr, {"RP-Originator Address", Fmt::LV, 0, 1, 11}, {"RP-Destination Address", Fmt::LV, 0, 0, 11},
      {"RP-User data", Fmt::LV, 0, 1, 233}}, {}},
    {PD_SMS, 0x03, "CP-DATA RP-ACK", {mr}, {user_data}},
    {PD_SMS, 0x05, "CP-DATA RP-ERROR", {mr, {"RP-Cause", Fmt::LV, 0, 1, 2}}, {user_data}},
  };
  return defs;
}

/* The RPDU of a CP-DATA's CP-User data (p, n: its value octets). */
Fault rp_check(const uint8_t* p, size_t n) {
  if (n < 1) {
    return {};
  }
  for (const MsgDef& m : rp_defs()) {
    if (m.type == (p[0] & 0x07u)) {
      return dtap_walk(m, p, n, 1, " (24.011 7.3, 8.2)");
    }
  }
  return {};
}

Fault dtap_walk(const MsgDef& m, const uint8_t* p, size_t n, size_t at, const char* clause) {
  for (const Ie& ie : m.mandatory) {
    switch (ie.fmt) {
    case Fmt::V:
      if (at + ie.min > n) {
        return fault(m.name, ie.name, "missing",
                     std::string("mandatory ") + ie.name + " (" + std::to_string(ie.min) +
                     " octets) missing: the message ends after " + std::to_string(n) + " octets" + clause);
      }
      at += ie.min;
      break;
    case Fmt::LV:
      if (at >= n) {
        return fault(m.name, ie.name, "missing",
                     std::string("mandatory ") + ie.name + " missing: the message ends" + clause);
      }
      if (Fault f = dtap_length(m, ie, p, n, at, clause); f.found()) {
        return f;
      }
      break;
    case Fmt::MTV:
      if (at >= n || p[at] != ie.iei) {
        return fault(m.name, ie.name, "missing",
                     "mandatory " + ie_label(ie) + " missing" + clause);
      }
      if (at + 1 + ie.min > n) {
        return fault(m.name, ie.name, "length-past-end",
                     ie_label(ie) + ": " + std::to_string(ie.min) + " value octets, the message ends after " +
                     std::to_string(n - at - 1) + clause);
      }
      at += 1 + ie.min;
      break;
    case Fmt::MTLV:
      if (at >= n || p[at] != ie.iei) {
        return fault(m.name, ie.name, "missing",
                     "mandatory " + ie_label(ie) + " missing" + clause);
      }
      at += 1;
      if (Fault f = dtap_length(m, ie, p, n, at, clause); f.found()) {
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
                   ", which the message type does not have" + clause);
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
                     std::to_string(n - at - 1) + clause);
      }
      at += 1 + def->min;
      break;
    default:
      at += 1;
      if (Fault f = dtap_length(m, *def, p, n, at, clause); f.found()) {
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
      Fault f = dtap_walk(m, p, n, 2);
      /* a CP-DATA whose CP-User data is whole: the RP message inside it */
      if (!f.found() && pd == PD_SMS && type == 0x01 && n >= 3) {
        return rp_check(p + 3, std::min<size_t>(p[2], n - 3));
      }
      return f;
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
     {{SG_IMSI, "IMSI", false}, {SG_SGS_CAUSE, "SGs cause", true}, {SG_ERRONEOUS, "Erroneous message", true}}},
  };
  return defs;
}

/* The HLR protocol's information elements and message types: each message type the MSC sends
 * with the elements it has, mandatory and optional, and beside them the elements every message
 * may carry (the Message Class, and the Source and Destination Name that route a message
 * through a relay).  An element beside these is one the message type does not have. */
constexpr unsigned GS_IMSI = 0x01, GS_CAUSE = 0x02, GS_HLR_NUMBER = 0x09, GS_MESSAGE_CLASS = 0x0A,
  GS_RAND = 0x20, GS_AUTS = 0x26, GS_CN_DOMAIN = 0x28, GS_SUPPORTED_RAT = 0x29, GS_CURRENT_RAT = 0x2A,
  GS_SESSION_ID = 0x30, GS_SESSION_STATE = 0x31, GS_SS_INFO = 0x35,
  GS_SM_RP_MR = 0x40, GS_SM_RP_DA = 0x41, GS_SM_RP_OA = 0x42, GS_SM_RP_UI = 0x43, GS_SM_RP_CAUSE = 0x44,
  GS_SM_ALERT_RSN = 0x46, GS_IMEI = 0x50, GS_NUM_VECTORS = 0x52, GS_SOURCE_NAME = 0x60,
  GS_DESTINATION_NAME = 0x61, GS_AN_APDU = 0x62, GS_CAUSE_RR = 0x63, GS_CAUSE_BSSAP = 0x64, GS_CAUSE_SM = 0x65;

std::vector<TlvMsg> gsup_with_common(std::vector<TlvMsg> defs) {
  for (TlvMsg& m : defs) {
    m.ies.push_back({GS_MESSAGE_CLASS, "Message Class", false});
    m.ies.push_back({GS_SOURCE_NAME, "Source Name", false});
    m.ies.push_back({GS_DESTINATION_NAME, "Destination Name", false});
  }
  return defs;
}

const std::vector<TlvMsg>& gsup_defs() {
  const TlvIe imsi{GS_IMSI, "IMSI", true};
  const TlvIe cause{GS_CAUSE, "Cause", true};
  const TlvIe cn_domain{GS_CN_DOMAIN, "CN Domain", false};
  const TlvIe session_id{GS_SESSION_ID, "Session ID", true};
  const TlvIe session_state{GS_SESSION_STATE, "Session State", true};
  const TlvIe ss_info{GS_SS_INFO, "SS Info", false};
  const TlvIe sm_rp_mr{GS_SM_RP_MR, "SM-RP-MR", true};
  const TlvIe e_cause{GS_CAUSE, "Cause", false};
  const TlvIe e_cause_rr{GS_CAUSE_RR, "RR Cause", false};
  const TlvIe e_cause_bssap{GS_CAUSE_BSSAP, "BSSAP Cause", false};
  const TlvIe e_cause_sm{GS_CAUSE_SM, "Session Management Cause", false};
  const TlvIe an_apdu{GS_AN_APDU, "AN-APDU", true};
  const TlvIe an_apdu_opt{GS_AN_APDU, "AN-APDU", false};
  static const std::vector<TlvMsg> defs = gsup_with_common({
    {0x04, "UPDATE LOCATION REQUEST",
     {imsi, cn_domain, {GS_SUPPORTED_RAT, "Supported RAT Types", false}, {GS_CURRENT_RAT, "Current RAT Type", false}}},
    {0x08, "SEND AUTH INFO REQUEST",
     {imsi, cn_domain, {GS_AUTS, "AUTS", false}, {GS_RAND, "RAND", false},
      {GS_NUM_VECTORS, "Number of Vectors Requested", false}, {GS_CURRENT_RAT, "Current RAT Type", false}}},
    {0x0B, "AUTH FAIL REPORT", {imsi, cn_domain}},
    {0x0C, "PURGE MS REQUEST", {imsi, cn_domain, {GS_HLR_NUMBER, "HLR Number", false}}},
    {0x11, "INSERT DATA ERROR", {imsi, cause}},
    {0x12, "INSERT DATA RESULT", {imsi}},
    {0x15, "DELETE DATA ERROR", {imsi, cause}},
    {0x16, "DELETE DATA RESULT", {imsi}},
    {0x1D, "LOCATION CANCEL ERROR", {imsi, cause}},
    {0x1E, "LOCATION CANCEL RESULT", {imsi, cn_domain}},
    {0x20, "PROC SS REQUEST", {imsi, session_id, session_state, ss_info}},
    {0x21, "PROC SS ERROR", {imsi, cause, session_id, session_state, ss_info}},
    {0x22, "PROC SS RESULT", {imsi, session_id, session_state, ss_info}},
    {0x24, "MO FORWARD SM REQUEST",
     {imsi, sm_rp_mr, {GS_SM_RP_DA, "SM-RP-DA", true}, {GS_SM_RP_OA, "SM-RP-OA", true},
      {GS_SM_RP_UI, "SM-RP-UI", true}}},
    /* The error of the mobile station carries its SM-RP-Cause (and may its RP-ERROR's user data),
     * one of the network a Cause: neither is mandatory alone.  An answer to a request that opened
     * a session repeats its Session ID and State. */
    {0x29, "MT FORWARD SM ERROR",
     {imsi, sm_rp_mr, e_cause, {GS_SM_RP_CAUSE, "SM-RP-Cause", false}, {GS_SM_RP_UI, "SM-RP-UI", false},
      {GS_SESSION_ID, "Session ID", false}, {GS_SESSION_STATE, "Session State", false}}},
    {0x2A, "MT FORWARD SM RESULT",
     {imsi, sm_rp_mr, {GS_SM_RP_UI, "SM-RP-UI", false}, {GS_SESSION_ID, "Session ID", false},
      {GS_SESSION_STATE, "Session State", false}}},
    {0x2C, "READY FOR SM REQUEST", {imsi, sm_rp_mr, {GS_SM_ALERT_RSN, "SM Alert Reason", true}}},
    {0x30, "CHECK IMEI REQUEST", {imsi, {GS_IMEI, "IMEI", true}}},
    {0x34, "E PREPARE HANDOVER REQUEST", {imsi, an_apdu}},
    {0x35, "E PREPARE HANDOVER ERROR", {imsi, e_cause, e_cause_rr, e_cause_bssap, e_cause_sm, an_apdu_opt}},
    {0x36, "E PREPARE HANDOVER RESULT", {imsi, an_apdu_opt}},
    {0x38, "E PREPARE SUBSEQUENT HANDOVER REQUEST", {imsi, an_apdu}},
    {0x39, "E PREPARE SUBSEQUENT HANDOVER ERROR",
     {imsi, e_cause, e_cause_rr, e_cause_bssap, e_cause_sm, an_apdu_opt}},
    {0x3A, "E PREPARE SUBSEQUENT HANDOVER RESULT", {imsi, an_apdu_opt}},
    {0x3C, "E SEND END SIGNAL REQUEST", {imsi, an_apdu}},
    {0x40, "E PROCESS ACCESS SIGNALLING REQUEST", {imsi, an_apdu}},
    {0x44, "E FORWARD ACCESS SIGNALLING REQUEST", {imsi, an_apdu}},
    {0x47, "E CLOSE", {imsi}},
    {0x4B, "E ABORT", {imsi, e_cause, e_cause_rr, e_cause_bssap, e_cause_sm}},
  });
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

const char* const c_gsup_clause = " (the HLR protocol's message definitions: every element TLV)";

/* The table of a GSUP message type, nullptr for a type without one. */
const TlvMsg* gsup_def(unsigned type) {
  for (const TlvMsg& m : gsup_defs()) {
    if (m.type == type) {
      return &m;
    }
  }
  return nullptr;
}

/* A GSUP message: a type without a table has its lengths walked alone. */
Fault gsup_check(const uint8_t* p, size_t n) {
  if (n < 1) {
    return {};
  }
  Fault f;
  const TlvMsg* def = gsup_def(p[0]);
  if (def != nullptr) {
    f = tlv_walk(*def, p, n, 1, true, c_gsup_clause);
  } else {
    f = tlv_walk(TlvMsg{p[0], ("message type " + hex2(p[0])).c_str(), {}}, p, n, 1, false, c_gsup_clause);
  }
  if (f.found()) {
    f.val = "GSUP_" + f.val;  /* the words get the interface from the caller */
  }
  return f;
}

/* ---------------------------------------------------------------------- */
/* MNCC (the suite's convention: the MSC's socket structures)              */
/* ---------------------------------------------------------------------- */

/* MNCC has no elements of its own: each message is one fixed C structure of its type
 * (protocols/mncc/MNCC_EncDec.cc gives the layout), little-endian 32-bit words,
 * zero-terminated character arrays, enumerations whose code points the MNCC definitions
 * list.  A message the codec still reads may break that structure where the codec reads
 * leniently: its length outside what its type allows, a text that runs to the end of its
 * array without its NUL, an enumeration outside its code points, a length word outside its
 * array.  The faults named here, beside those of the other interfaces:
 *   no-nul      a zero-terminated text whose array holds no NUL
 *   enum-range  an enumeration outside the code points its type lists */
constexpr size_t MN_SIG_FIELDS = 8, MN_SIG_BCAP = 12, MN_SIG_CALLED = 104, MN_SIG_CALLING = 156,
  MN_SIG_REDIRECTING = 208, MN_SIG_CONNECTED = 260, MN_SIG_CAUSE = 312, MN_SIG_USERUSER = 380,
  MN_SIG_FACILITY = 516, MN_SIG_SSVERSION = 656, MN_SIG_IMSI = 816, MN_SIG_SIZE = 1876,
  MN_RTP_FAMILY = 8, MN_RTP_SDP = 144, MN_RTP_SIZE = 1168, MN_HELLO_SIZE = 32, MN_FRAME_HDR = 8,
  MN_SDP_LEN = 1024, MN_BCAP_DATA = 52, MN_NUM_NUMBER = 16, MN_NUM_NUMBER_LEN = 33;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

/* The socket's message types the MSC sends or answers, by their word. */
const char* mncc_type_name(uint32_t t) {
  static const char* const sig[] = {
    "MNCC_SETUP_REQ", "MNCC_SETUP_IND", "MNCC_SETUP_RSP", "MNCC_SETUP_CNF", "MNCC_SETUP_COMPL_REQ",
    "MNCC_SETUP_COMPL_IND", "MNCC_CALL_CONF_IND", "MNCC_CALL_PROC_REQ", "MNCC_PROGRESS_REQ", "MNCC_ALERT_REQ",
    "MNCC_ALERT_IND", "MNCC_NOTIFY_REQ", "MNCC_NOTIFY_IND", "MNCC_DISC_REQ", "MNCC_DISC_IND", "MNCC_REL_REQ",
    "MNCC_REL_IND", "MNCC_REL_CNF", "MNCC_FACILITY_REQ", "MNCC_FACILITY_IND", "MNCC_START_DTMF_IND",
    "MNCC_START_DTMF_RSP", "MNCC_START_DTMF_REJ", "MNCC_STOP_DTMF_IND", "MNCC_STOP_DTMF_RSP", "MNCC_MODIFY_REQ",
    "MNCC_MODIFY_IND", "MNCC_MODIFY_RSP", "MNCC_MODIFY_CNF", "MNCC_MODIFY_REJ", "MNCC_HOLD_IND", "MNCC_HOLD_CNF",
    "MNCC_HOLD_REJ", "MNCC_RETRIEVE_IND", "MNCC_RETRIEVE_CNF", "MNCC_RETRIEVE_REJ", "MNCC_USERINFO_REQ",
    "MNCC_USERINFO_IND", "MNCC_REJ_REQ", "MNCC_REJ_IND", "MNCC_PROGRESS_IND", "MNCC_CALL_PROC_IND",
    "MNCC_CALL_CONF_REQ", "MNCC_START_DTMF_REQ", "MNCC_STOP_DTMF_REQ", "MNCC_HOLD_REQ", "MNCC_RETRIEVE_REQ"};
  static const char* const media[] = {"MNCC_BRIDGE", "MNCC_FRAME_RECV", "MNCC_FRAME_DROP", "MNCC_LCHAN_MODIFY",
                                      "MNCC_RTP_CREATE", "MNCC_RTP_CONNECT", "MNCC_RTP_FREE"};
  static const char* const frames[] = {"GSM_TCHF_FRAME", "GSM_TCHF_FRAME_EFR", "GSM_TCHH_FRAME", "GSM_TCH_FRAME_AMR"};
  if (t >= 257 && t <= 303) return sig[t - 257];
  if (t >= 512 && t <= 518) return media[t - 512];
  if (t >= 768 && t <= 771) return frames[t - 768];
  if (t == 1023) return "GSM_BAD_FRAME";
  if (t == 1024) return "MNCC_SOCKET_HELLO";
  return nullptr;
}

const char* const MN_CLAUSE = " (the suite's convention on MNCC: the MSC's socket structures)";

bool mn_in(int32_t v, const std::vector<int32_t>& codes) {
  for (int32_t c : codes) {
    if (v == c) return true;
  }
  return false;
}

/* The enumerations of a signal structure's field at off, each against its code points. */
struct MnEnum {
  const char* field;   /* the path below the message, as the fault's value names it */
  size_t off;
  std::vector<int32_t> codes;
};

Fault mn_enums(const std::string& msg, const uint8_t* p, const std::vector<MnEnum>& enums) {
  for (const MnEnum& e : enums) {
    int32_t v = int32_t(le32(p + e.off));
    if (!mn_in(v, e.codes)) {
      return fault(msg, e.field, "enum-range", std::string(e.field) + " " + std::to_string(v) +
                   ", a code point its enumeration does not list" + MN_CLAUSE);
    }
  }
  return {};
}

/* A char[cap] at off that must hold its NUL within what the message has of it. */
Fault mn_text(const std::string& msg, const char* field, const uint8_t* p, size_t n, size_t off, size_t cap) {
  size_t room = off < n ? std::min(cap, n - off) : 0;
  for (size_t i = 0; i < room; i++) {
    if (p[off + i] == 0) return {};
  }
  return fault(msg, field, "no-nul", std::string(field) + " without its terminating NUL within its " +
               std::to_string(cap) + "-octet array" + MN_CLAUSE);
}

Fault mn_number(const std::string& msg, const std::string& name, const uint8_t* p, size_t n, size_t off) {
  std::vector<MnEnum> e = {
    {nullptr, off + 0, {0, 1, 2, 3, 4}}, {nullptr, off + 4, {0, 1, 3, 4, 8, 9, 11, 15}},
    {nullptr, off + 8, {0, 1, 2, 3}}, {nullptr, off + 12, {0, 1, 2, 3}}};
  static const char* const parts[] = {"number_type", "plan", "presence", "screen"};
  std::vector<std::string> names;
  for (size_t i = 0; i < e.size(); i++) names.push_back(name + "." + parts[i]);
  for (size_t i = 0; i < e.size(); i++) e[i].field = names[i].c_str();
  Fault f = mn_enums(msg, p, e);
  if (f.found()) return f;
  std::string num = name + ".number";
  return mn_text(msg, num.c_str(), p, n, off + MN_NUM_NUMBER, MN_NUM_NUMBER_LEN);
}

Fault mn_signal(const std::string& msg, const uint8_t* p, size_t n, size_t sdp_off, size_t max) {
  if (n < sdp_off + 1 || n > max) {
    return fault(msg, "length", "length-range", "a message of " + std::to_string(n) + " octets, expected " +
                 std::to_string(sdp_off + 1) + " (to the SDP text's NUL) to " + std::to_string(max) +
                 ", the socket's message size" + MN_CLAUSE);
  }
  uint32_t fields = le32(p + MN_SIG_FIELDS);
  Fault f;
  if (fields & 0x0001) {
    size_t d = MN_SIG_BCAP + MN_BCAP_DATA;
    f = mn_enums(msg, p, {{"bearer_cap.data.rate_adaptation", d + 0, {0, 1, 2, 3}},
                          {"bearer_cap.data.sig_access", d + 4, {0, 1, 2, 3, 4, 5, 6}},
                          {"bearer_cap.data.user_rate", d + 20, {0, 1, 2, 3, 4, 5, 6, 7}},
                          {"bearer_cap.data.parity", d + 24, {0, 2, 3, 4, 5}},
                          {"bearer_cap.data.interm_rate", d + 28, {0, 2, 3}},
                          {"bearer_cap.data.transp", d + 32, {0, 1, 2, 3}},
                          {"bearer_cap.data.modem_type", d + 36, {0, 1, 2, 3, 4, 5, 6, 7, 8}}});
    if (f.found()) return f;
  }
  const struct { uint32_t bit; const char* name; size_t off; } numbers[] = {
    {0x0002, "called", MN_SIG_CALLED}, {0x0004, "calling", MN_SIG_CALLING},
    {0x0008, "redirecting", MN_SIG_REDIRECTING}, {0x0010, "connected", MN_SIG_CONNECTED}};
  for (const auto& num : numbers) {
    if (fields & num.bit) {
      f = mn_number(msg, num.name, p, n, num.off);
      if (f.found()) return f;
    }
  }
  if (fields & 0x0020) {
    f = mn_enums(msg, p, {{"cause.location", MN_SIG_CAUSE + 0, {0, 1, 2, 3, 4, 5, 7, 10}},
                          {"cause.coding", MN_SIG_CAUSE + 4, {0, 1, 2, 3}}});
    if (f.found()) return f;
    int32_t diag = int32_t(le32(p + MN_SIG_CAUSE + 20));
    if (diag < 0 || diag > 32) {
      return fault(msg, "cause.diag", "length-range", "cause diagnostics length " + std::to_string(diag) +
                   ", expected 0 to 32, its array's" + MN_CLAUSE);
    }
  }
  if (fields & 0x0040) {
    f = mn_text(msg, "useruser.info", p, n, MN_SIG_USERUSER + 4, 129);
    if (f.found()) return f;
  }
  const struct { uint32_t bit; const char* name; size_t off; } blocks[] = {
    {0x0200, "facility", MN_SIG_FACILITY}, {0x0400, "ssversion", MN_SIG_SSVERSION}};
  for (const auto& b : blocks) {
    int32_t len = int32_t(le32(p + b.off));
    if ((fields & b.bit) && (len < 0 || len > 128)) {
      return fault(msg, std::string(b.name) + ".len", "length-range", std::string(b.name) + " length " +
                   std::to_string(len) + ", expected 0 to 128, its array's" + MN_CLAUSE);
    }
  }
  f = mn_text(msg, "imsi", p, n, MN_SIG_IMSI, 16);
  if (f.found()) return f;
  /* a message that ends before the SDP text's array is full holds its NUL (the length rule) */
  if (n >= sdp_off + MN_SDP_LEN) {
    return mn_text(msg, "sdp", p, n, sdp_off, MN_SDP_LEN);
  }
  return {};
}

Fault mncc_check(const uint8_t* p, size_t n, int version, size_t max) {
  if (n < 4) {
    return fault("MNCC", "msg_type", "length-past-end", "a message of " + std::to_string(n) +
                 " octets, without a message type" + MN_CLAUSE);
  }
  uint32_t t = le32(p);
  const char* name = mncc_type_name(t);
  if (name == nullptr) {
    return fault("MNCC", "msg_type", "enum-range", "message type " + std::to_string(t) +
                 ", which no MNCC message has" + MN_CLAUSE);
  }
  std::string msg = name;
  if (t == 1024) {
    return n < MN_HELLO_SIZE ? fault(msg, "length", "length-range", "a message of " + std::to_string(n) +
                                     " octets, expected 32 at least" + MN_CLAUSE) : Fault{};
  }
  if (t == 1023 || (t >= 768 && t <= 771)) {
    return n < MN_FRAME_HDR ? fault(msg, "length", "length-range", "a message of " + std::to_string(n) +
                                    " octets, expected its 8-octet header at least" + MN_CLAUSE) : Fault{};
  }
  if (t >= 516 && t <= 518) {
    if (n < MN_RTP_SIZE || n > max) {
      return fault(msg, "length", "length-range", "a message of " + std::to_string(n) + " octets, expected " +
                   std::to_string(MN_RTP_SIZE) + " to " + std::to_string(max) + ", the socket's message size" +
                   MN_CLAUSE);
    }
    uint16_t family = uint16_t(p[MN_RTP_FAMILY] | p[MN_RTP_FAMILY + 1] << 8);
    if (family != 0 && family != 2 && family != 10) {
      return fault(msg, "address_family", "enum-range", "address family " + std::to_string(family) +
                   ", expected AF_INET (2) or AF_INET6 (10)" + MN_CLAUSE);
    }
    return mn_text(msg, "sdp", p, n, MN_RTP_SDP, MN_SDP_LEN);
  }
  return mn_signal(msg, p, n, version >= 8 ? 850 : 834, max);
}

/* The octets of a GSUP message without the elements the walk finds wrong: an element whose
 * length runs past the message's end is cut off with what follows, one the message type does
 * not have left out; the rest as it came, for the codec to read what still decodes. */
std::string gsup_rest(const uint8_t* p, size_t n) {
  std::string r;
  if (n < 1) {
    return r;
  }
  r += static_cast<char>(p[0]);
  const TlvMsg* def = gsup_def(p[0]);
  size_t at = 1;
  while (at + 1 < n) {
    unsigned iei = p[at];
    unsigned len = p[at + 1];
    if (at + 2 + len > n) {
      break;
    }
    bool known = def == nullptr;
    for (size_t k = 0; def != nullptr && k < def->ies.size(); k++) {
      known = known || def->ies[k].iei == iei;
    }
    if (known) {
      r.append(reinterpret_cast<const char*>(p + at), 2 + len);
    }
    at += 2 + len;
  }
  return r;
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

/* 48.008 3.2.1, 3.2.2: the messages of the MSC, by message type (3.2.2.1), each one's elements
 * with their identifiers, names and forms.  They are not written here: each element is declared
 * once, in protocols/bssap/BSSAP_Types.ttcn (its record's identifier and form, its field in each
 * message's record), and tools/element_registry.py writes bssmap_defs() from there when the tree
 * is configured, with the standard's names of the elements and the few elements of the standard
 * that the codec does not know (its NAMES, EXTRA_IN), for the messages the walk judges (its
 * WALKED).  A new element of a message's record is walked with the next build. */
#include "Element_Coding_Bssmap.inc"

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

CodingFault f__coding__mncc(const OCTETSTRING& msg, const INTEGER& version, const INTEGER& msg_size) {
  size_t max = msg_size.is_native() && (int)msg_size > 0 ? size_t((int)msg_size) : MN_SIG_SIZE;
  int v = version.is_native() ? (int)version : 8;
  return to_ttcn(mncc_check(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof()), v, max));
}

CodingFault f__coding__gsup(const OCTETSTRING& msg) {
  return to_ttcn(gsup_check(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof())));
}

OCTETSTRING f__coding__gsup__rest(const OCTETSTRING& msg) {
  std::string r = gsup_rest(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof()));
  return OCTETSTRING(static_cast<int>(r.size()), reinterpret_cast<const unsigned char*>(r.data()));
}

CodingFault f__coding__bssmap(const OCTETSTRING& msg) {
  return to_ttcn(bssmap_check(static_cast<const uint8_t*>(msg), static_cast<size_t>(msg.lengthof())));
}

}  // namespace Element__Coding
