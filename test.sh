#!/usr/bin/env bash
# Installs what is missing, builds what the tests run and runs every test.
#   ./test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
# The tests' Python (their runners, peers and checks) is Debian's python3 (tools/packages.txt)
# itself, not what PATH finds first: a version manager's shim looks the interpreter up anew each
# call, at some tenths of a second a call.
[ ! -x /usr/bin/python3 ] || export PATH=$PWD/tools/debian-python:$PATH
# Their modules are compiled once, into the build, not at each start (nothing in the sources).
export PYTHONPYCACHEPREFIX=${PYTHONPYCACHEPREFIX:-$PWD/build/pycache}
# PYTHONDONTWRITEBYTECODE (set by some environments) would keep the standard library's modules
# out of that cache too: with a cache prefix set, Python no longer reads Debian's compiled copies
# beside them, and would compile json, re, enum... from source at every start.
unset PYTHONDONTWRITEBYTECODE
tools/suite-build
# A CTest name a test had before it was renamed runs the test under its name now
# (tests/ctest-renamed.txt): MSC_Deviation_Checks_Test is MSC_Procedure_Checks_Test.
args=()
if [ $# -gt 0 ]; then
  mapfile -d '' args < <(tools/ctest-renamed "$@")
fi
# Two tests a processor: most tests sit out a timer of the MSC's or a hold of their own, so that
# one test a processor leaves the processors two thirds idle while the slots are all taken.
# No test is run again, with one exception: a user-mode Linux test (label
# sctp) boots a guest whose clock a fully loaded machine can upset; one that
# failed runs once more, named in the output, and counts only if it passes.
if ctest --test-dir build --output-on-failure -j "$(( $(nproc) * 2 ))" "${args[@]}"; then
  exit 0
fi
failed=$(sed 's/^[0-9]*://' build/Testing/Temporary/LastTestsFailed.log)
guests=$(ctest --test-dir build -N -L sctp | sed -n 's/^ *Test *#[0-9]*: //p')
rc=0
for t in $failed; do
  if ! grep -qxF "$t" <<<"$guests"; then
    rc=1
  fi
done
[ $rc -eq 0 ] || exit 1
for t in $failed; do
  echo "RETRY $t: a user-mode Linux test that failed once runs again"
  ctest --test-dir build --output-on-failure -R "^$t\$" || rc=1
done
exit $rc
