// Hand-written bodies of VornOpenSecurity_Functions over OpenSSL 3 libcrypto.
//
// Every context, key schedule and DH object lives for one call only.  Length
// checks come before any OpenSSL call: the low-level AES and DES interfaces
// read as many key and IV octets as the algorithm needs, whatever the caller
// passed, so a short argument must be refused here.

// The AES block functions and the DH object interface are deprecated in
// OpenSSL 3 but still provided; they give the exact block behaviour (the zero
// filled last CBC block, counter mode over the whole 128-bit block) used here.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "VornOpenSecurity_Functions.hh"

#include <openssl/aes.h>
#include <openssl/bn.h>
#include <openssl/dh.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/modes.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The pointer carries no length, so callers pass lengthof() beside it or check the length first.
const unsigned char* data_of(const OCTETSTRING& o)
{
  return static_cast<const unsigned char*>(o);
}

OCTETSTRING to_oct(const unsigned char* p, size_t n)
{
  return OCTETSTRING(static_cast<int>(n), p);
}

// n may be smaller than the buffer, which is how the ciphers cut whole-block output back to the
// data length. It must not be larger than b.size().
OCTETSTRING to_oct(const Bytes& b, size_t n)
{
  return OCTETSTRING(static_cast<int>(n), b.data());
}

OCTETSTRING empty_oct()
{
  return OCTETSTRING(0, nullptr);
}

// Integer arguments are arbitrary precision; a value that does not fit is out
// of every range checked here.
long long int_arg(const INTEGER& i)
{
  return i.is_native() ? i.get_long_long_val() : -1;
}

// Used in error messages, because int_arg turns a number that does not fit into -1 and printing
// that would mislead.
std::string int_text(const INTEGER& i)
{
  if (!i.is_native()) {
    return i < 0 ? "a large negative number" : "a large number";
  }
  return std::to_string(i.get_long_long_val());
}

// Writes the high half of each octet first, so 3A becomes "3a" with kLower and "3A" with kUpper.
std::string hex(const unsigned char* p, size_t n, const char* digits)
{
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 0x0F];
  }
  return out;
}

// Lower case matters for digest authentication: there the hex text is itself hashed again, so
// another case would give another response.
const char kLower[] = "0123456789abcdef";
const char kUpper[] = "0123456789ABCDEF";

// The buffer starts at the largest size OpenSSL can write and is trimmed to the real length, 16
// octets for MD5 and 20 for SHA-1. Callers can therefore rely on size().
Bytes digest(const EVP_MD* md, const void* data, size_t n)
{
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  if (EVP_Digest(data, n, out.data(), &len, md, nullptr) != 1) {
    TTCN_error("%s digest computation failed in OpenSSL", EVP_MD_get0_name(md));
  }
  out.resize(len);
  return out;
}

std::string md5_lower_hex(const std::string& s)
{
  const Bytes h = digest(EVP_md5(), s.data(), s.size());
  return hex(h.data(), h.size(), kLower);
}

std::string text(const CHARSTRING& c)
{
  return std::string(static_cast<const char*>(c), c.lengthof());
}

// Computes the full MAC and returns its first 'length' octets; 12 with SHA-1 keeps 12 of 20, and 0
// gives an empty result. The key goes to HMAC uncut, which hashes a key longer than the block
// first.
OCTETSTRING hmac(const EVP_MD* md, const char* function, const OCTETSTRING& key,
                 const OCTETSTRING& data, const INTEGER& length)
{
  const long long want = int_arg(length);
  const long long size = EVP_MD_get_size(md);
  // A number too large for int_arg arrives as -1 and is refused here too. The check must precede
  // to_oct, which would otherwise read past the end of mac.
  if (want < 0 || want > size) {
    TTCN_error("%s: the requested length should be 0 to %lld instead of %s", function, size,
               int_text(length).c_str());
  }
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (HMAC(md, data_of(key), key.lengthof(), data_of(data), data.lengthof(), mac, &len) ==
      nullptr) {
    TTCN_error("%s: HMAC computation failed in OpenSSL", function);
  }
  return to_oct(mac, want);
}

