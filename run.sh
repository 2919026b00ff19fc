#!/usr/bin/env bash
# Runs the test suite against the MSC of a configuration file.
#   ./run.sh [config.cfg] [Module.TC_name...]
# Without a configuration it uses the configuration of the named test cases' module beside it
# (msc/MSC_Tests_Iu.cfg for MSC_Tests_Iu.TC_...), msc/MSC_Tests.cfg when none is named; without
# test cases it runs the control part that the configuration's [EXECUTE] names.  The test
# module (MSC_Tests, MSC_Tests_Iu, MSC_Tests_ASCI) is the one that the named test cases or,
# without them, [EXECUTE] belong to.  Installs what is missing, builds only
# that module's executable, checks that the MSC's VTY answers, runs, and prints the verdict
# counts; logs and the JUnit XML file go to build/suite-logs/<time>/.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
cfg=msc/MSC_Tests.cfg
if [ $# -gt 0 ] && [[ "$1" == *.cfg ]]; then
  cfg=$1
  shift
elif [ $# -gt 0 ] && [ -f "msc/${1%%.*}.cfg" ]; then
  # Each test module's RANs differ (the Iu module needs a third, Iu-CS one).
  cfg=msc/${1%%.*}.cfg
fi
[ -f "$cfg" ] || { echo "run.sh: no configuration file $cfg" >&2; exit 2; }
cfg=$(realpath "$cfg")

if [ $# -gt 0 ]; then
  module=${1%%.*}
else
  module=$(sed -n '/^\[EXECUTE\]/,/^\[/{s/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\)\..*/\1/p}' "$cfg" | head -1)
fi
[ -n "$module" ] || { echo "run.sh: $cfg has no [EXECUTE] entry and no test case was named" >&2; exit 2; }

tools/suite-preflight "$cfg" || exit 1

# SUITE_BUILD_DIR names a build that already holds the executable: nothing is installed or built.
if [ -n "${SUITE_BUILD_DIR:-}" ]; then
  build=$(realpath "$SUITE_BUILD_DIR")
else
  build=$root/build
  tools/install-deps
  cmake -S . -B build -G Ninja > /dev/null
  cmake --build build --target "${module}_exe" -j "$(nproc)"
fi
exe=$build/bin/$module
[ -x "$exe" ] || { echo "run.sh: no executable for module $module" >&2; exit 2; }

logs=$build/suite-logs/$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$logs"
cd "$logs"
# The user's configuration, with the JUnit XML writer beside the usual log files.
cat > run.cfg <<CFG
[INCLUDE]
"$cfg"
[LOGGING]
LoggerPlugins := { LegacyLogger := "LegacyLogger", JUnitLogger := "libjunitlogger2" }
*.JUnitLogger.filename_stem := "junit-$module"
*.JUnitLogger.testsuite_name := "$module"
CFG
export TTCN3_DIR=/usr
export LD_LIBRARY_PATH=/usr/lib/titan${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
status=0
ttcn3_start "$exe" run.cfg "$@" 2>&1 | tee console.log || status=$?
echo "run.sh: logs in $logs"
ls "$logs"/junit-*.log 2>/dev/null | sed 's/^/run.sh: JUnit XML: /'
# The executor's closing summary, and the counts as one line.
if grep -q "Verdict statistics" console.log; then
  pass=$(grep -c "finished. Verdict: pass" console.log || true)
  fail=$(grep -c "finished. Verdict: fail" console.log || true)
  other=$(grep -cE "finished. Verdict: (inconc|error|none)" console.log || true)
  echo "run.sh: $pass passed, $fail failed, $other other"
  [ "$fail" -eq 0 ] && [ "$other" -eq 0 ] || status=1
fi
exit $status
