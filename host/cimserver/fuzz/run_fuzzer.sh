#!/usr/bin/env bash
# Builds one of the request fuzzers with clang's libFuzzer and runs it for a
# bounded time. Usage: run_fuzzer.sh <source dir> <work dir> http|cimxml [seconds]
# Exits 77 (skipped) when clang++ or libFuzzer is not available.
set -euo pipefail
src=$1
work=$2
which=$3
seconds=${4:-30}
here="$src/host/cimserver/fuzz"
server="$src/host/cimserver"

clang=$(command -v clang++ || true)
if [[ -z "$clang" ]]; then
  echo "clang++ not found: the $which request fuzzer is SKIPPED"
  exit 77
fi
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
case "$which" in
  http)
    sources=("$here/HttpRequestFuzzer.cpp" "$server/HttpRequestReader.cpp")
    libs=()
    max_len=16384
    dict=()
    ;;
  cimxml)
    sources=("$here/CimXmlRequestFuzzer.cpp" "$server/RequestDocument.cpp" "$server/CimXmlReader.cpp"
             "$server/ValueText.cpp" "$server/ClassIndex.cpp"
             "$src"/host/cimple/*.cpp "$src/host/cimple/tests/Test_Schema.cpp")
    flags+=(-I"$server" -I"$src/host/cimple" -I"$src/host/cimple/tests" -I"$src/host/adapter" -I"$src/host/pegasus")
    libs=(-lpugixml -lpthread)
    max_len=65536
    dict=(-dict="$here/cimxml.dict")
    ;;
  *)
    echo "unknown fuzzer $which"
    exit 2
    ;;
esac

mkdir -p "$work/corpus"
cp -n "$here/seeds/$which"/* "$work/corpus/" 2>/dev/null || true
binary="$work/${which}_request_fuzzer"
# Built again only when a source is newer than the binary.
if [[ ! -x "$binary" ]] || [[ -n "$(find "${sources[@]}" "$server"/*.h "$src"/host/cimple/cimple/*.h -newer "$binary" 2>/dev/null)" ]]; then
  probe="$work/probe.cpp"
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe"
  if ! "$clang" -fsanitize=fuzzer "$probe" -o "$work/probe" 2>/dev/null; then
    echo "clang++ has no libFuzzer: the $which request fuzzer is SKIPPED"
    exit 77
  fi
  if ! "$clang" "${flags[@]}" -I"$server" "${sources[@]}" "${libs[@]}" -o "$binary"; then
    echo "fuzzer build failed"
    exit 1
  fi
fi

cd "$work"
exec "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" corpus