// Sets a lower limit only. A longer argument is accepted, and the cipher then uses just the
// leading octets it needs.
void require_min(const OCTETSTRING& o, int min, const char* function, const char* what)
{
  if (o.lengthof() < min) {
    TTCN_error("%s: the length of the %s should be at least %d instead of %d", function, what, min,
               o.lengthof());
  }
}

// The caller must already have checked that key holds key_octets octets, since only the IV is
// checked here. The result is as long as the data, and failures end in TTCN_error rather than an
// empty value.
OCTETSTRING aes_cbc(const OCTETSTRING& key, int key_octets, const OCTETSTRING& iv,
                    const OCTETSTRING& data, bool encrypt, const char* function)
{
  require_min(iv, AES_BLOCK_SIZE, function, "IV");
  const int n = data.lengthof();
  if (!encrypt && n % AES_BLOCK_SIZE != 0) {
    // The cut last block of an encryption cannot be restored; decrypting it
    // would give garbage presented as plain text.
    TTCN_error("%s: the length of the data should be a multiple of %d instead of %d", function,
               AES_BLOCK_SIZE, n);
  }
  AES_KEY schedule;
  // Decryption needs its own key schedule, so this choice must agree with the direction given to
  // AES_cbc_encrypt below. The key size is passed in bits: 16 octets become 128.
  const int rc = encrypt ? AES_set_encrypt_key(data_of(key), 8 * key_octets, &schedule)
                         : AES_set_decrypt_key(data_of(key), 8 * key_octets, &schedule);
  if (rc != 0) {
    TTCN_error("%s: setting the AES key failed in OpenSSL", function);
  }
  // The chaining writes the IV, so work on a copy; the output holds whole
  // blocks because a partial last block is written as a full one.
  unsigned char ivec[AES_BLOCK_SIZE];
  memcpy(ivec, data_of(iv), AES_BLOCK_SIZE);
  // Rounds up to whole blocks: 20 octets give 32, of which the return keeps the first 20. Without
  // the rounding the last block would be written past the end of the buffer.
  Bytes out((n + AES_BLOCK_SIZE - 1) / AES_BLOCK_SIZE * AES_BLOCK_SIZE);
  if (n > 0) {
    AES_cbc_encrypt(data_of(data), out.data(), n, &schedule, ivec,
                    encrypt ? AES_ENCRYPT : AES_DECRYPT);
  }
  return to_oct(out, n);
}

// Each block is processed alone, without an IV, so equal input blocks give equal output blocks.
// The key must be exactly 16 octets, whereas the 128-bit CBC functions also take longer ones.
OCTETSTRING aes_ecb_128(const OCTETSTRING& key, const OCTETSTRING& data, bool encrypt)
{
  if (key.lengthof() != 16) {
    TTCN_error("%s: The length of the key should be 16 instead of %d",
               encrypt ? "f_AES_EBC_128_Encrypt_OpenSSL" : "f_AES_EBC_128_Decrypt_OpenSSL",
               key.lengthof());
  }
  AES_KEY schedule;
  if (encrypt) {
    AES_set_encrypt_key(data_of(key), 128, &schedule);
  } else {
    AES_set_decrypt_key(data_of(key), 128, &schedule);
  }
  const int n = data.lengthof();
  Bytes out((n + AES_BLOCK_SIZE - 1) / AES_BLOCK_SIZE * AES_BLOCK_SIZE);
  for (int i = 0; i < n; i += AES_BLOCK_SIZE) {
    // Copying into a zeroed local block keeps the cipher from reading past the data. With 20
    // octets the second pass copies 4 and leaves 12 zeros.
    unsigned char block[AES_BLOCK_SIZE] = {0};
    memcpy(block, data_of(data) + i, std::min(AES_BLOCK_SIZE, n - i));
    if (encrypt) {
      AES_encrypt(block, out.data() + i, &schedule);
    } else {
      AES_decrypt(block, out.data() + i, &schedule);
    }
  }
  return to_oct(out, n);
}

// Lets the many early returns in des3 and the XCBC function release the context without code of
// their own.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

constexpr int kDesBlock = 8;

