// The RANAP transcoder against hand-made aligned-PER vectors (each checked
// with tshark's RANAP dissector when it was written) and BER from the TTCN-3
// runtime's own encoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fftranscode.h"
#include "fftranscode.hh"

namespace {

using fftranscode::Form;

std::string hex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(char(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

std::string tohex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

const fftranscode::Schema& ranap() { return *fftranscode::schema_for(FFTRANSCODE_RANAP); }

bool run(Form from, Form to, const std::string& in, std::string& out, std::string* err = nullptr) {
  return fftranscode::transcode(ranap(), from, to, reinterpret_cast<const uint8_t*>(in.data()), in.size(), out,
                                err);
}

// X.691 10.9.3.8: an unconstrained length before `content`, in fragments of
// 16K units from 16384 on, closed by a final length (0 when nothing is left).
std::string with_length(const std::string& content) {
  std::string out;
  size_t done = 0;
  for (;;) {
    size_t left = content.size() - done;
    if (left >= 16384) {
      size_t m = left / 16384 > 4 ? 4 : left / 16384;
      out.push_back(char(0xC0 | m));
      out += content.substr(done, m * 16384);
      done += m * 16384;
      continue;
    }
    if (left < 128) {
      out.push_back(char(left));
    } else {
      out.push_back(char(0x80 | (left >> 8)));
      out.push_back(char(left & 0xFF));
    }
    return out + content.substr(done);
  }
}

// A Direct Transfer carrying one NAS-PDU of n octets: the NAS-PDU is an
// unconstrained OCTET STRING inside the IE's open type, inside the PDU's.
std::string direct_transfer(size_t n) {
  std::string nas(n, '\x5a');
  std::string ie = hex("00104") + "";
  std::string ies = hex("000001") + hex("0010") + hex("40") + with_length(with_length(nas));
  return hex("001440") + with_length(ies);
}

struct Vector {
  const char* name;
  std::string aper;
  bool ber;  // the BER side can carry it
};

std::vector<Vector> vectors() {
  return {
      // procedureCode 22 ignore, Cause radioNetwork 46 (1..64: six bits)
      {"ErrorIndication cause radioNetwork", hex("00164009000001000440020b40"), true},
      // the Cause extension: ext bit, normally small index 0, open type with
      // CauseRadioNetworkExtension 300 (257..512: one aligned octet, 43)
      {"ErrorIndication cause radioNetworkExtension", hex("0016400a0000010004400380012b"), true},
      // Event periodic: an extension addition of the enumeration
      {"LocationReportingControl event periodic", hex("001140090000010039400220" "40"), true},
      {"LocationReportingControl event direct", hex("001140080000010039400108"), true},
      // RAB-SetupOrModifyList: a pair list with one RAB (first and second value)
      {"RAB-AssignmentRequest one RAB",
       hex("000000230000010036401c000001003500121802200040dc350001c0a801014000004268400100"), true},
      // RAB-SetupOrModifiedItem with a 160-bit transport layer address (SIZE
      // (1..160, ...): length 159 in eight bits, then the aligned bits)
      {"RAB-AssignmentResponse 160-bit address",
       hex("60000038000002003440230000010033401c600a7c"
           "35000120010db800000000000000000000000100"
           "4000001234" "0023400a000001002240030082d0")
           .substr(0),
       true},
      {"DirectTransfer NAS 127", direct_transfer(127), true},
      {"DirectTransfer NAS 128", direct_transfer(128), true},
      {"DirectTransfer NAS 16383", direct_transfer(16383), true},
      {"DirectTransfer NAS 16384", direct_transfer(16384), true},
      {"DirectTransfer NAS 70000", direct_transfer(70000), true},
      // IE id 9999, which the extensible set does not know: kept as octets
      {"DirectTransfer unknown IE", hex("00144010000002001040030205122" "70f4002abcd"), false},
      // RequestType with its extension bit set and one addition it does not know
      {"LocationReportingControl unknown addition", hex("0011400b0000010039400488" "0201ab"), false},
      // Cause extension alternative 1, which the schema does not know
      {"ErrorIndication unknown Cause alternative", hex("0016400a00000100044003810100"), false},
  };
}

TEST(Fftranscode, VectorsDecodeAndReencodeToTheSameOctets) {
  for (const Vector& v : vectors()) {
    SCOPED_TRACE(v.name);
    std::string again, err;
    ASSERT_TRUE(run(Form::APER, Form::APER, v.aper, again, &err)) << err;
    EXPECT_EQ(tohex(again), tohex(v.aper));
    std::string ber;
    bool ok = run(Form::APER, Form::BER, v.aper, ber, &err);
    EXPECT_EQ(ok, v.ber) << err;
    if (ok) {
      std::string back;
      ASSERT_TRUE(run(Form::BER, Form::APER, ber, back, &err)) << err;
      EXPECT_EQ(tohex(back), tohex(v.aper));
    }
  }
}

// BER as the TTCN-3 runtime encodes it (DER), and the aligned PER for it.
TEST(Fftranscode, RuntimeBerGivesTheAlignedPer) {
  struct Case {
    const char* name;
    const char* ber;
    const char* aper;
  } cases[] = {
      {"ErrorIndication", "a019800116810101a211300fa00d300b800104810101a20380012e", "00164009000001000440020b40"},
      {"Iu-ReleaseRequest", "a01980010b810101a211300fa00d300b800104810101a20380012e", "000b4009000001000440020b40"},
      {"LocationReportingControl", "a01e800111810101a2163014a0123010800139810101a2083006800101810100",
       "001140080000010039400108"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string aper, ber, err;
    ASSERT_TRUE(run(Form::BER, Form::APER, hex(c.ber), aper, &err)) << err;
    EXPECT_EQ(tohex(aper), c.aper);
    ASSERT_TRUE(run(Form::APER, Form::BER, aper, ber, &err)) << err;
    EXPECT_EQ(tohex(ber), c.ber);
  }
}

TEST(Fftranscode, TruncatedOrLengthenedInputFails) {
  for (const Vector& v : vectors()) {
    if (v.aper.size() > 200) continue;
    SCOPED_TRACE(v.name);
    std::string out;
    for (size_t n = 0; n < v.aper.size(); ++n) {
      EXPECT_FALSE(run(Form::APER, Form::APER, v.aper.substr(0, n), out)) << "prefix " << n;
    }
    EXPECT_FALSE(run(Form::APER, Form::APER, v.aper + '\0', out));
  }
  std::string ber = hex("a019800116810101a211300fa00d300b800104810101a20380012e"), out;
  for (size_t n = 0; n < ber.size(); ++n) {
    EXPECT_FALSE(run(Form::BER, Form::APER, ber.substr(0, n), out)) << "BER prefix " << n;
  }
  // an inner length one too long, and the indefinite form
  EXPECT_FALSE(run(Form::BER, Form::APER, hex("a019800116810101a211300fa00d300b800104810101a20480012e"), out));
  EXPECT_FALSE(run(Form::BER, Form::APER, hex("a080800116810101a211300fa00d300b800104810101a20380012e0000"), out));
}

TEST(Fftranscode, UnknownChoiceIndexAndValuesFail) {
  std::string out, err;
  // RANAP-PDU: extension alternative 0, which the schema does not know
  EXPECT_FALSE(run(Form::APER, Form::BER, hex("80010000"), out, &err));
  // Cause root index 7 of 6 alternatives
  EXPECT_FALSE(run(Form::APER, Form::BER, hex("00164009000001000440027b40"), out, &err));
  // CauseRadioNetwork 0 is below its range: BER refused before any APER is written
  EXPECT_FALSE(run(Form::BER, Form::APER, hex("a019800116810101a211300fa00d300b800104810101a203800100"), out, &err));
  // procedure code 200 has no message in the set
  EXPECT_FALSE(run(Form::BER, Form::APER, hex("a01a80020080810101a211300fa00d300b800104810101a20380012e"), out, &err));
}

// A length below 128 written in the two-octet form, as no encoder writes aligned PER: the
// PDU's open type of 9 octets, then the IE's of 2 (the message otherwise the first vector's).
TEST(Fftranscode, TwoOctetLengthBelow128Fails) {
  std::string out, err;
  EXPECT_FALSE(run(Form::APER, Form::BER, hex("0016408009000001000440020b40"), out, &err));
  EXPECT_FALSE(run(Form::APER, Form::BER, hex("0016400a0000010004408002" "0b40"), out, &err));
  EXPECT_FALSE(run(Form::APER, Form::APER, hex("0016408009000001000440020b40"), out, &err));
}

TEST(Fftranscode, CInterfaceAllocatesOnSuccessOnly) {
  std::string in = hex("00164009000001000440020b40");
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  int n = fftranscode_aper2ber(FFTRANSCODE_RANAP, &out, reinterpret_cast<const uint8_t*>(in.data()), in.size());
  ASSERT_EQ(n, 27);
  ASSERT_NE(out, nullptr);
  uint8_t* aper = nullptr;
  int m = fftranscode_ber2aper(FFTRANSCODE_RANAP, &aper, out, uint64_t(n));
  ASSERT_EQ(m, int(in.size()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(aper), size_t(m)), in);
  fftranscode_free(out);
  fftranscode_free(aper);
  out = reinterpret_cast<uint8_t*>(1);
  EXPECT_LT(fftranscode_aper2ber(FFTRANSCODE_RANAP, &out, reinterpret_cast<const uint8_t*>(in.data()), 3), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_LT(fftranscode_aper2ber(7, &out, reinterpret_cast<const uint8_t*>(in.data()), in.size()), 0);
  EXPECT_LT(fftranscode_ber2aper(FFTRANSCODE_RANAP, &out, nullptr, 0), 0);
}

// The padding bits of aligned PER are zero (X.691 10.1.3, 10.5.7): the first one set is named
// by its bit in the PDU, whether it fills the header's octet, an IE's, or the end of an open
// type's value; the PDU still transcodes.
TEST(Fftranscode, PaddingBitSetIsNamed) {
  for (const Vector& v : vectors()) {
    SCOPED_TRACE(v.name);
    uint64_t bit = 0;
    ASSERT_TRUE(fftranscode::padding_set(ranap(), reinterpret_cast<const uint8_t*>(v.aper.data()), v.aper.size(),
                                         bit));
    EXPECT_EQ(bit, fftranscode::kNoPadding);
  }
  struct Case {
    const char* name;
    const char* aper;
    uint64_t bit;
  } cases[] = {
      // ErrorIndication (the first vector): after the PDU's choice of three bits
      {"after the PDU's choice", "01164009000001000440020b40", 7},
      {"after the procedure's criticality", "00166009000001000440020b40", 18},
      // the Cause's value ends at bit 10 of its open type's two octets, which start at octet 11
      {"at the end of an IE's value", "00164009000001000440020b41", 11 * 8 + 15},
      {"two set: the first", "00164009000001000440020b60", 11 * 8 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = hex(c.aper), out, err;
    uint64_t bit = 0;
    ASSERT_TRUE(fftranscode::padding_set(ranap(), reinterpret_cast<const uint8_t*>(in.data()), in.size(), bit,
                                         &err))
        << err;
    EXPECT_EQ(bit, c.bit);
    ASSERT_TRUE(run(Form::APER, Form::APER, in, out, &err)) << err;
    EXPECT_EQ(tohex(out), "00164009000001000440020b40");
    uint64_t at = 0;
    EXPECT_EQ(fftranscode_aper_padding(FFTRANSCODE_RANAP, reinterpret_cast<const uint8_t*>(in.data()), in.size(), &at),
              1);
    EXPECT_EQ(at, c.bit);
  }
  std::string ok = hex("00164009000001000440020b40");
  uint64_t at = 5;
  EXPECT_EQ(fftranscode_aper_padding(FFTRANSCODE_RANAP, reinterpret_cast<const uint8_t*>(ok.data()), ok.size(), &at), 0);
  EXPECT_EQ(at, 5u);
  EXPECT_LT(fftranscode_aper_padding(FFTRANSCODE_RANAP, reinterpret_cast<const uint8_t*>(ok.data()), 3, &at), 0);
  EXPECT_LT(fftranscode_aper_padding(7, reinterpret_cast<const uint8_t*>(ok.data()), ok.size(), &at), 0);
}

}  // namespace
