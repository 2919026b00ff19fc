// The body of Executor_Death_Test's f_kill_own_process: the test module's only way to make the
// executor's main component die inside a test case the way a crash of the runtime does.
#include <csignal>
#include <unistd.h>

#include "Executor_Death_Test.hh"

namespace Executor__Death__Test {

void f__kill__own__process() {
  ::kill(::getpid(), SIGKILL);
}

}  // namespace Executor__Death__Test