// Triple DES through a cipher context; every failure is a warning and an empty
// result.
OCTETSTRING des3(const char* function, const EVP_CIPHER* cipher, const OCTETSTRING& data,
                 const OCTETSTRING& key, const OCTETSTRING* iv, bool padding, bool encrypt)
{
  // Triple DES takes three 8-octet keys. A short key or IV ends in TTCN_error, unlike the later
  // failures, because OpenSSL would read the full size regardless of the length held.
  require_min(key, 24, function, "key");
  // A null iv marks ECB mode, which has none.
  if (iv != nullptr) {
    require_min(*iv, kDesBlock, function, "IV");
  }
  const int n = data.lengthof();
  // Empty data gives an empty result even with padding on, where the cipher itself would produce
  // one full block of padding.
  if (n == 0) {
    return empty_oct();
  }
  const char* step = encrypt ? "Encrypt" : "Decrypt";
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, data_of(key),
                                iv != nullptr ? data_of(*iv) : nullptr, encrypt ? 1 : 0) != 1) {
    TTCN_warning("%s: EVP_%sInit_ex failed.", function, step);
    return empty_oct();
  }
  // A partial block is acceptable in one case, encryption with padding, where the cipher fills it
  // up. Ten octets are then encrypted to 16.
  if (n % kDesBlock != 0 && (!encrypt || !padding)) {
    if (encrypt) {
      TTCN_warning("%s: The length of the pl_data should be n * %d (the block size) if padding "
                   "is not used.", function, kDesBlock);
    } else {
      // This one warning has always named the function by its C++ name.
      TTCN_warning("%s: The length of the pl_data should be n * %d (the block size)!",
                   strcmp(function, "ef_3DES_CBC_Decrypt") == 0 ? "ef__3DES__CBC__Decrypt"
                                                                : function,
                   kDesBlock);
    }
    return empty_oct();
  }
  // A new context pads by default, so only the unpadded case needs a call. It must come before the
  // first update.
  if (!padding) {
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  }
  // The spare block is needed because padding adds 1 to 8 octets: 8 octets of data encrypt to 16.
  Bytes out(n + kDesBlock);
  int len = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &len, data_of(data), n) != 1) {
    TTCN_warning("%s: EVP_%sUpdate failed.", function, step);
    return empty_oct();
  }
  int fin = 0;
  // When decrypting with padding, the update holds back the last block and this call checks and
  // strips its padding. A wrong key usually shows up here, and the octets already decrypted are
  // then dropped. The output continues at len, hence the sum in the return.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + len, &fin) != 1) {
    TTCN_warning("%s: EVP_%sFinal_ex failed.", function, step);
    return empty_oct();
  }
  return to_oct(out, len + fin);
}

// DH_free also releases the numbers handed over through DH_set0_pqg and DH_set0_key, so those must
// not be freed separately.
struct DhFree {
  void operator()(DH* d) const { DH_free(d); }
};
// For numbers that stay outside a DH object, such as the peer's public value.
struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using DhPtr = std::unique_ptr<DH, DhFree>;
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;

// MODP primes, generator 2: RFC 2409 groups 1 and 2, RFC 3526 group 14.
const char kModp768[] =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
    "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A63A3620"
    "FFFFFFFFFFFFFFFF";
const char kModp1024[] =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
    "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B"
    "0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF";
const char kModp2048[] =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
    "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B"
    "0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA4836"
    "1C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804"
    "F1746C08CA18217C32905E462E36CE3BE39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6"
    "955817183995497CEA956AE515D2261898FA051015728E5A8AACAA68FFFFFFFFFFFFFFFF";

// The size is in octets, not bits: 96 selects the 768-bit group. Other sizes, including the -1 of
// int_arg, give null, which both DH functions take as unsupported.
const char* modp_prime(long long octets)
{
  switch (octets) {
  case 96: return kModp768;
  case 128: return kModp1024;
  case 256: return kModp2048;
  default: return nullptr;
  }
}

// Builds a DH object holding prime and generator but no keys yet. Null means failure, and the
// caller must test for it.
DhPtr dh_group(const char* prime_hex)
{
  BIGNUM* p = nullptr;
  BIGNUM* g = nullptr;
  if (BN_hex2bn(&p, prime_hex) == 0 || BN_hex2bn(&g, "2") == 0) {
    BN_free(p);
    BN_free(g);
    return nullptr;
  }
  DhPtr dh(DH_new());
  // On success the DH object owns p and g. If it could not be created or refused them, they still
  // belong to this function and are freed here; freeing them after success would release them
  // twice.
  if (!dh || DH_set0_pqg(dh.get(), p, nullptr, g) != 1) {
    BN_free(p);
    BN_free(g);
    return nullptr;
  }
  return dh;
}

