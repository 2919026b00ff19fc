// Checks of the helper libraries that are clearer at the C++ level: what each
// module registers with the runtime at start-up, and the reaction to a random
// generator that fails.

#define OPENSSL_SUPPRESS_DEPRECATED

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include "VornConversion_Functions.hh"
#include "VornEncoding_Functions.hh"
#include "VornOpenSecurity_Functions.hh"

#include <vector>

namespace {

class Runtime : public ::testing::Environment {
public:
  void SetUp() override
  {
    TTCN_Logger::initialize_logger();
    TTCN_Logger::set_executable_name("VornHelpersTest");
    Module_List::pre_init_modules();
    Module_List::post_init_modules();
  }
};

const ::testing::Environment* const runtime = ::testing::AddGlobalTestEnvironment(new Runtime);

void expect_registered(const char* module, const std::vector<const char*>& names)
{
  TTCN_Module* m = Module_List::lookup_module(module);
  ASSERT_NE(m, nullptr) << module;
  for (const char* name : names) {
    EXPECT_NE(m->get_function_address_by_name(name), nullptr) << module << "." << name;
  }
}

TEST(Registration, EncodingModuleRegistersItsThirteenFunctions)
{
  expect_registered("VornEncoding_Functions",
                    {"f_encode_ISUP_Called_Party_Number", "f_encode_ISUP_Calling_Party_Number",
                     "f_encode_MobileL3_CalledPartyBCDNumber", "enc_MIME_Base64", "dec_MIME_Base64",
                     "enc_LDIF_Base64", "dec_LDIF_Base64", "f_encGSM7bit", "f_decGSM7bit",
                     "f_is_TBCD", "f_enc_TBCD", "f_dec_TBCD", "f_enc_TBCD_hex"});
  // the hand-written bodies are the ones registered under this module's name
  TTCN_Module* m = Module_List::lookup_module("VornEncoding_Functions");
  EXPECT_EQ(m->get_function_address_by_name("f_enc_TBCD"),
            reinterpret_cast<genericfunc_t>(&VornEncoding__Functions::f__enc__TBCD));
  EXPECT_EQ(m->get_function_address_by_name("dec_LDIF_Base64"),
            reinterpret_cast<genericfunc_t>(&VornEncoding__Functions::dec__LDIF__Base64));
}

TEST(Registration, AlphabetTablesAreFilledAtStartUp)
{
  using namespace VornEncoding__Functions;
  EXPECT_EQ(c__GSM__7__bit__Default__Alphabet__Encoder.size_of(), 256);
  EXPECT_EQ(c__GSM__7__bit__Greek__Encoder.size_of(), 23);
  EXPECT_EQ(c__GSM__7__bit__Default__Alphabet__Extensions__Decoder.size_of(), 128);
  EXPECT_EQ(c__GSM__7__bit__Default__Alphabet__Decoder.size_of(), 128);
}

TEST(Registration, ConversionModuleRegistersItsTwentyEightFunctions)
{
  expect_registered("VornConversion_Functions",
                    {"f_putInLowercase", "f_putInUppercase", "f_unichar2charstr",
                     "f_charstr2unichar", "f_replaceFirstOccurenceOfSubstring",
                     "f_replaceEveryOccurenceOfSubstring", "f_replaceFirstOccurenceOfPattern",
                     "f_replaceEveryOccurenceOfPattern", "f_addOctetstring", "f_subOctetstring",
                     "f_compOctetstring", "f_substr_token", "f_substr_token_oct",
                     "f_substr_all_tokens", "f_substr_all_tokens_oct", "f_strstr", "f_strstr_oct",
                     "f_OctetIpv4", "f_convertIPAddrToBinary", "f_convertBinaryToIPAddr",
                     "f_oct2char_safe", "f_IPv6CreateLiteral", "f_isNumber", "f_isWhiteSpace",
                     "f_stripWhitespaces", "f_isInteger", "f_str2int", "f_prePadString"});
}

TEST(Registration, SecurityModuleRegistersItsTwentyFiveFunctions)
{
  expect_registered("VornOpenSecurity_Functions",
                    {"f_calculateDigestResponse", "f_calculateDigestHA1", "f_calculateRAND_oct",
                     "f_calculateMD5", "f_calculateMD5_oct", "f_calculateSHA1",
                     "f_calculateSHA1_oct", "f_calculateHMACMD5", "f_calculate_HMAC_MD5",
                     "f_calculate_HMAC_SHA1", "f_calculate_HMAC_SHA256",
                     "f_AES_CBC_128_Encrypt_OpenSSL", "f_AES_CBC_128_Decrypt_OpenSSL",
                     "f_AES_CBC_Encrypt_OpenSSL", "f_AES_CBC_Decrypt_OpenSSL",
                     "ef_3DES_ECB_Encrypt", "ef_3DES_ECB_Decrypt", "ef_3DES_CBC_Encrypt",
                     "ef_3DES_CBC_Decrypt", "ef_Calculate_AES_XCBC_128",
                     "ef_DH_generate_private_public_keys", "ef_DH_shared_secret",
                     "f_AES_ECB_128_Encrypt_OpenSSL", "f_AES_ECB_128_Decrypt_OpenSSL",
                     "f_AES_CTR_128_Encrypt_Decrypt_OpenSSL"});
}

int failing_bytes(unsigned char*, int)
{
  return 0;
}

int no_status()
{
  return 0;
}

// A generator that fails must end the test case, not hand out a buffer of
// zeros as random octets.
TEST(Random, FailingGeneratorIsAnError)
{
  RAND_METHOD failing = {};
  failing.bytes = failing_bytes;
  failing.pseudorand = failing_bytes;
  failing.status = no_status;
  const RAND_METHOD* saved = RAND_get_rand_method();
  ASSERT_EQ(RAND_set_rand_method(&failing), 1);
  EXPECT_THROW(VornOpenSecurity__Functions::f__calculateRAND__oct(8), TC_Error);
  RAND_set_rand_method(saved);
  EXPECT_EQ(VornOpenSecurity__Functions::f__calculateRAND__oct(8).lengthof(), 8);
}

} // namespace
