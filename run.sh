#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs it against the MSC named
# in the configuration file.
#   ./run.sh [config.cfg] [TestModule.TC_name...]
# Without arguments it runs the control part of msc/MSC_Tests.cfg.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
cfg=${1:-msc/MSC_Tests.cfg}
[ $# -gt 0 ] && shift
exe=build/bin/MSC_Tests
if [ ! -x "$exe" ]; then
  echo "run.sh: no test module is built yet (build/bin/MSC_Tests does not exist); nothing to run." >&2
  exit 3
fi
cfg=$(realpath "$cfg")
mkdir -p build/suite-logs
cd build/suite-logs
export TTCN3_DIR=/usr
exec ttcn3_start "../bin/MSC_Tests" "$cfg" "$@"