// The number as exactly 'octets' big-endian octets, or false when it is zero
// (no significant octet) or does not fit.
bool bn_to_fixed(const BIGNUM* bn, int octets, Bytes& out)
{
  if (bn == nullptr || BN_num_bytes(bn) == 0) {
    return false;
  }
  out.assign(octets, 0);
  // BN_bn2binpad fills with zeros on the left and returns -1 if the number is too long. A 95-octet
  // value in the 96-octet group gets one leading zero.
  return BN_bn2binpad(bn, out.data(), octets) == octets;
}

// AES-128 of one block with an encryption context set up for that key.
bool aes_block(EVP_CIPHER_CTX* ctx, const unsigned char in[16], unsigned char out[16])
{
  int len = 0;
  return EVP_EncryptUpdate(ctx, out, &len, in, 16) == 1 && len == 16;
}

// The context keeps its own expanded key, so the key buffer may go away afterwards. With padding
// off, each 16-octet update yields its block at once, and as ECB chains nothing, one context
// serves many independent blocks. Null means failure.
CipherCtx aes128_block_ctx(const unsigned char key[16])
{
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr) != 1) {
    return nullptr;
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  return ctx;
}

} // namespace

namespace VornOpenSecurity__Functions {

// Gives the H(A1) part of digest authentication as 32 lower case hex characters. The nonces matter
// only when alg is exactly "md5-sess"; with another value the result depends on user, realm and
// password alone.
CHARSTRING f__calculateDigestHA1(const CHARSTRING& nonce, const CHARSTRING& cnonce,
                                 const CHARSTRING& user, const CHARSTRING& realm,
                                 const CHARSTRING& passwd, const CHARSTRING& alg)
{
  const std::string a1 = text(user) + ":" + text(realm) + ":" + text(passwd);
  Bytes h = digest(EVP_md5(), a1.data(), a1.size());
  if (text(alg) == "md5-sess") {
    // RFC 2617 3.2.2.2: the raw 16 octets of H(A1) are hashed again, not its hex.
    std::string sess(reinterpret_cast<const char*>(h.data()), h.size());
    sess += ":" + text(nonce) + ":" + text(cnonce);
    h = digest(EVP_md5(), sess.data(), sess.size());
  }
  return CHARSTRING(hex(h.data(), h.size(), kLower).c_str());
}

// Joins H(A1), the nonce data and H(A2) with colons and hashes the text. The order of the parts is
// fixed by the protocol, and both inner hashes enter as lower case hex.
CHARSTRING f__calculateDigestResponse(const CHARSTRING& nonce, const CHARSTRING& cnonce,
                                      const CHARSTRING& user, const CHARSTRING& realm,
                                      const CHARSTRING& passwd, const CHARSTRING& alg,
                                      const CHARSTRING& nonceCount, const CHARSTRING& method,
                                      const CHARSTRING& qop, const CHARSTRING& URI,
                                      const CHARSTRING& HEntity)
{
  const std::string ha1 = text(f__calculateDigestHA1(nonce, cnonce, user, realm, passwd, alg));
  std::string a2 = text(method) + ":" + text(URI);
  // HEntity is inserted as given, so the caller passes the hash of the body, not the body.
  if (text(qop) == "auth-int") {
    a2 += ":" + text(HEntity);
  }
  const std::string ha2 = md5_lower_hex(a2);
  std::string response = ha1 + ":" + text(nonce) + ":";
  // An empty qop selects the older form, HA1:nonce:HA2. Otherwise it is
  // HA1:nonce:nonceCount:cnonce:qop:HA2, and the three extra values must be those sent to the
  // peer.
  if (qop.lengthof() > 0) {
    response += text(nonceCount) + ":" + text(cnonce) + ":" + text(qop) + ":";
  }
  response += ha2;
  return CHARSTRING(md5_lower_hex(response).c_str());
}

OCTETSTRING f__calculateRAND__oct(const INTEGER& pl__length)
{
  const long long n = int_arg(pl__length);
  // The upper limit comes from RAND_bytes and OCTETSTRING, which take an int length. It is tested
  // before the buffer is allocated.
  if (n < 0 || n > INT_MAX) {
    TTCN_error("f_calculateRAND_oct: the length should be 0 or more instead of %s",
               int_text(pl__length).c_str());
  }
  Bytes out(n);
  // A test that takes these octets as fresh must not get zeros silently.
  if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
    TTCN_error("f_calculateRAND_oct: RAND_bytes failed to give %lld random octets", n);
  }
  return to_oct(out, n);
}

