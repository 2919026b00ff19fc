#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
