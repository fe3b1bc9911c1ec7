#!/bin/bash
# Fuzzes the address book loader with libFuzzer (clang), seeded with books of
# every version from the tests' book writer. Not part of the test run.
#   scripts/fuzz_books.sh [SECONDS] [WORK_FOLDER]
# The corpus, the crashes and the log stay in WORK_FOLDER (default
# build-fuzz/books). Needs clang (apt-get install clang).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
work=${2:-$root/build-fuzz/books}
mkdir -p "$work/corpus" "$work/seeds" "$work/crashes"
cxx=${CXX_FUZZ:-clang++}
sources=(send/address_book.cpp send/book_bytes.cpp send/book_object.cpp
         send/book_session_reader.cpp base/scrambler.cpp base/byte_buffer.cpp
         platform/cstring.cpp platform/sjis.cpp)
flags=(-std=c++17 -g -O1 -I"$root")
cd "$root"
"$cxx" "${flags[@]}" -o "$work/seeds_writer" bench/fuzz/book_fuzz_seeds.cpp \
  tests/send/book_writer.cpp "${sources[@]}"
"$work/seeds_writer" "$work/seeds"
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -o "$work/book_load_fuzz" bench/fuzz/book_load_fuzz.cpp "${sources[@]}"
"$work/book_load_fuzz" "$work/corpus" "$work/seeds" -max_total_time="$seconds" \
  -max_len=4096 -rss_limit_mb=2048 -artifact_prefix="$work/crashes/" -print_final_stats=1 \
  2>&1 | tee "$work/fuzz.log" | grep -E '^#[0-9]+[[:space:]]+(INITED|DONE|pulse)|stat::|ERROR|SUMMARY' || true
if compgen -G "$work/crashes/*" >/dev/null; then
  echo "inputs that failed: $work/crashes" >&2
  exit 1
fi