// Returns 32 hex characters in upper case, unlike the digest authentication functions, so the two
// kinds of text do not compare equal.
CHARSTRING f__calculateMD5(const CHARSTRING& pl__string)
{
  const Bytes h = digest(EVP_md5(), static_cast<const char*>(pl__string), pl__string.lengthof());
  return CHARSTRING(hex(h.data(), h.size(), kUpper).c_str());
}

// Returns the 16 raw octets rather than hex text.
OCTETSTRING f__calculateMD5__oct(const OCTETSTRING& pl__data)
{
  const Bytes h = digest(EVP_md5(), data_of(pl__data), pl__data.lengthof());
  return to_oct(h, h.size());
}

// Returns 40 upper case hex characters, two for each of the 20 octets.
CHARSTRING f__calculateSHA1(const CHARSTRING& pl__string)
{
  const Bytes h = digest(EVP_sha1(), static_cast<const char*>(pl__string), pl__string.lengthof());
  return CHARSTRING(hex(h.data(), h.size(), kUpper).c_str());
}

OCTETSTRING f__calculateSHA1__oct(const OCTETSTRING& pl__data)
{
  const Bytes h = digest(EVP_sha1(), data_of(pl__data), pl__data.lengthof());
  return to_oct(h, h.size());
}

// Takes the message first and the key second, the reverse of f__calculate__HMAC__MD5; both have
// the same type, so a swap compiles. The results also differ for long keys: one of 100 octets is
// cut to 64 here, but hashed to 16 there. The whole 16-octet MAC is returned.
OCTETSTRING f__calculateHMACMD5(const OCTETSTRING& msg, const OCTETSTRING& key)
{
  // The key is one 64-octet block: longer keys are cut, shorter ones are
  // used as they are, which HMAC zero-fills to the same block.
  const int key_len = std::min(key.lengthof(), 64);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (HMAC(EVP_md5(), data_of(key), key_len, data_of(msg), msg.lengthof(), mac, &len) ==
      nullptr) {
    TTCN_error("f_calculateHMACMD5: HMAC computation failed in OpenSSL");
  }
  return to_oct(mac, len);
}

// Accepts a length of 0 to 16 octets, the size of an MD5 digest.
OCTETSTRING f__calculate__HMAC__MD5(const OCTETSTRING& pl__key, const OCTETSTRING& pl__input,
                                    const INTEGER& pl__length)
{
  return hmac(EVP_md5(), "f_calculate_HMAC_MD5", pl__key, pl__input, pl__length);
}

OCTETSTRING f__calculate__HMAC__SHA1(const OCTETSTRING& pl__key, const OCTETSTRING& pl__input,
                                     const INTEGER& pl__length)
{
  return hmac(EVP_sha1(), "f_calculate_HMAC_SHA1", pl__key, pl__input, pl__length);
}

// Accepts a length of 0 to 32 octets.
OCTETSTRING f__calculate__HMAC__SHA256(const OCTETSTRING& pl__key, const OCTETSTRING& pl__input,
                                       const INTEGER& pl__length)
{
  return hmac(EVP_sha256(), "f_calculate_HMAC_SHA256", pl__key, pl__input, pl__length);
}

// Uses the first 16 octets of the key and ignores the rest. A 24-octet key thus means AES-128
// here, but AES-192 in f__AES__CBC__Encrypt__OpenSSL.
OCTETSTRING f__AES__CBC__128__Encrypt__OpenSSL(const OCTETSTRING& p__key,
                                               const OCTETSTRING& p__iv,
                                               const OCTETSTRING& p__data)
{
  require_min(p__key, 16, "f_AES_CBC_128_Encrypt_OpenSSL", "key");
  return aes_cbc(p__key, 16, p__iv, p__data, true, "f_AES_CBC_128_Encrypt_OpenSSL");
}

