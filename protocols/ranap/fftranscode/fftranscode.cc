// BER <-> aligned PER (ITU-T X.690 / X.691) over the generated schema tables.
//
// Either form is first decoded into a value tree that follows the schema, then
// the tree is encoded in the other form.  The BER side is the form the TTCN-3
// runtime produces for modules with AUTOMATIC TAGS: components and choice
// alternatives carry context tags numbered in textual order, choice and open
// type components are tagged explicitly, everything else implicitly; DER
// lengths are written.  Every read is checked against the input length.
#include "fftranscode.hh"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "fftranscode.h"

namespace fftranscode {

namespace ranap {
extern const Schema schema;
}

// Yields null for a protocol number with no schema; convert and fftranscode_aper_padding both turn
// that null into a -1 result.
const Schema* schema_for(int protocol) {
  return protocol == FFTRANSCODE_RANAP ? &ranap::schema : nullptr;
}

namespace {

// Both codecs recurse once or more per level of nesting, so this caps how much call stack a deeply
// nested value can consume. DepthGuard enforces it together with kMaxNodes.
constexpr int kMaxDepth = 100;
// Bounds the work on hostile input whose elements encode in zero bits.
constexpr uint64_t kMaxNodes = 1u << 22;
constexpr uint64_t k16K = 16384;
constexpr uint64_t k64K = 65536;

// One node shape serves all kinds, and nothing in a node says which kind it is. A tree can
// therefore be read only by walking it with the same type index that filled it, and the type's
// kind decides which of the members below carry meaning.
struct Node {
  int64_t i = 0;           // INT, ENUM value, BOOL, CHOICE alternative index
  std::string s;           // octets; bits (first bit in the top bit); OID contents;
                           // APER octets of a value the schema does not know
  uint64_t nbits = 0;      // BIT STRING length
  std::vector<Node> kids;  // SEQ fields, SEQOF elements, CHOICE/OPEN value
  bool present = false;    // SEQ field present
  bool unknown = false;    // CHOICE alternative or OPEN value kept as APER octets
  // Chosen once, while decoding, so that the encoders need not look up the key again. It stays -1
  // when no entry of the object set matches; the APER decoder then sets `unknown` and keeps the
  // octets, while the BER decoder fails.
  int32_t otype = -1;      // OPEN: type chosen by the key
  // SEQ: extension additions beyond those the schema knows (bitmap index, octets)
  std::vector<std::pair<uint32_t, std::string>> extra;
};

// State of a single conversion, passed by reference through the whole recursion. transcode and
// padding_set each build a fresh one, so neither error text nor counters carry over between calls.
struct Ctx {
  const Schema& sc;
  std::string err;
  int depth = 0;
  uint64_t nodes = 0;
  // The first padding bit read that is set, counted from the first bit of the outermost
  // encoding (kNoPadding while every one was zero).
  uint64_t padding_set = kNoPadding;

