#!/usr/bin/env bash
# Runs the test suite against the MSC of a configuration file, or against the project's
# scripted MSC, and writes the report and the logs into build/suite-logs/<time>/.  Its command
# line has one source, tools/suiterun/cli.py, which defines and checks its forms and options
# before anything is installed, built or connected: ./run.sh --help prints them (the "Commands"
# section of doc/commands.md repeats them, and the CTest run_sh_cli_readme keeps the two
# alike).  What a run leaves and how to read it: doc/commands.md and README.md; the shards and
# their merge: doc/shards.md.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)
# The run's Python tools (every python3 and every script of #!/usr/bin/env python3) start
# Debian's python3 (tools/packages.txt) itself, not what PATH finds first: a version manager's
# shim looks the interpreter up anew each call, at some tenths of a second a call.
[ ! -x /usr/bin/python3 ] || export PATH=$root/tools/debian-python:$PATH
# Their modules are compiled once, into the build, not at each start (nothing in the sources).
export PYTHONPYCACHEPREFIX=${PYTHONPYCACHEPREFIX:-$(realpath -m "${SUITE_BUILD_DIR:-$root/build}")/pycache}
# PYTHONDONTWRITEBYTECODE (set by some environments) would keep the standard library's modules
# out of that cache too: with a cache prefix set, Python no longer reads Debian's compiled copies
# beside them, and would compile json, re, enum... from source at every start.
unset PYTHONDONTWRITEBYTECODE
tool() { python3 "$root/tools/suite-tool" "$@"; }
# A file named on the command line, from where run.sh was called.
given() { case $1 in /*) echo "$1" ;; *) echo "$caller/$1" ;; esac; }

# The command line, parsed and checked by tools/suiterun/cli.py before anything is installed,
# built or connected (./run.sh --help prints its forms and options): it sets form, scripted,
# merge, expect_file, write_accept, shard, shard_args, the SUITE_ACCEPT, SUITE_CAPTURE and
# SUITE_CAPTURE_INTERFACES that the parts of the run read, and the arguments left, the
# configurations first; it refuses, with status 2, what it does not take.
# A part of a run that run.sh itself starts (SUITE_CHECKED_PART=1, beside SUITE_LOGS_DIR and
# SUITE_PART) gets a command line the run's own parse wrote and checked: a configuration and
# test cases, its entries to accept already in SUITE_ACCEPT.
if [ "${SUITE_CHECKED_PART:-}" = 1 ] && [ -n "${SUITE_LOGS_DIR:-}" ]; then
  form=run scripted=0 merge=0 expect_file='' write_accept='' shard='' shard_args=()
else
  parsed=$(cd "$caller" && tool parse-args "$@") || exit $?
  eval "$parsed"
fi
unset SUITE_CHECKED_PART
[ "$form" != help ] || { tool usage; exit 0; }
# A shard's lines name it: [shard 2/3].
tag=${SUITE_SHARD:+[shard $SUITE_SHARD] }
stopped=0

# The end of every run, of one configuration, of several, of a shard or of a merge: the
# report, the counts, the expectations.
finish_run() { tool finish "$logs" "$expect_file" "$stopped" "$write_accept"; }
# A run's own logs folder.
new_logs() { logs=$build/suite-logs/$(date +%Y%m%d-%H%M%S)-$$; mkdir -p "$logs/executor"; }
say_junit() { find "$logs/executor" -name 'junit-*.log' | sort | sed "s|^|run.sh: ${tag}JUnit XML: |"; }
# SUITE_REPORT_WAITS=1 for a part of a run: its end does not wait for its capture to take its
# last messages (LINGER of tools/suiterun/capture.py), the report does, so that the run's end
# goes on beside them.  Only for the last part (the next part's traffic must not be in it) and
# only against an MSC that goes on running (a scripted MSC ends with its part: its last words
# are no test case's).
report_waits() {  # <part> <parts>
  [ "$1" != "$2" ] || echo 1
}

# SUITE_BUILD_DIR names a build that already holds the executable: nothing is installed or built.
prepare_build() {  # <target>...
  if [ -n "${SUITE_BUILD_DIR:-}" ]; then
    build=$(realpath "$SUITE_BUILD_DIR")
  else
    build=$root/build
    tools/install-deps
    tools/suite-build "$@"
  fi
}

# --- the logs folders of a run's shards, copied back from their jobs, as one run ----------
if [ $merge -eq 1 ]; then
  dirs=()
  for d in "$@"; do dirs+=("$(given "$d")"); done
  # Nothing is built; tshark reads the captures for the charts.
  [ -n "${SUITE_BUILD_DIR:-}" ] || tools/install-deps
  build=$(realpath -m "${SUITE_BUILD_DIR:-$root/build}")
  new_logs
  tool merge-shards "$logs" "${dirs[@]}" || { rm -rf "$logs"; exit 2; }
  [ -n "$expect_file" ] || [ ! -f "$logs/executor/expected.txt" ] || expect_file=$logs/executor/expected.txt
  echo "run.sh: logs in $logs"
  say_junit
  finish_run
  exit $?
fi

# --- against the scripted MSC: one start of it per group of CI's runs --------------------
if [ $scripted -eq 1 ]; then
  if [ -z "${SUITE_BUILD_DIR:-}" ]; then
    tools/install-deps
    tools/suite-build --configure-only
  fi
  build=$(realpath "${SUITE_BUILD_DIR:-$root/build}")
  new_logs
  tool scripted-plan "$build" "$logs/executor" ${shard_args[@]+"${shard_args[@]}"} "$@" || exit 2
  [ -z "$shard" ] || { export SUITE_SHARD=$shard; tag="[shard $shard] "; }
  mapfile -t targets < <(cut -d'|' -f2 "$logs/executor/plan.txt" | sort -u | sed 's/$/_exe/')
  if [ -z "${SUITE_BUILD_DIR:-}" ] && [ ${#targets[@]} -gt 0 ]; then
    tools/suite-build "${targets[@]}"
  fi
  [ -n "$expect_file" ] || expect_file=$logs/executor/expected.txt
  total=$(awk -F'|' '{n += split($6, a, " ")} END {print n + 0}' "$logs/executor/plan.txt")
  trap 'stopped=1' INT TERM
  while IFS='|' read -r -u 3 label module uml cfg msc_args tcs; do
    [ $stopped -eq 0 ] || break
    read -ra msc_argv <<< "$msc_args"
    read -ra tc_argv <<< "$tcs"
    prefix=()
    if [ "$uml" = 1 ]; then
      if ! reason=$(tool sctp-where); then
        tool skip "$logs" "$reason" "${tc_argv[@]}"
        continue
      fi
      [ "$reason" = host ] || prefix=(tools/uml-run)
    fi
    SUITE_BUILD_DIR=$build SUITE_LOGS_DIR=$logs SUITE_PART=$label SUITE_MODULE=$module \
      SUITE_PROGRESS_TOTAL=$total SUITE_EXPECT= SUITE_CHECKED_PART=1 SUITE_REPORT_WAITS= \
      ${prefix[@]+"${prefix[@]}"} tests/msc/with-scripted-msc ${msc_argv[@]+"${msc_argv[@]}"} -- \
      "$root/run.sh" "$cfg" "${tc_argv[@]}" || true
  done 3< "$logs/executor/plan.txt"
  finish_run
  exit $?
fi

# --- against the MSC of a configuration ---------------------------------------------------
cfgs=()
while [ $# -gt 0 ] && [[ "$1" == *.cfg ]]; do
  cfgs+=("$1")
  shift
done
if [ ${#cfgs[@]} -eq 0 ] && [ $# -gt 0 ] && [ -f "msc/${1%%.*}.cfg" ]; then
  # Each test module's RANs differ (the Iu module needs a third, Iu-CS one).
  cfgs=("msc/${1%%.*}.cfg")
fi
[ ${#cfgs[@]} -gt 0 ] || cfgs=(msc/MSC_Tests.cfg)
for k in "${!cfgs[@]}"; do
  [ -f "${cfgs[$k]}" ] || { echo "run.sh: no configuration file ${cfgs[$k]}" >&2; exit 2; }
  cfgs[$k]=$(realpath "${cfgs[$k]}")
done

# --- the test cases the configurations' control parts run, as a run would take them -------
if [ "$form" = list ]; then
  tool list "$(realpath -m "${SUITE_BUILD_DIR:-$root/build}")" "${cfgs[@]}"
  exit $?
fi

# --- a shard, or several configurations: one part of the run per configuration -----------
if [ -n "$shard" ] || [ ${#cfgs[@]} -gt 1 ]; then
  [ -z "${SUITE_LOGS_DIR:-}" ] || { echo "run.sh: a part of a run has one configuration" >&2; exit 2; }
  build=$(realpath -m "${SUITE_BUILD_DIR:-$root/build}")
  new_logs
  # One step, as a part's part-check: the entries to accept that each configuration names
  # (refused: status 2, no logs left), the plan, then the MSC's VTY of each configuration
  # with test cases to run (status 1), all before anything is built.
  status=0
  tool part-plan "$build" "$logs" ${shard_args[@]+"${shard_args[@]}"} "${cfgs[@]}" -- "$@" || status=$?
  [ $status -ne 2 ] || { rm -rf "$logs"; exit 2; }
  [ $status -eq 0 ] || exit $status
  [ -z "$shard" ] || { export SUITE_SHARD=$shard; tag="[shard $shard] "; }
  mapfile -t targets < <(cut -d'|' -f2 "$logs/executor/plan.txt" | sort -u | sed 's/$/_exe/')
  [ ${#targets[@]} -eq 0 ] || prepare_build "${targets[@]}"
  total=$(awk -F'|' '{n += split($4, a, " ")} END {print n + 0}' "$logs/executor/plan.txt")
  parts=$(wc -l < "$logs/executor/plan.txt")
  part=0
  trap 'stopped=1' INT TERM
  while IFS='|' read -r -u 3 label module cfg tcs; do
    [ $stopped -eq 0 ] || break
    part=$((part + 1))
    read -ra tc_argv <<< "$tcs"
    SUITE_BUILD_DIR=$build SUITE_LOGS_DIR=$logs SUITE_PART=$label SUITE_MODULE=$module \
      SUITE_PROGRESS_TOTAL=$total SUITE_EXPECT= SUITE_CHECKED_PART=1 \
      SUITE_REPORT_WAITS=$(report_waits "$part" "$parts") "$root/run.sh" "$cfg" "${tc_argv[@]}" || true
  done 3< "$logs/executor/plan.txt"
  echo "run.sh: ${tag}logs in $logs"
  say_junit
  finish_run
  exit $?
fi
cfg=${cfgs[0]}

if [ -n "${SUITE_MODULE:-}" ]; then
  module=$SUITE_MODULE
elif [ $# -gt 0 ]; then
  module=${1%%.*}
else
  module=$(sed -n '/^\[EXECUTE\]/,/^\[/{s/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\)\..*/\1/p}' "$cfg" | head -1)