// The key is treated as in the encrypting function, but the data must be whole blocks of 16
// octets.
OCTETSTRING f__AES__CBC__128__Decrypt__OpenSSL(const OCTETSTRING& p__key,
                                               const OCTETSTRING& p__iv,
                                               const OCTETSTRING& p__data)
{
  require_min(p__key, 16, "f_AES_CBC_128_Decrypt_OpenSSL", "key");
  return aes_cbc(p__key, 16, p__iv, p__data, false, "f_AES_CBC_128_Decrypt_OpenSSL");
}

// The key length selects AES-128, AES-192 or AES-256, so it must match exactly; a minimum would
// leave the choice open. It also meets the key length condition of aes_cbc.
static void require_aes_key(const OCTETSTRING& key, const char* function)
{
  const int n = key.lengthof();
  if (n != 16 && n != 24 && n != 32) {
    TTCN_error("%s: The length of the key should be 16, 24 or 32 instead of %d", function, n);
  }
}

OCTETSTRING f__AES__CBC__Encrypt__OpenSSL(const OCTETSTRING& p__key, const OCTETSTRING& p__iv,
                                          const OCTETSTRING& p__data)
{
  require_aes_key(p__key, "f_AES_CBC_Encrypt_OpenSSL");
  return aes_cbc(p__key, p__key.lengthof(), p__iv, p__data, true, "f_AES_CBC_Encrypt_OpenSSL");
}

OCTETSTRING f__AES__CBC__Decrypt__OpenSSL(const OCTETSTRING& p__key, const OCTETSTRING& p__iv,
                                          const OCTETSTRING& p__data)
{
  require_aes_key(p__key, "f_AES_CBC_Decrypt_OpenSSL");
  return aes_cbc(p__key, p__key.lengthof(), p__iv, p__data, false, "f_AES_CBC_Decrypt_OpenSSL");
}

// Data comes before key in the 3DES functions, while the AES ones take the key first. The types
// are equal, so the compiler does not notice a swap.
OCTETSTRING ef__3DES__ECB__Encrypt(const OCTETSTRING& pl__data, const OCTETSTRING& pl__key,
                                   const BOOLEAN& pl__use__padding)
{
  return des3("ef_3DES_ECB_Encrypt", EVP_des_ede3_ecb(), pl__data, pl__key, nullptr,
              pl__use__padding, true);
}

OCTETSTRING ef__3DES__ECB__Decrypt(const OCTETSTRING& pl__data, const OCTETSTRING& pl__key,
                                   const BOOLEAN& pl__use__padding)
{
  return des3("ef_3DES_ECB_Decrypt", EVP_des_ede3_ecb(), pl__data, pl__key, nullptr,
              pl__use__padding, false);
}

OCTETSTRING ef__3DES__CBC__Encrypt(const OCTETSTRING& pl__data, const OCTETSTRING& pl__key,
                                   const OCTETSTRING& pl__iv, const BOOLEAN& pl__use__padding)
{
  return des3("ef_3DES_CBC_Encrypt", EVP_des_ede3_cbc(), pl__data, pl__key, &pl__iv,
              pl__use__padding, true);
}

// The name passed here is compared inside des3 to choose the wording of one warning, so changing
// it changes that message too.
OCTETSTRING ef__3DES__CBC__Decrypt(const OCTETSTRING& pl__data, const OCTETSTRING& pl__key,
                                   const OCTETSTRING& pl__iv, const BOOLEAN& pl__use__padding)
{
  return des3("ef_3DES_CBC_Decrypt", EVP_des_ede3_cbc(), pl__data, pl__key, &pl__iv,
              pl__use__padding, false);
}