  const TypeDesc& t(int32_t i) const { return sc.types[i]; }
  bool fail(const TypeDesc& td, const char* why) {
    // Only the first message is kept. Failures travel outwards through the callers, some of which
    // report again, and the innermost report names the type where decoding actually stopped.
    // Returning false lets a caller write `return c.fail(...)`.
    if (err.empty()) {
      err = std::string(td.name) + ": " + why;
    }
    return false;
  }
  bool fail(const char* why) {
    if (err.empty()) err = why;
    return false;
  }
};

// Counts one level of nesting and one visited value for the lifetime of the object. The destructor
// lowers the depth even when `ok` is false, so increments and decrements stay paired on the
// failure path too. The node count is not lowered, since it measures total work rather than
// nesting.
struct DepthGuard {
  Ctx& c;
  bool ok;
  explicit DepthGuard(Ctx& ctx) : c(ctx), ok(++ctx.depth <= kMaxDepth && ++ctx.nodes <= kMaxNodes) {}
  ~DepthGuard() { --c.depth; }
};

// Gives the field width for a range: a span of 5 (six values) needs 3 bits, a span of 7 also 3, a
// span of 8 needs 4. Zero gives 0, so a range with one value takes no bits.
int bits_for(uint64_t x) {  // bits to hold x; 0 for 0
  int n = 0;
  while (x) {
    ++n;
    x >>= 1;
  }
  return n;
}

int octets_for(uint64_t x) {  // octets to hold x as unsigned, at least 1
  int n = 1;
  while (x > 0xFF) {
    ++n;
    x >>= 8;
  }
  return n;
}

// Smallest n for which v lies in -2^(8n-1) .. 2^(8n-1)-1: 127 and -128 take one octet, 128 and
// -129 take two. The loop stops at 8 without testing that width, because the limits for 8 octets
// cannot be formed by a 64-bit signed shift of 63.
int octets_for_signed(int64_t v) {  // minimal two's complement octets
  int n = 1;
  while (n < 8) {
    int64_t lo = -(int64_t(1) << (8 * n - 1));
    int64_t hi = (int64_t(1) << (8 * n - 1)) - 1;
    if (v >= lo && v <= hi) break;
    ++n;
  }
  return n;
}

// Range checks of a constraint, in the unsigned span ub - lb.
bool in_root(const TypeDesc& td, int64_t v) {
  // A bound counts only when its flag is set, so a type with neither flag accepts every value. The
  // same test serves integer values and, for sized types, the item count.
  if ((td.flags & F_LB) && v < td.lb) return false;
  if ((td.flags & F_UB) && v > td.ub) return false;
  return true;
}

// ------------------------------------------------------------------ bits

class BitReader {
 public:
  // padding_set: where the first padding bit found set is noted (nullptr: nowhere); base: the
  // bit of the outermost encoding this one starts at (an open type's value inside it).
  BitReader(const uint8_t* p, size_t n, uint64_t* padding_set = nullptr, uint64_t base = 0)
      : p_(p), nbits_(uint64_t(n) * 8), padding_set_(padding_set), base_(base) {}
  // Reads n bits, most significant first. A failed read changes neither v nor the position, and n
  // = 0 succeeds with v = 0. The subtraction in the check cannot wrap because the position never
  // passes nbits_.
  bool bits(int n, uint64_t& v) {
    if (n < 0 || n > 64 || uint64_t(n) > nbits_ - pos_) return false;
    v = 0;
    for (int k = 0; k < n; ++k, ++pos_) {
      v = (v << 1) | ((p_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1);
    }
    return true;
  }
  bool bit(bool& b) {
    uint64_t v;
    if (!bits(1, v)) return false;
    b = v != 0;
    return true;
  }
  void align() {
    uint64_t a = (pos_ + 7) & ~uint64_t(7);
    if (a > nbits_) a = nbits_;
    for (; pos_ < a; ++pos_) {
      // Only the first set bit is recorded: once *padding_set_ differs from kNoPadding it is left
      // alone. Adding base_ turns a position inside a nested open type value into one counted from
      // the start of the outermost encoding.
      if (padding_set_ && *padding_set_ == kNoPadding && ((p_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1)) {
        *padding_set_ = base_ + pos_;
      }
    }
  }
  // n octets from an aligned position
  bool octets(uint64_t n, std::string& out) {
    align();
    // Dividing the remaining bits by 8, rather than multiplying n, keeps a huge n from wrapping
    // round and passing the check.
    if (n > (nbits_ - pos_) / 8) return false;
    out.append(reinterpret_cast<const char*>(p_ + pos_ / 8), size_t(n));
    pos_ += n * 8;
    return true;
  }
  // n bits, appended to out (first bit in the top bit), from the current position
  bool bitfield(uint64_t n, std::string& out, uint64_t have) {
    if (n > nbits_ - pos_) return false;
    for (uint64_t k = 0; k < n; ++k, ++pos_) {
      // `have` is the number of bits already in out, so a fragmented bit string continues in a
      // partly filled last octet. With have = 12, the first new bit goes to bit 4 of the second
      // octet and no octet is added until bit 16.
      uint64_t at = have + k;
      if ((at & 7) == 0) out.push_back(0);
      if ((p_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1) out.back() |= char(0x80 >> (at & 7));
    }
    return true;
  }
  uint64_t pos() const { return pos_; }
  uint64_t size() const { return nbits_; }
  uint64_t base() const { return base_; }

 private:
  const uint8_t* p_;
  uint64_t nbits_;
  uint64_t pos_ = 0;
  uint64_t* padding_set_;
  uint64_t base_;
};

// Keeps buf_ exactly as long as the octets that pos_ has touched. An octet is appended as zero
// when its first bit is written, and later bits are only ever OR-ed in, so bits that are skipped
// remain zero.
class BitWriter {
 public:
  void bits(uint64_t v, int n) {
    for (int k = n - 1; k >= 0; --k) {
      if ((pos_ & 7) == 0) buf_.push_back(0);
      if ((v >> k) & 1) buf_.back() |= char(0x80 >> (pos_ & 7));
      ++pos_;
    }
  }
  // Moving the position is enough: the skipped bits of the last octet are zero already, and the
  // next write sees a position divisible by 8 and appends a new octet.
  void align() { pos_ = (pos_ + 7) & ~uint64_t(7); }
  void octets(const char* p, size_t n) {
    align();
    buf_.append(p, n);
    pos_ += uint64_t(n) * 8;
  }
  // n bits of src starting at bit `from`
  void bitfield(const std::string& src, uint64_t from, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k) {
      uint64_t at = from + k;
      bits((uint8_t(src[at >> 3]) >> (7 - (at & 7))) & 1, 1);
    }
  }
  // The complete encoding (X.691 10.1.3): whole octets, at least one.
  std::string finish() {
    // A value that encodes in no bits at all, such as a NULL, still has to occupy one zero octet.
    // Both aper_dec_open_value and transcode count such a value as one octet for the same reason.
    if (buf_.empty()) buf_.push_back(0);
    return buf_;
  }

 private:
  std::string buf_;
  uint64_t pos_ = 0;
};

// -------------------------------------------------------- PER primitives

// Constrained whole number in 0..span (X.691 10.5.7, aligned variant).
bool read_cwn(BitReader& r, uint64_t span, uint64_t& v) {
  // The span alone selects the layout, and write_cwn has to choose identically: no bits for 0, an
  // unaligned bit field up to 254, one aligned octet for 255, two aligned octets up to 65535, and
  // a length with minimal octets above that.
  if (span == 0) {
    v = 0;
    return true;
  }
  if (span <= 254) {
    if (!r.bits(bits_for(span), v)) return false;
  } else if (span == 255) {
    r.align();
    if (!r.bits(8, v)) return false;
  } else if (span <= 65535) {
    r.align();
    if (!r.bits(16, v)) return false;
  } else {
    uint64_t len;
    // The octet count is itself a constrained number, 1 up to the octets the span needs, sent
    // minus one. For a span of 2^32-1 that is a 2-bit field; the value 300 is sent as 01, padding,
    // then the octets 01 2C.
    if (!r.bits(bits_for(uint64_t(octets_for(span) - 1)), len)) return false;
    ++len;
    if (len > uint64_t(octets_for(span))) return false;
    r.align();
    if (!r.bits(int(len * 8), v)) return false;
  }
  // A bit field can hold more than the span allows: span 5 uses 3 bits, so 6 and 7 can be read but
  // are refused here. Callers rely on this when they use v as an index into the member table
  // without a further check.
  return v <= span;
}

void write_cwn(BitWriter& w, uint64_t span, uint64_t v) {
  if (span == 0) return;
  if (span <= 254) {
    w.bits(v, bits_for(span));
  } else if (span == 255) {
    w.align();
    w.bits(v, 8);
  } else if (span <= 65535) {
    w.align();
    w.bits(v, 16);
  } else {
    int len = octets_for(v);
    w.bits(uint64_t(len - 1), bits_for(uint64_t(octets_for(span) - 1)));
    w.align();
    w.bits(v, len * 8);
  }
}

// Unconstrained length determinant (X.691 10.9.3.6-8); `more` when the
// length is a fragment of 16K units followed by a further length.
bool read_ulen(BitReader& r, uint64_t& n, bool& more) {
  // The top bits of the first octet select the form: 0 for a length up to 127, 10 for a 14-bit
  // length in two octets, 11 for one to four blocks of 16K items. For example 81 2C gives 300, and
  // C2 gives 32768 with `more` set.
  uint64_t b;
  r.align();
  if (!r.bits(8, b)) return false;
  more = false;
  if ((b & 0x80) == 0) {
    n = b;
  } else if ((b & 0xC0) == 0x80) {
    uint64_t b2;
    if (!r.bits(8, b2)) return false;
    n = ((b & 0x3F) << 8) | b2;
    // a length below 128 has the one-octet form only (10.9.3.6): the two-octet
    // one is no aligned PER an encoder writes
    if (n < 128) return false;
  } else {
    uint64_t m = b & 0x3F;
    if (m < 1 || m > 4) return false;
    n = m * k16K;
    more = true;
  }
  return true;
}

// Writes `total` items in fragments: put(from, count) writes the items.
template <class Put>
void write_fragmented(BitWriter& w, uint64_t total, Put put) {
  // 40000 items are written as C2 with 32768 items, then 9C 40 with the remaining 7232. A total
  // that is an exact multiple of 16K ends with a zero length, since a block header always promises
  // another length: 16384 items are C1, the items, then 00.
  uint64_t done = 0;
  for (;;) {
    uint64_t left = total - done;
    // Needed before each length, not only the first, because the items just written by put may end
    // in the middle of an octet.
    w.align();
    if (left < 128) {
      w.bits(left, 8);
      put(done, left);
      return;
    }
    if (left < k16K) {
      w.bits(0x8000 | left, 16);
      put(done, left);
      return;
    }
    uint64_t m = left / k16K;
    // One header covers at most four blocks, 64K items; longer totals go round the loop again.
    if (m > 4) m = 4;
    w.bits(0xC0 | m, 8);
    put(done, m * k16K);
    done += m * k16K;
  }
}

// Normally small non-negative whole number (X.691 10.6).
bool read_nsnn(BitReader& r, uint64_t& v) {
  bool big;
  if (!r.bit(big)) return false;
  // Values 0 to 63 fit the short form, a zero bit and six value bits. Larger ones have a one bit,
  // then an aligned length octet and the value: 64 becomes 1, padding, 01 40. The length is
  // limited to 8 octets because the result is held in 64 bits.
  if (!big) return r.bits(6, v);
  uint64_t n;
  bool more;
  if (!read_ulen(r, n, more) || more || n < 1 || n > 8) return false;
  return r.bits(int(n * 8), v);
}

void write_nsnn(BitWriter& w, uint64_t v) {
  if (v <= 63) {
    w.bits(0, 1);
    w.bits(v, 6);
    return;
  }
  w.bits(1, 1);
  int len = octets_for(v);
  w.align();
  w.bits(uint64_t(len), 8);
  w.bits(v, len * 8);
}

// Open type octets (X.691 10.2): a length, possibly fragmented, and octets.
bool read_open(BitReader& r, std::string& out) {
  // Each fragment is appended to out, so the caller gets one contiguous string however the sender
  // split it. A block of 16K units is always followed by another length, and the loop ends at the
  // first length without `more`.
  for (;;) {
    uint64_t n;
    bool more;
    if (!read_ulen(r, n, more)) return false;
    if (!r.octets(n, out)) return false;
    if (!more) return true;
  }
}

void write_open(BitWriter& w, const std::string& octets) {
  write_fragmented(w, octets.size(), [&](uint64_t from, uint64_t n) {
    w.octets(octets.data() + from, size_t(n));
  });
}

// How a size-constrained item count is coded.
enum class SizeForm { Fixed, Constrained, Unconstrained };

// For Fixed, lb is the count itself and nothing is transmitted; for Constrained the count is sent
// as count - lb within span; for Unconstrained both numbers stay 0 and unused.
struct SizeRule {
  SizeForm form;
  uint64_t lb = 0, span = 0;
};

SizeRule size_rule(const TypeDesc& td, bool extended) {
  bool lbk = td.flags & F_LB, ubk = td.flags & F_UB;
  // A count is range-coded only with both bounds present and an upper bound below 64K; a count
  // outside an extensible root falls back to the general length. Bounds 1..256 give span 255, so a
  // count of 256 is sent as the aligned octet FF.
  if (!extended && lbk && ubk && uint64_t(td.ub) < k64K) {
    if (td.lb == td.ub) return {SizeForm::Fixed, uint64_t(td.lb), 0};
    return {SizeForm::Constrained, uint64_t(td.lb), uint64_t(td.ub - td.lb)};
  }
  return {SizeForm::Unconstrained, 0, 0};
}

// ------------------------------------------------------------ APER decode

bool aper_dec(Ctx& c, int32_t ti, BitReader& r, Node& n);

// The complete encoding of a value inside an open type's octets, which the outer reader r has
// just read (its padding up to the octet boundary read too).
bool aper_dec_open_value(Ctx& c, int32_t ti, const std::string& octets, Node& n, const BitReader& r) {
  // The outer reader now stands just behind the octets, so their start is its position less their
  // length. For octets read in one run, with base 16, position 48 and 3 octets, the end is bit 64
  // and the value starts at bit 40. This start becomes the base for padding positions inside the
  // value.
  uint64_t end = r.base() + r.pos();
  uint64_t at = end >= 8 * uint64_t(octets.size()) ? end - 8 * uint64_t(octets.size()) : 0;
  BitReader sub(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(), &c.padding_set, at);
  if (!aper_dec(c, ti, sub, n)) return false;
  sub.align();
  uint64_t used = (sub.pos() + 7) / 8;
  if (used == 0) used = 1;
  // The value has to fill its octets exactly, counting the padding of its last one. Otherwise
  // leftover octets would vanish without notice when the tree is encoded again.
  if (used != octets.size()) return c.fail(c.t(ti), "open type length does not match its value");
  return true;
}

// Reads the items of a sized type: count(n) is called for every run of items.
template <class Items>
bool aper_dec_sized(Ctx& c, const TypeDesc& td, BitReader& r, Items items) {
  bool ext = false;
  if ((td.flags & F_VEXT) && !r.bit(ext)) return c.fail(td, "truncated");
  SizeRule rule = size_rule(td, ext);
  // The `true` tells the item reader that the count is fixed by the type. Short fixed strings are
  // packed without alignment, so the flag changes where their first bit is looked for.
  if (rule.form == SizeForm::Fixed) return items(rule.lb, true);
  if (rule.form == SizeForm::Constrained) {
    uint64_t v;
    if (!read_cwn(r, rule.span, v)) return c.fail(td, "bad length");
    return items(rule.lb + v, false);
  }
  uint64_t total = 0;
  for (;;) {
    uint64_t n;
    bool more;
    if (!read_ulen(r, n, more)) return c.fail(td, "bad length");
    total += n;
    // items may be called several times for one value and has to append to what earlier runs left
    // in the node.
    if (!items(n, false)) return false;
    if (!more) break;
  }
  // Outside an extensible root the count still has to respect a finite root
  // when the extension bit said it lies inside.
  if (!ext && !in_root(td, int64_t(total))) return c.fail(td, "size outside the constraint");
  return true;
}

bool aper_dec_int(Ctx& c, const TypeDesc& td, BitReader& r, int64_t& out) {
  bool ext = false;
  if ((td.flags & F_VEXT) && !r.bit(ext)) return c.fail(td, "truncated");
  if (!ext && (td.flags & F_LB) && (td.flags & F_UB)) {
    uint64_t v;
    // The subtraction is done unsigned so that even the full 64-bit range does not overflow. With
    // bounds -5..10 the span is 15, and a transmitted 3 gives -2 after the addition wraps back.
    if (!read_cwn(r, uint64_t(td.ub) - uint64_t(td.lb), v)) return c.fail(td, "bad constrained integer");
    out = int64_t(uint64_t(td.lb) + v);
    return true;
  }
  uint64_t n;
  bool more;
  // The octet count comes from the input, and the value must fit 64 bits, so lengths of 0, above 8
  // or in fragments are refused.
  if (!read_ulen(r, n, more) || more || n < 1 || n > 8) return c.fail(td, "bad integer length");
  uint64_t v;
  if (!r.bits(int(n * 8), v)) return c.fail(td, "truncated");
  if (!ext && (td.flags & F_LB)) {
    // semi-constrained: offset from lb, unsigned
    if (v > uint64_t(INT64_MAX) - uint64_t(td.lb < 0 ? 0 : td.lb)) return c.fail(td, "integer too large");
    out = int64_t(uint64_t(td.lb) + v);
  } else {
    // Sign extension of a two's complement value shorter than 8 octets: the single octet FE has
    // its top bit set, the upper 56 bits are filled with ones and the result is -2. Eight octets
    // need none, and a shift by 64 would be undefined.
    if (n < 8 && (v >> (n * 8 - 1)) & 1) v |= ~uint64_t(0) << (n * 8);
    out = int64_t(v);
  }
  if (!ext && !in_root(td, out)) return c.fail(td, "integer outside the constraint");
  return true;
}

bool aper_dec(Ctx& c, int32_t ti, BitReader& r, Node& n) {
  DepthGuard g(c);
  const TypeDesc& td = c.t(ti);
  if (!g.ok) return c.fail(td, "nested too deep or too many elements");
  switch (td.kind) {
    case K_BOOL: {
      bool b;
      if (!r.bit(b)) return c.fail(td, "truncated");
      n.i = b;
      return true;
    }
    case K_NULL:
      return true;
    case K_INT:
      return aper_dec_int(c, td, r, n.i);
    case K_ENUM: {
      bool ext = false;
      if ((td.flags & F_EXT) && !r.bit(ext)) return c.fail(td, "truncated");
      uint64_t idx;
      if (!ext) {
        if (td.nroot == 0 || !read_cwn(r, uint64_t(td.nroot - 1), idx)) return c.fail(td, "bad index");
        // The index read is a position in the member table, while the node keeps the enumeration
        // value stored there. BER carries that value directly, so both forms meet in the same
        // representation; additions follow the root entries in the table.
        n.i = c.sc.members[td.first + idx];
      } else {
        if (!read_nsnn(r, idx)) return c.fail(td, "truncated");
        if (idx >= uint64_t(td.nadd)) return c.fail(td, "enumeration extension not known");
        n.i = c.sc.members[td.first + td.nroot + idx];
      }
      return true;
    }
    case K_BITS:
      return aper_dec_sized(c, td, r, [&](uint64_t cnt, bool fixed) {
        // Fixed bit strings of up to 16 bits follow the previous field directly; longer or
        // variable ones start on an octet boundary. An empty run does not align, as there is
        // nothing to place. The condition in aper_enc has to stay the same or the two directions
        // disagree on every later bit.
        if (cnt > 0 && !(fixed && cnt <= 16)) r.align();
        if (!r.bitfield(cnt, n.s, n.nbits)) return c.fail(td, "truncated");
        n.nbits += cnt;
        return true;
      });
    case K_OCTETS:
      return aper_dec_sized(c, td, r, [&](uint64_t cnt, bool fixed) {
        // One or two octets of fixed size are read from the current bit position. Everything else
        // goes through r.octets, which aligns first, and the test for cnt > 0 keeps an empty
        // string from triggering that alignment.
        if (fixed && cnt <= 2) {
          for (uint64_t k = 0; k < cnt; ++k) {
            uint64_t v;
            if (!r.bits(8, v)) return c.fail(td, "truncated");
            n.s.push_back(char(v));
          }
          return true;
        }
        if (cnt > 0 && !r.octets(cnt, n.s)) return c.fail(td, "truncated");
        return true;
      });
    case K_STRING:
      return aper_dec_sized(c, td, r, [&](uint64_t cnt, bool fixed) {
        int b = td.cbits ? td.cbits : 8;
        if (cnt > 0 && !(fixed && cnt * b <= 16)) r.align();
        for (uint64_t k = 0; k < cnt; ++k) {
          uint64_t v;
          if (!r.bits(b, v)) return c.fail(td, "truncated");
          if (b == 4) v = v == 0 ? ' ' : '0' + v - 1;  // NumericString alphabet
          if (b > 8) return c.fail(td, "wide characters are not coded");
          n.s.push_back(char(v));
        }
        return true;
      });
    case K_OID: {
      uint64_t len;
      bool more;
      if (!read_ulen(r, len, more) || more || len == 0) return c.fail(td, "bad length");
      if (!r.octets(len, n.s)) return c.fail(td, "truncated");
      return true;
    }
    case K_SEQ: {
      bool ext = false;
      if ((td.flags & F_EXT) && !r.bit(ext)) return c.fail(td, "truncated");
      int32_t nf = td.nroot + td.nadd;
      // Slots are made for all known fields at once, additions included, and start as absent.
      // Index k is the field's number in both forms: its position here and its context tag in BER.
      n.kids.resize(size_t(nf));
      // The presence bits of all optional root fields come before the first value, so this has to
      // be a separate pass ahead of the one that decodes values.
      for (int32_t k = 0; k < td.nroot; ++k) {
        if (c.sc.fields[td.first + k].optional) {
          bool p;
          if (!r.bit(p)) return c.fail(td, "truncated");
          n.kids[k].present = p;
        } else {
          n.kids[k].present = true;
        }
      }
      for (int32_t k = 0; k < td.nroot; ++k) {
        const FieldDesc& fd = c.sc.fields[td.first + k];
        Node& kid = n.kids[k];
        if (!kid.present) continue;
        const TypeDesc& ft = c.t(fd.type);
        if (ft.kind == K_OPEN) {
          // The key's value selects the type, so the key field has to come before the open type
          // field in the schema. Its `present` flag was already set by the pass above and does not
          // show that its value has been read.
          const Node& key = n.kids[ft.key];
          if (!key.present) return c.fail(ft, "key field absent");
          std::string octets;
          if (!read_open(r, octets)) return c.fail(ft, "bad open type");
          kid.otype = -1;
          for (int32_t e = 0; e < ft.on; ++e) {
            if (c.sc.opens[ft.ofirst + e].key == key.i) kid.otype = c.sc.opens[ft.ofirst + e].type;
          }
          kid.kids.resize(1);
          if (kid.otype < 0) {
            // A key with no entry in the object set does not stop APER decoding. The octets are
            // kept, and aper_enc can write them back unchanged; ber_enc_contents refuses them
            // since they have no known type.
            kid.unknown = true;
            kid.s = std::move(octets);
          } else if (!aper_dec_open_value(c, kid.otype, octets, kid.kids[0], r)) {
            return false;
          }
          continue;
        }
        if (!aper_dec(c, fd.type, r, kid)) return false;
      }
      if (ext) {
        uint64_t nb;
        if (!read_nsnn(r, nb)) return c.fail(td, "truncated");
        ++nb;
        std::vector<bool> bitmap;
        for (uint64_t k = 0; k < nb; ++k) {
          bool p;
          if (!r.bit(p)) return c.fail(td, "truncated");
          bitmap.push_back(p);
        }
        // The whole bitmap precedes the additions, which then follow in the same order, each
        // wrapped as an open type. That wrapping supplies a length, so an addition the schema does
        // not know can be stepped over and kept in `extra` under its bitmap index.
        for (uint64_t k = 0; k < nb; ++k) {
          if (!bitmap[k]) continue;
          std::string octets;
          if (!read_open(r, octets)) return c.fail(td, "bad extension addition");
          if (k < uint64_t(td.nadd)) {
            Node& kid = n.kids[size_t(td.nroot + k)];
            kid.present = true;
            if (!aper_dec_open_value(c, c.sc.fields[td.first + td.nroot + k].type, octets, kid, r)) return false;
          } else {
            n.extra.emplace_back(uint32_t(k), std::move(octets));
          }
        }
      }
      return true;
    }
    case K_SEQOF:
      return aper_dec_sized(c, td, r, [&](uint64_t cnt, bool) {
        for (uint64_t k = 0; k < cnt; ++k) {
          if (r.pos() > r.size()) return c.fail(td, "truncated");
          n.kids.emplace_back();
          if (!aper_dec(c, td.elem, r, n.kids.back())) return false;
        }
        return true;
      });
    case K_CHOICE: {
      bool ext = false;
      if ((td.flags & F_EXT) && !r.bit(ext)) return c.fail(td, "truncated");
      uint64_t idx;
      n.kids.resize(1);
      if (!ext) {
        if (td.nroot == 0 || !read_cwn(r, uint64_t(td.nroot - 1), idx)) return c.fail(td, "bad alternative index");
        n.i = int64_t(idx);
        // The member table of a CHOICE holds type indexes, unlike that of an ENUM, which holds
        // values.
        return aper_dec(c, int32_t(c.sc.members[td.first + idx]), r, n.kids[0]);
      }
      if (!read_nsnn(r, idx)) return c.fail(td, "truncated");
      std::string octets;
      if (!read_open(r, octets)) return c.fail(td, "bad extension alternative");
      // Additions are numbered on from the root alternatives. With 3 in the root, extension index
      // 1 becomes 4. The number is kept even for an unknown alternative, because the encoder
      // subtracts nroot to recover the transmitted index.
      n.i = int64_t(td.nroot + idx);
      if (idx >= uint64_t(td.nadd)) {
        n.unknown = true;
        n.s = std::move(octets);
        return true;
      }
      return aper_dec_open_value(c, int32_t(c.sc.members[td.first + td.nroot + idx]), octets, n.kids[0], r);
    }
    case K_OPEN:
      return c.fail(td, "open type outside its SEQUENCE");
  }
  return c.fail(td, "unknown kind");
}

// ------------------------------------------------------------ APER encode

bool aper_enc(Ctx& c, int32_t ti, const Node& n, BitWriter& w);

// The value is built in a writer of its own: the length has to precede it, and alignment inside an
// open type counts from the start of that value rather than from the outer position.
bool aper_enc_open_value(Ctx& c, int32_t ti, const Node& n, BitWriter& w) {
  BitWriter sub;
  if (!aper_enc(c, ti, n, sub)) return false;
  write_open(w, sub.finish());
  return true;
}

// Writes the count of a sized type; put(from, count, fixed) writes items.
template <class Put>
bool aper_enc_sized(Ctx& c, const TypeDesc& td, uint64_t count, BitWriter& w, Put put) {
  // Here the bounds limit the number of items. Outside them the value can be written only if the
  // constraint is extensible, and then size_rule is told to ignore the bounds and use the general
  // length.
  bool inside = in_root(td, int64_t(count));
  if (!inside && !(td.flags & F_VEXT)) return c.fail(td, "size outside the constraint");
  if (td.flags & F_VEXT) w.bits(inside ? 0 : 1, 1);
  SizeRule rule = size_rule(td, !inside);
  if (rule.form == SizeForm::Fixed) {
    put(0, count, true);
  } else if (rule.form == SizeForm::Constrained) {
    write_cwn(w, rule.span, count - rule.lb);
    put(0, count, false);
  } else {
    write_fragmented(w, count, [&](uint64_t from, uint64_t cnt) { put(from, cnt, false); });
  }
  return true;
}

bool aper_enc(Ctx& c, int32_t ti, const Node& n, BitWriter& w) {
  DepthGuard g(c);
  const TypeDesc& td = c.t(ti);
  if (!g.ok) return c.fail(td, "nested too deep");
  switch (td.kind) {
    case K_BOOL:
      w.bits(n.i ? 1 : 0, 1);
      return true;
    case K_NULL:
      return true;
    case K_INT: {
      bool inside = in_root(td, n.i);
      if (!inside && !(td.flags & F_VEXT)) return c.fail(td, "integer outside the constraint");
      if (td.flags & F_VEXT) w.bits(inside ? 0 : 1, 1);
      if (inside && (td.flags & F_LB) && (td.flags & F_UB)) {
        write_cwn(w, uint64_t(td.ub) - uint64_t(td.lb), uint64_t(n.i) - uint64_t(td.lb));
        return true;
      }
      w.align();
      if (inside && (td.flags & F_LB)) {
        uint64_t v = uint64_t(n.i) - uint64_t(td.lb);
        int len = octets_for(v);
        w.bits(uint64_t(len), 8);
        w.bits(v, len * 8);
      } else {
        int len = octets_for_signed(n.i);
        w.bits(uint64_t(len), 8);
        // Only the low len octets of the two's complement form are kept: -2 gives len 1 and the
        // octet FE. Eight octets take the all-ones mask because shifting a 64-bit number by 64 is
        // undefined.
        w.bits(uint64_t(n.i) & (len == 8 ? ~uint64_t(0) : ((uint64_t(1) << (len * 8)) - 1)), len * 8);
      }
      return true;
    }
    case K_ENUM: {
      // The node stores the value, but PER sends its position, so the table is searched: root
      // entries 0, 5, 9 make the value 5 go out as index 1. The additions are tried next and have
      // an index count of their own, starting at 0.
      for (int32_t k = 0; k < td.nroot; ++k) {
        if (c.sc.members[td.first + k] == n.i) {
          if (td.flags & F_EXT) w.bits(0, 1);
          write_cwn(w, uint64_t(td.nroot - 1), uint64_t(k));
          return true;
        }
      }
      for (int32_t k = 0; k < td.nadd; ++k) {
        if (c.sc.members[td.first + td.nroot + k] == n.i) {
          w.bits(1, 1);
          write_nsnn(w, uint64_t(k));
          return true;
        }
      }
      return c.fail(td, "value not in the enumeration");
    }
    case K_BITS:
      return aper_enc_sized(c, td, n.nbits, w, [&](uint64_t from, uint64_t cnt, bool fixed) {
        if (cnt > 0 && !(fixed && cnt <= 16)) w.align();
        w.bitfield(n.s, from, cnt);
      });
    case K_OCTETS:
      return aper_enc_sized(c, td, n.s.size(), w, [&](uint64_t from, uint64_t cnt, bool fixed) {
        if (fixed && cnt <= 2) {
          for (uint64_t k = 0; k < cnt; ++k) w.bits(uint8_t(n.s[from + k]), 8);
        } else if (cnt > 0) {
          w.octets(n.s.data() + from, size_t(cnt));
        }
      });
    case K_STRING: {
      int b = td.cbits ? td.cbits : 8;
      if (b > 8) return c.fail(td, "wide characters are not coded");
      for (char ch : n.s) {
        if (b == 4 && ch != ' ' && (ch < '0' || ch > '9')) return c.fail(td, "not a numeric string");
      }
      return aper_enc_sized(c, td, n.s.size(), w, [&](uint64_t from, uint64_t cnt, bool fixed) {
        if (cnt > 0 && !(fixed && cnt * b <= 16)) w.align();
        for (uint64_t k = 0; k < cnt; ++k) {
          uint8_t ch = uint8_t(n.s[from + k]);
          // The inverse of the mapping in aper_dec: a space becomes 0 and the digits 1 to 10, so
          // '7' is sent as 8. The loop above has already rejected other characters, which keeps
          // this subtraction within four bits.
          if (b == 4) ch = ch == ' ' ? 0 : uint8_t(ch - '0' + 1);
          w.bits(ch, b);
        }
      });
    }
    case K_OID:
      // Below 16K octets the length is written as a single determinant. The decoder accepts only
      // that, as it refuses a fragmented object identifier.
      if (n.s.empty() || n.s.size() >= k16K) return c.fail(td, "bad object identifier");
      write_open(w, n.s);
      return true;
    case K_SEQ: {
      // The extension bit comes first in the encoding, so it must be known before any field is
      // written whether an addition is present, known or kept raw.
      bool any_add = !n.extra.empty();
      for (int32_t k = td.nroot; k < td.nroot + td.nadd; ++k) any_add = any_add || n.kids[k].present;
      if (td.flags & F_EXT) w.bits(any_add ? 1 : 0, 1);
      for (int32_t k = 0; k < td.nroot; ++k) {
        const FieldDesc& fd = c.sc.fields[td.first + k];
        if (fd.optional) {
          w.bits(n.kids[k].present ? 1 : 0, 1);
        } else if (!n.kids[k].present) {
          return c.fail(td, "mandatory field absent");
        }
      }
      for (int32_t k = 0; k < td.nroot; ++k) {
        const FieldDesc& fd = c.sc.fields[td.first + k];
        const Node& kid = n.kids[k];
        if (!kid.present) continue;
        const TypeDesc& ft = c.t(fd.type);
        if (ft.kind == K_OPEN) {
          if (kid.unknown) {
            write_open(w, kid.s);
          } else if (!aper_enc_open_value(c, kid.otype, kid.kids[0], w)) {
            return false;
          }
          continue;
        }
        if (!aper_enc(c, fd.type, kid, w)) return false;
      }
      if (any_add) {
        uint64_t nb = uint64_t(td.nadd);
        // The bitmap covers all additions of the schema and reaches as far as the highest raw one.
        // With 2 known additions and a raw one at index 4 it has 5 bits: the first two from the
        // nodes, then 0, 0, 1. The count is sent minus one, here as 4.
        for (const auto& e : n.extra) nb = e.first + 1 > nb ? e.first + 1 : nb;
        write_nsnn(w, nb - 1);
        std::vector<const std::string*> raw(size_t(nb), nullptr);
        for (const auto& e : n.extra) raw[e.first] = &e.second;
        for (uint64_t k = 0; k < nb; ++k) {
          bool p = k < uint64_t(td.nadd) ? n.kids[size_t(td.nroot + k)].present : raw[k] != nullptr;
          w.bits(p ? 1 : 0, 1);
        }
        for (uint64_t k = 0; k < nb; ++k) {
          if (k < uint64_t(td.nadd)) {
            const Node& kid = n.kids[size_t(td.nroot + k)];
            if (kid.present &&
                !aper_enc_open_value(c, c.sc.fields[td.first + td.nroot + k].type, kid, w)) {
              return false;
            }
          } else if (raw[k]) {
            write_open(w, *raw[k]);
          }
        }
      }
      return true;
    }
    case K_SEQOF: {
      bool ok = true;
      bool r = aper_enc_sized(c, td, n.kids.size(), w, [&](uint64_t from, uint64_t cnt, bool) {
        // put has no return value, so a failing element is remembered in `ok`. It stops the
        // remaining elements, and the flag is combined with the result of the count below.
        for (uint64_t k = 0; k < cnt && ok; ++k) ok = aper_enc(c, td.elem, n.kids[from + k], w);
      });
      return r && ok;
    }
    case K_CHOICE: {
      uint64_t idx = uint64_t(n.i);
      if (idx < uint64_t(td.nroot)) {
        if (td.flags & F_EXT) w.bits(0, 1);
        write_cwn(w, uint64_t(td.nroot - 1), idx);
        return aper_enc(c, int32_t(c.sc.members[td.first + idx]), n.kids[0], w);
      }
      if (!(td.flags & F_EXT)) return c.fail(td, "bad alternative");
      w.bits(1, 1);
      write_nsnn(w, idx - uint64_t(td.nroot));
      // Tested before the range check that follows, since an unknown alternative has an index
      // beyond those in the schema and its octets need no type to be written.
      if (n.unknown) {
        write_open(w, n.s);
        return true;
      }
      if (idx >= uint64_t(td.nroot + td.nadd)) return c.fail(td, "bad alternative");
      return aper_enc_open_value(c, int32_t(c.sc.members[td.first + idx]), n.kids[0], w);
    }
    case K_OPEN:
      return c.fail(td, "open type outside its SEQUENCE");
  }
  return c.fail(td, "unknown kind");
}

// ------------------------------------------------------------- BER decode

struct Tlv {
  uint8_t cls = 0;  // 0 universal, 2 context
  bool constructed = false;
  uint32_t tag = 0;
  // Points into the input buffer instead of holding a copy, so the input must stay valid while any
  // Tlv is in use. Strings are copied only when they reach a Node.
  const uint8_t* v = nullptr;
  size_t len = 0;
};

// Reads one header, checks that the contents lie within `end`, and moves p past them, so repeated
// calls walk over siblings. Nested values are reached by calling it again on v and len.
bool read_tlv(const uint8_t*& p, const uint8_t* end, Tlv& t) {
  if (p >= end) return false;
  uint8_t b = *p++;
  t.cls = b >> 6;
  t.constructed = b & 0x20;
  t.tag = b & 0x1F;
  if (t.tag == 0x1F) {
    t.tag = 0;
    for (int k = 0;; ++k) {
      // A long tag number may take at most four octets of 7 bits each, which fits the 32-bit field
      // without losing high bits.
      if (p >= end || k >= 4) return false;
      uint8_t x = *p++;
      t.tag = (t.tag << 7) | (x & 0x7F);
      if (!(x & 0x80)) break;
    }
  }
  if (p >= end) return false;
  uint8_t l = *p++;
  size_t len;
  if (l < 0x80) {
    len = l;
  } else {
    int nl = l & 0x7F;
    // 0x80 is the indefinite form, which DER never uses.
    if (nl == 0 || nl > 8) return false;
    len = 0;
    for (int k = 0; k < nl; ++k) {
      if (p >= end) return false;
      // Checked before the shift: if the top octet of len is already in use, another shift would
      // drop it and a huge length could appear small.
      if (len > (SIZE_MAX >> 8)) return false;
      len = (len << 8) | *p++;
    }
  }
  if (len > size_t(end - p)) return false;
  t.v = p;
  t.len = len;
  p += len;
  return true;
}

int universal_tag(const TypeDesc& td) {
  switch (td.kind) {
    case K_BOOL: return 1;
    case K_INT: return 2;
    case K_BITS: return 3;
    case K_OCTETS: return 4;
    case K_NULL: return 5;
    case K_OID: return 6;
    case K_ENUM: return 10;
    case K_STRING: return td.utag;
    case K_SEQ:
    case K_SEQOF: return 16;
    // A CHOICE or an open type has no tag of its own. The -1 equals no tag that read_tlv can
    // deliver.
    default: return -1;
  }
}

bool is_constructed(const TypeDesc& td) { return td.kind == K_SEQ || td.kind == K_SEQOF; }

bool ber_dec_untagged(Ctx& c, int32_t ti, const Tlv& t, Node& n);

bool ber_int(const Tlv& t, int64_t& v) {
  if (t.len < 1 || t.len > 8) return false;
  // Starting from all ones for a negative first octet extends the sign as the octets are shifted
  // in: FF 38 gives -200, and 00 C8 gives 200.
  uint64_t u = (t.v[0] & 0x80) ? ~uint64_t(0) : 0;
  for (size_t k = 0; k < t.len; ++k) u = (u << 8) | t.v[k];
  v = int64_t(u);
  return true;
}

// The contents of a value whose tag was checked by the caller.
bool ber_dec_contents(Ctx& c, int32_t ti, const Tlv& t, Node& n) {
  DepthGuard g(c);
  const TypeDesc& td = c.t(ti);
  if (!g.ok) return c.fail(td, "nested too deep or too many elements");
  // Strings split into constructed segments are refused here too, as only SEQUENCE and SEQUENCE OF
  // may be constructed.
  if (t.constructed != is_constructed(td)) return c.fail(td, "wrong primitive/constructed form");
  switch (td.kind) {
    case K_BOOL:
      if (t.len != 1) return c.fail(td, "bad length");
      n.i = t.v[0] != 0;
      return true;
    case K_NULL:
      if (t.len != 0) return c.fail(td, "bad length");
      return true;
    case K_INT:
      if (!ber_int(t, n.i)) return c.fail(td, "bad integer");
      return true;
    case K_ENUM:
      if (!ber_int(t, n.i)) return c.fail(td, "bad enumeration");
      // An enumeration value is accepted only if it is in the table. Integer bounds and string
      // sizes are not compared in this function; aper_enc checks them when the tree is written as
      // APER.
      for (int32_t k = 0; k < td.nroot + td.nadd; ++k) {
        if (c.sc.members[td.first + k] == n.i) return true;
      }
      return c.fail(td, "value not in the enumeration");
    case K_BITS: {
      if (t.len < 1 || t.v[0] > 7 || (t.len == 1 && t.v[0] != 0)) return c.fail(td, "bad bit string");
      // The first octet gives the number of unused bits at the end. Contents 04 F0 have one data
      // octet and 4 unused bits, so nbits is 4. The unused bits are cleared in the copy below,
      // which leaves zero padding if the string is written as BER again.
      n.nbits = uint64_t(t.len - 1) * 8 - t.v[0];
      n.s.assign(reinterpret_cast<const char*>(t.v + 1), t.len - 1);
      if (!n.s.empty()) n.s.back() = char(uint8_t(n.s.back()) & uint8_t(0xFF << t.v[0]));
      return true;
    }
    case K_OCTETS:
    case K_STRING:
    case K_OID:
      if (td.kind == K_OID && t.len == 0) return c.fail(td, "empty object identifier");
      n.s.assign(reinterpret_cast<const char*>(t.v), t.len);
      return true;
    case K_SEQ: {
      int32_t nf = td.nroot + td.nadd;
      n.kids.resize(size_t(nf));
      const uint8_t* p = t.v;
      const uint8_t* end = t.v + t.len;
      int64_t last = -1;
      while (p < end) {
        Tlv f;
        if (!read_tlv(p, end, f)) return c.fail(td, "bad component");
        // Tags have to rise strictly, which rejects repeated and misplaced components with one
        // comparison. It also means that a key with a lower number has been decoded by the time
        // its open type field is reached. A tag beyond the known fields is an error.
        if (f.cls != 2 || int64_t(f.tag) <= last || f.tag >= uint32_t(nf)) {
          return c.fail(td, "unexpected component tag");
        }
        last = f.tag;
        const FieldDesc& fd = c.sc.fields[td.first + f.tag];
        Node& kid = n.kids[f.tag];
        kid.present = true;
        const TypeDesc& ft = c.t(fd.type);
        if (ft.kind == K_OPEN) {
          const Node& key = n.kids[ft.key];
          if (!key.present) return c.fail(ft, "key field absent");
          for (int32_t e = 0; e < ft.on; ++e) {
            if (c.sc.opens[ft.ofirst + e].key == key.i) kid.otype = c.sc.opens[ft.ofirst + e].type;
          }
          if (kid.otype < 0) return c.fail(ft, "value not in the object set");
          const uint8_t* q = f.v;
          Tlv inner;
          // The context tag is explicit here, so its contents must be exactly one complete TLV
          // with nothing behind it. The value's own tag is still needed: for a CHOICE it is what
          // names the alternative.
          if (!f.constructed || !read_tlv(q, f.v + f.len, inner) || q != f.v + f.len) {
            return c.fail(ft, "bad open type");
          }
          kid.kids.resize(1);
          if (!ber_dec_untagged(c, kid.otype, inner, kid.kids[0])) return false;
          continue;
        }
        if (ft.kind == K_CHOICE) {
          const uint8_t* q = f.v;
          Tlv inner;
          if (!f.constructed || !read_tlv(q, f.v + f.len, inner) || q != f.v + f.len) {
            return c.fail(ft, "bad explicit tag");
          }
          if (!ber_dec_untagged(c, fd.type, inner, kid)) return false;
          continue;
        }
        // Other kinds are tagged implicitly: the context tag replaces the universal one, and the
        // contents of f are those of the field itself.
        if (!ber_dec_contents(c, fd.type, f, kid)) return false;
      }
      // Only root fields can be mandatory in this check. A missing addition is accepted, as a
      // sender using a schema without it would not send it.
      for (int32_t k = 0; k < td.nroot; ++k) {
        if (!n.kids[k].present && !c.sc.fields[td.first + k].optional) return c.fail(td, "mandatory field absent");
      }
      return true;
    }
    case K_SEQOF: {
      const uint8_t* p = t.v;
      const uint8_t* end = t.v + t.len;
      while (p < end) {
        Tlv e;
        if (!read_tlv(p, end, e)) return c.fail(td, "bad element");
        n.kids.emplace_back();
        if (!ber_dec_untagged(c, td.elem, e, n.kids.back())) return false;
      }
      return true;
    }
    default:
      return c.fail(td, "not a tagged value");
  }
}

bool ber_dec_untagged(Ctx& c, int32_t ti, const Tlv& t, Node& n) {
  const TypeDesc& td = c.t(ti);
  if (td.kind == K_CHOICE) {
    if (t.cls != 2 || t.tag >= uint32_t(td.nroot + td.nadd)) return c.fail(td, "unknown alternative");
    // Alternatives are tagged in the order of the member table, so the tag number is the
    // alternative index and matches what the APER decoder stores.
    n.i = t.tag;
    n.kids.resize(1);
    int32_t at = int32_t(c.sc.members[td.first + t.tag]);
    const TypeDesc& a = c.t(at);
    // A CHOICE directly inside a CHOICE has an explicit tag around it, as the inner tag has to
    // survive to select the inner alternative.
    if (a.kind == K_CHOICE) {
      const uint8_t* q = t.v;
      Tlv inner;
      if (!t.constructed || !read_tlv(q, t.v + t.len, inner) || q != t.v + t.len) {
        return c.fail(td, "bad explicit tag");
      }
      return ber_dec_untagged(c, at, inner, n.kids[0]);
    }
    return ber_dec_contents(c, at, t, n.kids[0]);
  }
  if (t.cls != 0 || int(t.tag) != universal_tag(td)) return c.fail(td, "unexpected tag");
  return ber_dec_contents(c, ti, t, n);
}

// ------------------------------------------------------------- BER encode

void put_tlv(std::string& out, int cls, bool cons, uint32_t tag, const std::string& v) {
  uint8_t b = uint8_t(cls << 6) | (cons ? 0x20 : 0);
  if (tag < 31) {
    out.push_back(char(b | tag));
  } else {
    out.push_back(char(b | 0x1F));
    char tmp[5];
    int k = 0;
    do {
      tmp[k++] = char(tag & 0x7F);
      tag >>= 7;
    } while (tag);
    while (k > 1) out.push_back(char(tmp[--k] | 0x80));
    out.push_back(tmp[0]);
  }
  size_t len = v.size();
  if (len < 0x80) {
    out.push_back(char(len));
  } else {
    char tmp[8];
    int k = 0;
    // Digits are collected lowest first and written out in reverse, which gives the shortest
    // possible length field, as DER requires.
    while (len) {
      tmp[k++] = char(len & 0xFF);
      len >>= 8;
    }
    out.push_back(char(0x80 | k));
    while (k) out.push_back(tmp[--k]);
  }
  out += v;
}

std::string ber_int_contents(int64_t v) {
  int len = octets_for_signed(v);
  std::string s;
  for (int k = len - 1; k >= 0; --k) s.push_back(char(uint64_t(v) >> (8 * k)));
  return s;
}

bool ber_enc_untagged(Ctx& c, int32_t ti, const Node& n, std::string& out);

// Produces the contents without tag or length. Several cases assign to v instead of appending, so
// v has to be empty on entry; the callers each pass a new string.
bool ber_enc_contents(Ctx& c, int32_t ti, const Node& n, std::string& v) {
  DepthGuard g(c);
  const TypeDesc& td = c.t(ti);
  if (!g.ok) return c.fail(td, "nested too deep");
  switch (td.kind) {
    case K_BOOL:
      v.push_back(n.i ? char(0xFF) : 0);
      return true;
    case K_NULL:
      return true;
    case K_INT:
    case K_ENUM:
      v = ber_int_contents(n.i);
      return true;
    case K_BITS: {
      // The count of unused bits leads the contents: 12 bits give 4 unused bits and two data
      // octets.
      uint64_t used = n.nbits % 8;
      v.push_back(char(used ? 8 - used : 0));
      v.append(n.s, 0, size_t((n.nbits + 7) / 8));
      return true;
    }
    case K_OCTETS:
    case K_STRING:
    case K_OID:
      v = n.s;
      return true;
    case K_SEQ: {
      // BER output needs a type to build the tags and lengths from, so raw APER octets cannot be
      // carried over. Refusing them keeps data from being dropped silently; the unknown open types
      // and alternatives are refused likewise.
      if (!n.extra.empty()) return c.fail(td, "extension addition not known to the schema");
      for (int32_t k = 0; k < td.nroot + td.nadd; ++k) {
        const Node& kid = n.kids[k];
        if (!kid.present) continue;
        int32_t ft = c.sc.fields[td.first + k].type;
        const TypeDesc& fd = c.t(ft);
        std::string inner;
        if (fd.kind == K_OPEN) {
          if (kid.unknown) return c.fail(fd, "value not in the object set");
          if (!ber_enc_untagged(c, kid.otype, kid.kids[0], inner)) return false;
          put_tlv(v, 2, true, uint32_t(k), inner);
        } else if (fd.kind == K_CHOICE) {
          if (!ber_enc_untagged(c, ft, kid, inner)) return false;
          put_tlv(v, 2, true, uint32_t(k), inner);
        } else {
          if (!ber_enc_contents(c, ft, kid, inner)) return false;
          put_tlv(v, 2, is_constructed(fd), uint32_t(k), inner);
        }
      }
      return true;
    }
    case K_SEQOF:
      for (const Node& e : n.kids) {
        // Elements append their complete TLVs to the same string, one after another.
        if (!ber_enc_untagged(c, td.elem, e, v)) return false;
      }
      return true;
    default:
      return c.fail(td, "not a tagged value");
  }
}

bool ber_enc_untagged(Ctx& c, int32_t ti, const Node& n, std::string& out) {
  const TypeDesc& td = c.t(ti);
  if (td.kind == K_CHOICE) {
    if (n.unknown) return c.fail(td, "alternative not known to the schema");
    int32_t at = int32_t(c.sc.members[td.first + n.i]);
    const TypeDesc& a = c.t(at);
    std::string inner;
    if (a.kind == K_CHOICE) {
      if (!ber_enc_untagged(c, at, n.kids[0], inner)) return false;
      put_tlv(out, 2, true, uint32_t(n.i), inner);
      return true;
    }
    if (!ber_enc_contents(c, at, n.kids[0], inner)) return false;
    put_tlv(out, 2, is_constructed(a), uint32_t(n.i), inner);
    return true;
  }
  // Contents are built first and the header afterwards, because the length has to be known before
  // it can be written. Each level of nesting does the same from the inside out.
  std::string v;
  if (!ber_enc_contents(c, ti, n, v)) return false;
  put_tlv(out, 0, is_constructed(td), uint32_t(universal_tag(td)), v);
  return true;
}

}  // namespace

// Decodes the whole input into a tree, then encodes that tree. The result in `out` is meaningful
// only when true is returned, since a failing BER encoder may already have appended to it. `error`
// may be null and is written only on failure.
bool transcode(const Schema& schema, Form from, Form to, const uint8_t* in, size_t len,
               std::string& out, std::string* error) {
  Ctx c{schema, {}, 0, 0};
  Node root;
  bool ok;
  if (from == Form::APER) {
    BitReader r(in, len, &c.padding_set);
    ok = aper_dec(c, schema.root, r, root);
    if (ok) {
      // Steps over the padding of the last octet, so that a set bit there is noted as well and the
      // octet count below covers the whole encoding.
      r.align();
      uint64_t used = (r.pos() + 7) / 8;
      if (used == 0) used = 1;
      if (used != len) ok = c.fail("octets after the PDU");
    }
  } else {
    const uint8_t* p = in;
    Tlv t;
    ok = read_tlv(p, in + len, t) || c.fail("bad BER TLV");
    if (ok && p != in + len) ok = c.fail("octets after the PDU");
    if (ok) ok = ber_dec_untagged(c, schema.root, t, root);
  }
  // Decoding used up part of the node budget, and encoding visits the same values again. Without
  // the reset a large but acceptable value could fail halfway through. The depth needs no reset,
  // as the guards have brought it back to 0.
  c.nodes = 0;
  if (ok) {
    out.clear();
    if (to == Form::APER) {
      BitWriter w;
      ok = aper_enc(c, schema.root, root, w);
      if (ok) out = w.finish();
    } else {
      ok = ber_enc_untagged(c, schema.root, root, out);
    }
  }
  if (!ok && error) *error = c.err.empty() ? "failed" : c.err;
  return ok;
}

// Runs the APER decoder only for its side effect on Ctx::padding_set and discards the tree. True
// means the input decoded in full; `bit` is then kNoPadding if all padding was zero, or the
// position of the first set padding bit.
bool padding_set(const Schema& schema, const uint8_t* in, size_t len, uint64_t& bit, std::string* error) {
  Ctx c{schema, {}, 0, 0};
  Node root;
  BitReader r(in, len, &c.padding_set);
  bool ok = aper_dec(c, schema.root, r, root);
  if (ok) {
    r.align();
    uint64_t used = (r.pos() + 7) / 8;
    if (used == 0) used = 1;
    if (used != len) ok = c.fail("octets after the PDU");
  }
  if (!ok) {
    if (error) *error = c.err.empty() ? "failed" : c.err;
    return false;
  }
  bit = c.padding_set;
  return true;
}

}  // namespace fftranscode

namespace {

// Returns the length of the result, or -1 on any failure. With a non-null `out`, *out is cleared
// first, so it is null after each failure. On success it holds a malloc buffer that the caller
// owns and releases with fftranscode_free.
int convert(int protocol, fftranscode::Form from, fftranscode::Form to, uint8_t** out,
            const uint8_t* in, uint64_t len) {
  if (out == nullptr) return -1;
  *out = nullptr;
  const fftranscode::Schema* sc = fftranscode::schema_for(protocol);
  if (sc == nullptr || (in == nullptr && len > 0) || len > SIZE_MAX) return -1;
  std::string result;
  if (!fftranscode::transcode(*sc, from, to, in, size_t(len), result)) return -1;
  // The length is returned as an int, so a longer result could not be reported and is refused
  // before memory is allocated.
  if (result.size() > size_t(INT_MAX)) return -1;
  // At least one octet is requested because malloc(0) may return null, which would look like a
  // failed allocation.
  uint8_t* buf = static_cast<uint8_t*>(std::malloc(result.size() ? result.size() : 1));
  if (buf == nullptr) return -1;
  std::memcpy(buf, result.data(), result.size());
  *out = buf;
  return int(result.size());
}

}  // namespace

extern "C" int fftranscode_ber2aper(int protocol, uint8_t** out, const uint8_t* in, uint64_t len) {
  return convert(protocol, fftranscode::Form::BER, fftranscode::Form::APER, out, in, len);
}

extern "C" int fftranscode_aper2ber(int protocol, uint8_t** out, const uint8_t* in, uint64_t len) {
  return convert(protocol, fftranscode::Form::APER, fftranscode::Form::BER, out, in, len);
}

// Three outcomes: -1 if the arguments are invalid or the input does not decode, 0 if all padding
// bits are zero, 1 if one is set. Only in the last case is *bit written, with the position counted
// from the first bit of the input.
extern "C" int fftranscode_aper_padding(int protocol, const uint8_t* in, uint64_t len, uint64_t* bit) {
  const fftranscode::Schema* sc = fftranscode::schema_for(protocol);
  if (sc == nullptr || bit == nullptr || (in == nullptr && len > 0) || len > SIZE_MAX) return -1;
  uint64_t at;
  if (!fftranscode::padding_set(*sc, in, size_t(len), at)) return -1;
  if (at == fftranscode::kNoPadding) return 0;
  *bit = at;
  return 1;
}

// Releases a buffer from convert with the same C allocator that created it. A null pointer is
// accepted, as free ignores it, so a caller may pass on the pointer left by a failed conversion.
extern "C" void fftranscode_free(uint8_t* buf) { std::free(buf); }
