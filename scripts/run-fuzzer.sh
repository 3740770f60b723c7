#!/usr/bin/env bash
# Builds a libFuzzer harness with clang, apart from the main (gcc) build, and
# runs it for a bounded time on a corpus started from its seeds.
#
#   run-fuzzer.sh NAME WORK_DIR SEEDS_DIR SECONDS MAX_LEN [-dict=FILE] -- CLANG_ARGS...
#
# CLANG_ARGS are the harness's sources, include directories and libraries;
# the fuzzer and sanitizer flags are added here. The binary is built again
# only when one of those sources, or a header under one of those include
# directories, is newer than it. Exits 77 (skipped, and says so) when
# clang++ or its libFuzzer is not available.
set -euo pipefail
[ $# -ge 6 ] || { echo "usage: $0 NAME WORK_DIR SEEDS_DIR SECONDS MAX_LEN [-dict=FILE] -- CLANG_ARGS..." >&2; exit 2; }
name=$1 work=$2 seeds=$3 seconds=$4 max_len=$5
shift 5
dict=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  dict+=("$1")
  shift
done
[ $# -gt 1 ] || { echo "$0: no clang arguments after --" >&2; exit 2; }
shift
args=("$@")

clang=$(command -v clang++ || true)
if [[ -z "$clang" ]]; then
  echo "clang++ not found: the $name fuzzer is SKIPPED"
  exit 77
fi

mkdir -p "$work/corpus"
cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
binary="$work/${name}_fuzzer"

sources=() includes=()
for arg in "${args[@]}"; do
  if [[ "$arg" == -I* ]]; then
    includes+=("${arg#-I}")
  elif [[ -f "$arg" ]]; then
    sources+=("$arg")
  fi
done
newer() {
  find "${sources[@]}" -newer "$binary" 2>/dev/null
  find "${includes[@]}" -name '*.h' -newer "$binary" 2>/dev/null
}
if [[ ! -x "$binary" ]] || [[ -n "$(newer)" ]]; then
  probe="$work/probe.cpp"
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe"
  if ! "$clang" -fsanitize=fuzzer "$probe" -o "$work/probe" 2>/dev/null; then
    echo "clang++ has no libFuzzer: the $name fuzzer is SKIPPED"
    exit 77
  fi
  if ! "$clang" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
      "${args[@]}" -o "$binary"; then
    echo "the $name fuzzer's build failed"
    exit 1
  fi
fi

cd "$work"
exec "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" corpus