// Computes AES-XCBC-MAC over data of any length, including none, and returns the first
// pl__out__length octets of the 16. A bad length or short key ends in TTCN_error, a failing cipher
// call in an empty result.
OCTETSTRING ef__Calculate__AES__XCBC__128(const OCTETSTRING& pl__data, const OCTETSTRING& pl__key,
                                          const INTEGER& pl__out__length)
{
  const long long want = int_arg(pl__out__length);
  if (want < 0 || want > 16) {
    TTCN_error("ef_Calculate_AES_XCBC_128: the requested length should be 0 to 16 instead of %s",
               int_text(pl__out__length).c_str());
  }
  require_min(pl__key, 16, "ef_Calculate_AES_XCBC_128", "key");

  // RFC 3566 2.1: K1, K2, K3 are the key's encryptions of 0x01.., 0x02.., 0x03..
  unsigned char k[3][16];
  {
    CipherCtx base = aes128_block_ctx(data_of(pl__key));
    if (!base) {
      return empty_oct();
    }
    for (int i = 0; i < 3; ++i) {
      unsigned char c[16];
      // Fills the whole block with 1, 2 or 3, so k[0], k[1] and k[2] become K1, K2 and K3.
      memset(c, i + 1, sizeof c);
      if (!aes_block(base.get(), c, k[i])) {
        return empty_oct();
      }
    }
  }
  CipherCtx k1 = aes128_block_ctx(k[0]);
  if (!k1) {
    return empty_oct();
  }
  const unsigned char* m = data_of(pl__data);
  const int n = pl__data.lengthof();
  // the last block holds the final 1..16 octets; an empty message has none
  const int last = n == 0 ? 0 : (n - 1) / 16 * 16;
  // The chaining value starts as zeros, so the first block is encrypted unchanged.
  unsigned char e[16] = {0};
  // Handles all blocks but the last, which needs another key mixed in. For 40 octets last is 32,
  // giving two passes and a rest of 8; for 32 octets it is 16, giving one pass and a full block
  // left over.
  for (int off = 0; off < last; off += 16) {
    unsigned char x[16];
    for (int j = 0; j < 16; ++j) {
      x[j] = e[j] ^ m[off + j];
    }
    if (!aes_block(k1.get(), x, e)) {
      return empty_oct();
    }
  }
  const int rest = n - last;
  // A full last block is mixed with K2 and gets no padding. A shorter or empty one is padded and
  // mixed with K3, so a message and its padded form do not share a MAC.
  if (n > 0 && rest == 16) {
    for (int j = 0; j < 16; ++j) {
      e[j] ^= m[last + j] ^ k[1][j];
    }
  } else {
    unsigned char pad[16] = {0};
    memcpy(pad, m + last, rest);
    // rest is at most 15 here, so the marker fits. For an empty message the block is 80 followed
    // by 15 zeros.
    pad[rest] = 0x80;
    for (int j = 0; j < 16; ++j) {
      e[j] ^= pad[j] ^ k[2][j];
    }
  }
  unsigned char mac[16];
  if (!aes_block(k1.get(), e, mac)) {
    return empty_oct();
  }
  return to_oct(mac, want);
}

// Returns 1 when both keys were written, 0 otherwise. After a 0 the outputs should not be used:
// the public one is already assigned if converting the private one fails.
INTEGER ef__DH__generate__private__public__keys(const INTEGER& pl__keyLength,
                                                OCTETSTRING& pl__pubkey,
                                                OCTETSTRING& pl__privkey)
{
  const long long octets = int_arg(pl__keyLength);
  const char* prime = modp_prime(octets);
  if (prime == nullptr) {
    return 0;
  }
  DhPtr dh = dh_group(prime);
  if (!dh || DH_generate_key(dh.get()) != 1) {
    return 0;
  }
  const BIGNUM* pub = nullptr;
  const BIGNUM* priv = nullptr;
  // The two pointers are borrowed from dh, so they must be neither freed nor used after it is
  // gone.
  DH_get0_key(dh.get(), &pub, &priv);
  Bytes out;
  if (!bn_to_fixed(pub, static_cast<int>(octets), out)) {
    return 0;
  }
  pl__pubkey = to_oct(out, out.size());
  // The private value is padded to the group size as well, which lets it pass the length check in
  // ef__DH__shared__secret.
  if (!bn_to_fixed(priv, static_cast<int>(octets), out)) {
    return 0;
  }
  pl__privkey = to_oct(out, out.size());
  return 1;
}

