// Tables that describe an ASN.1 schema for the transcoder.  They are generated
// at build time by fftranscode_gen.py from the same modules the TTCN-3
// compiler reads; the runtime only walks them.
#ifndef FFTRANSCODE_SCHEMA_HH
#define FFTRANSCODE_SCHEMA_HH

#include <cstdint>

namespace fftranscode {

enum Kind : uint8_t {
  K_BOOL, K_NULL, K_INT, K_ENUM, K_BITS, K_OCTETS, K_OID, K_STRING,
  K_SEQ, K_SEQOF, K_CHOICE, K_OPEN
};

enum Flags : uint8_t {
  F_EXT = 1,   // extension marker in the SEQUENCE, CHOICE or ENUMERATED
  F_VEXT = 2,  // extensible value (INTEGER) or size constraint
  F_LB = 4,    // lb holds a lower bound
  F_UB = 8,    // ub holds an upper bound
};

// One type.  The meaning of the index fields depends on the kind:
//   K_SEQ     first/nroot/nadd: fields[first ...], root fields then additions
//   K_CHOICE  first/nroot/nadd: members[first ...] are the alternative types
//   K_ENUM    first/nroot/nadd: members[first ...] are the values, the root
//             ones sorted by value (PER index order), then the additions
//   K_SEQOF   elem: element type
//   K_OPEN    key: index of the sibling field whose value selects the type;
//             opens[ofirst .. ofirst+on) maps key values to types (sorted)
//   K_INT     lb/ub: value range;  K_BITS, K_OCTETS, K_STRING, K_SEQOF: size
//   K_STRING  cbits: bits per character in the aligned variant (0: octets
//             with a length, as for the strings without a known multiplier);
//             utag: universal tag number
struct TypeDesc {
  const char* name;
  Kind kind;
  uint8_t flags;
  int64_t lb, ub;
  int32_t first, nroot, nadd;
  int32_t elem;
  int32_t key;
  int32_t ofirst, on;
  int32_t cbits;
  int32_t utag;
};

struct FieldDesc {
  const char* name;
  int32_t type;
  bool optional;
  bool addition;  // after the extension marker
};

struct OpenEntry {
  int64_t key;
  int32_t type;
};

struct Schema {
  const TypeDesc* types;
  int32_t ntypes;
  const FieldDesc* fields;
  const int64_t* members;
  const OpenEntry* opens;
  int32_t root;
};

}  // namespace fftranscode

#endif
