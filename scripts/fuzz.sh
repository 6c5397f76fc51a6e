#!/usr/bin/env bash
# Fuzzes the game's event sequences for SECONDS seconds with libFuzzer (clang, the fuzz preset); fails on any crash.
set -euo pipefail
seconds="${1:?usage: scripts/fuzz.sh SECONDS}"
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_events

# The fuzzer adds what it finds to its corpus directory: it works on a copy, so the seeds stay as committed.
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/* "$corpus"/
artifacts=build-fuzz/fuzz-artifacts
mkdir -p "$artifacts"

echo "fuzz: playing event sequences for ${seconds} s; crashing inputs go to ${artifacts}/"
build-fuzz/tests/fuzz/fuzz_events -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus"