// The length of the peer's public value selects the group, so its leading zeros must be kept. The
// secret comes back at that same length, and empty on failure.
OCTETSTRING ef__DH__shared__secret(const OCTETSTRING& pl__pubkey, const OCTETSTRING& pl__privkey)
{
  const int octets = pl__pubkey.lengthof();
  const char* prime = modp_prime(octets);
  if (prime == nullptr) {
    return empty_oct();
  }
  if (pl__privkey.lengthof() < octets) {
    TTCN_warning("ef_DH_shared_secret: the private value has %d octets, fewer than the %d of "
                 "the public value", pl__privkey.lengthof(), octets);
    return empty_oct();
  }
  DhPtr dh = dh_group(prime);
  if (!dh) {
    return empty_oct();
  }
  BnPtr peer(BN_bin2bn(data_of(pl__pubkey), octets, nullptr));
  BIGNUM* priv = BN_bin2bn(data_of(pl__privkey), pl__privkey.lengthof(), nullptr);
  // No own public value is needed to compute the secret. On success dh takes over priv; on failure
  // it is still ours and is freed here, while peer is released by its own pointer in both cases.
  if (!peer || priv == nullptr || DH_set0_key(dh.get(), nullptr, priv) != 1) {
    BN_free(priv);
    return empty_oct();
  }
  Bytes secret(DH_size(dh.get()));
  // DH_compute_key drops leading zero octets and refuses peer values outside
  // 2..p-2 (an all-zero value among them).
  const int len = DH_compute_key(secret.data(), peer.get(), dh.get());
  if (len <= 0 || len > octets) {
    return empty_oct();
  }
  Bytes fixed(octets, 0);
  // Aligns the secret to the right and so restores dropped zeros: 95 octets in the 96-octet group
  // start at offset 1. Without this, a side that keeps the zeros would hold a different value.
  memcpy(fixed.data() + (octets - len), secret.data(), len);
  return to_oct(fixed, fixed.size());
}

OCTETSTRING f__AES__ECB__128__Encrypt__OpenSSL(const OCTETSTRING& p__key,
                                               const OCTETSTRING& p__data)
{
  return aes_ecb_128(p__key, p__data, true);
}

OCTETSTRING f__AES__ECB__128__Decrypt__OpenSSL(const OCTETSTRING& p__key,
                                               const OCTETSTRING& p__data)
{
  return aes_ecb_128(p__key, p__data, false);
}

// Encrypts and decrypts with the same steps, since the data is XORed with a key stream. That
// stream comes from encrypting the counter, so the encryption schedule is right for both
// directions.
OCTETSTRING f__AES__CTR__128__Encrypt__Decrypt__OpenSSL(const OCTETSTRING& p__key,
                                                        const OCTETSTRING& p__iv,
                                                        const OCTETSTRING& p__data)
{
  if (p__key.lengthof() != 16) {
    TTCN_error("f_AES_CTR_128_Encrypt_Decrypt_OpenSSL: The length of the key should be 16 "
               "instead of %d", p__key.lengthof());
  }
  if (p__iv.lengthof() != 16) {
    TTCN_error("f_AES_CTR_128_Encrypt_Decrypt_OpenSSL: The length of the IV should be 16 "
               "instead of %d", p__iv.lengthof());
  }
  AES_KEY schedule;
  AES_set_encrypt_key(data_of(p__key), 128, &schedule);
  unsigned char counter[AES_BLOCK_SIZE];
  // The call advances the counter, so it works on a copy of the IV. The final counter is not
  // returned: a caller splitting data over several calls must supply the advanced value itself.
  memcpy(counter, data_of(p__iv), AES_BLOCK_SIZE);
  unsigned char stream[AES_BLOCK_SIZE] = {0};
  // Zero means no key stream octets are left over from before, so the first data octet uses the
  // first octet of a new stream block.
  unsigned int num = 0;
  const int n = p__data.lengthof();
  // No rounding is needed, because a partial block uses just part of the stream: 20 octets take 16
  // from the first block and 4 from the second.
  Bytes out(n);
  if (n > 0) {
    CRYPTO_ctr128_encrypt(data_of(p__data), out.data(), n, &schedule, counter, stream, &num,
                          reinterpret_cast<block128_f>(AES_encrypt));
  }
  return to_oct(out, n);
}

} // namespace VornOpenSecurity__Functions