fi
[ -n "$module" ] || { echo "run.sh: $cfg has no [EXECUTE] entry and no test case was named" >&2; exit 2; }

# The entries to accept that the configuration names, then the MSC's VTY (tools/suite-preflight),
# before the build; a part of a run that has nothing to build checks them in its set-up step.
check=--check
if [ -z "${SUITE_BUILD_DIR:-}" ] || [ -z "${SUITE_LOGS_DIR:-}" ]; then
  tool part-check "$cfg" || exit $?
  check=
fi

prepare_build "${module}_exe"
exe=$build/bin/$module
[ -x "$exe" ] || { echo "run.sh: no executable for module $module" >&2; exit 2; }

# SUITE_LOGS_DIR and SUITE_PART: one part of a run whose report run.sh writes at its end.
if [ -n "${SUITE_LOGS_DIR:-}" ]; then
  logs=$SUITE_LOGS_DIR
  exec_dir=$logs/executor/${SUITE_PART:-part}
else
  logs=$build/suite-logs/$(date +%Y%m%d-%H%M%S)-$$
  exec_dir=$logs/executor
fi
mkdir -p "$exec_dir"
cd "$exec_dir"
export TTCN3_DIR=/usr
export LD_LIBRARY_PATH=/usr/lib/titan${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
status=0
stopped=0
trap 'stopped=1' INT TERM
# One step, so that the interpreter starts once for the part: run.cfg, the user's configuration
# (or a copy that names a setting of its old module, MSC_Tests.mp_x, as MSC_Settings.mp_x, a line
# naming each), with the JUnit XML writer beside the usual log files, time stamps with the date
# (for the merge, the charts and the cut of the part's capture into its test cases), and the
# deviations to accept: included after the user's file, which the executor reads first, they join
# the list that file sets; planned.txt, the test cases the run will play; the part's capture,
# started beside them.  Then the executor, its output into console.log and a line per test case
# on the terminal; where the main component dies, the test cases it had not run yet start
# again.  Then the capture's end and the test cases' logs merged (part-end).
# (A run of one configuration writes its report itself: the report waits for the capture.)
[ -n "${SUITE_LOGS_DIR:-}" ] || export SUITE_REPORT_WAITS=1
tool part-run $check "$cfg" "$logs" "$exec_dir" "$module" "$exe" "$@" || status=$?
# Refused before the executor started (a part's own checks): nothing ran, nothing to report.
[ -f "$exec_dir/run.cfg" ] || exit $status
[ -z "${SUITE_PART:-}" ] || exit 0
echo "run.sh: logs in $logs"
say_junit
finish_run || status=$?
exit $status
