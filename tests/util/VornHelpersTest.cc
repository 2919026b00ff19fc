// Checks of the helper libraries that are clearer at the C++ level: the
// reaction to a random generator that fails.

#define OPENSSL_SUPPRESS_DEPRECATED

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include "VornOpenSecurity_Functions.hh"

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
