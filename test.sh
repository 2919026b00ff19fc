#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
# A test that fails is run once more before it counts: the user-mode Linux
# tests depend on timing that a fully loaded machine can upset.
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
