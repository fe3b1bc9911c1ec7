#!/bin/bash
# Fuzzes every parser of outside bytes with libFuzzer (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer). Not part of the test run.
#   scripts/fuzz.sh [SECONDS] [-j JOBS] [TARGET...]
# SECONDS per target (default 60); JOBS targets at once (default nproc);
# TARGET names (e.g. mime_entity) pick some of bench/fuzz/<name>_fuzz.cpp.
# Everything stays in build-fuzz/: per target, fuzz/<name>/corpus (kept from
# run to run), seeds, crashes and fuzz.log. Exits 1 when a target found an
# input that crashes, hangs, leaks or trips a sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
jobs=$(nproc)
picked=()
while (($#)); do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    [0-9]*) seconds=$1; shift ;;
    *) picked+=("$1"); shift ;;
  esac
done
build=$root/build-fuzz
work=$build/fuzz

if ! command -v clang++ >/dev/null ||
   ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  apt-get install -y clang libclang-rt-14-dev >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y clang libclang-rt-14-dev >/dev/null; }
fi

cmake -S "$root" -B "$build" -DQUORVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --parallel "${QN_BUILD_JOBS:-3}" 2>&1 | grep -E 'error|warning:' || true
[[ -x $build/bench/fuzz/mime_entity_fuzz ]] || { echo "fuzz build failed" >&2; exit 2; }

if ((${#picked[@]} == 0)); then
  for source in "$root"/bench/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    picked+=("${name%_fuzz}")
  done
fi

# --- Seeds ------------------------------------------------------------------
# seed NAME FILE TEXT: one inline seed (printf %b escapes in TEXT).
seed() { printf '%b' "$3" >"$work/$1/seeds/$2"; }
# seed_files NAME FILE...: copies of fixtures.
seed_files() {
  local name=$1 n=0
  shift
  for f in "$@"; do cp "$f" "$work/$name/seeds/file$((n++))"; done
}
messages=("$root"/tests/data/*/*.eml "$root"/tests/data/mime/*.txt)

seed_target() {
  local name=$1
  rm -rf "$work/$name/seeds"
  mkdir -p "$work/$name/seeds" "$work/$name/corpus" "$work/$name/crashes"
  case $name in
    mime_entity)
      seed_files "$name" "${messages[@]}" ;;
    header_field)
      local n=0
      for m in "${messages[@]}"; do
        sed -n '1,/^\r\?$/p' "$m" >"$work/$name/seeds/head$((n++))"
      done
      seed "$name" ct 'Content-Type: multipart/mixed;\n\tboundary="=_b"; charset=iso-2022-jp'
      seed "$name" cd "Content-Disposition: attachment;\n filename*0*=iso-2022-jp''%1B%24B;\n filename*1=a.txt"
      seed "$name" date 'Date: Sat, 1 Jun 2024 10:00:00 +0900 (JST)'
      seed "$name" dates 'Date: Tue Jun 15 10:20:30 2004 -0130\n 15-Jun-2004\n 15 Jun 04 10:20 GMT+9 EST5EDT "+0900" z'
      seed "$name" from 'From: "Yamada, Taro" <taro@example.jp> (comment)' ;;
    header_decoder)
      seed "$name" b '=?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <taro@example.jp>'
      seed "$name" q '=?utf-8?q?caf=C3=A9_=F0=9F=98=80?= =?iso-8859-1?Q?a=E9?='
      seed "$name" mixed '\x1b$B$"\x1b(B =?euc-jp?B?pKKkpA==?= =?x-unknown?B?YQ==?= =?utf-8?B?'
      seed "$name" sjis '=?shift_jis?B?gqCCog==?= tail' ;;
    charset_converters)
      seed "$name" jis '\x00\x1b$B$3$s$K$A$O\x1b(B\n\x1b(I12\x1b(J\x0e12\x0fend'
      seed "$name" euc '\x01\xa4\xb3\xa4\xf3\x8e\xb1\x8f\xb0\xa1\n\xa4'
      seed "$name" sjis '\x02\x82\xa0\xb1\xb2\x81\x5c\x95\x5c'
      seed "$name" utf8 '\x03\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 \xc0\xaf\xed\xa0\x80'
      seed "$name" utf7 '\x13+ZeVnLIqe-\n+AGEAYgBj-'
      seed "$name" kr '\x33\x1b$)C\x0e\x21\x21\x0f'
      seed "$name" mutf7 '\x05INBOX/&ZeVnLIqe-/&-/&AGE'
      seed "$name" mutf7e '\x06\x82\xa0&\x93\xfa'
      seed "$name" mutf7d '\x07&ZeVnLIqe-x&-&,,,-' ;;
    transfer_decoders)
      seed "$name" base64 '\x00SGVsbG8g\nV29ybGQ=\n=\nQUJD'
      seed "$name" qp '\x01caf=C3=A9 =\nsoft=0D=0A=\n=ZZ ='
      seed "$name" uu '\x02begin 644 a.txt\n#86)C\n`\nend'
      seed "$name" inline '\x03begin 0644 file name.dat\nM86)C9&5F9VAI:FML;6YO<\n`\nend'
      seed "$name" xx '\x04begin 644 a\nh5aZ\n+\nend'
      seed "$name" binhex '\x05(This file must be converted with BinHex 4.0)\n:$f*TEQKPH#jdCA0d,R0TG!"6594%8dP8)3#3"!!!!!!!!"!!!!!$J!!!!!2R9\n:'
      seed "$name" binhex2 '\x06(This file must be converted with BinHex 4.0)\n:!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!:' ;;
    parameter_binding)
      seed "$name" named 'MailList&Mailbox=inbox&Number=3&Count=%2B7&Ratio=1.5&Value=-2e-3&Subject=%u65E5%u672C+x'
      seed "$name" positional 'MailList&inbox&32767&-2147483648&1e39&nan&%uD800%u0025'
      seed "$name" default 'Mailbox=%u0026%u003D&Subject=%41%zz%'
      seed "$name" empty '?&&&=&MailList' ;;
    upload_form)
      seed "$name" form 'multipart/form-data; boundary=xyz\n--xyz\r\nContent-Disposition: form-data; name="txSubject"\r\n\r\nhello\r\n--xyz\r\nContent-Disposition: form-data;\r\n name="flAttach"; filename="C:\\\\dir\\\\a.txt"\r\nContent-Type: text/plain\r\n\r\nfile bytes\r\n--xyz\r\nContent-Disposition: form-data; name="ckAttach"\r\n\r\ntext/plain:1\\\\2\r\n--xyz--\r\n'
      seed "$name" cut 'multipart/form-data; boundary="a b"\n--a b\r\nContent-Disposition: form-data; name="taMessageBody"\r\n\r\nno end'
      seed "$name" junk 'multipart/form-data; BOUNDARY=x\npreamble\r\n--x\r\n\r\n--x\r\nContent-Disposition: form-data; name=txTo\r\n\r\na@b\r\n--x--' ;;
    session_cookie)
      seed "$name" one 'Digest=0123456789abcdef0123456789abcdef'
      seed "$name" many 'a=b; DIGEST=x;Digest = y ;  digest=z; =; ;Digest' ;;
    profile)
      seed_files "$name" $(find "$root/install" -name '*.ini')
      seed "$name" edit '[Settings]\r\nKey = "quoted value" \r\n[Other]\nx=1\n[settings]\nkey=2\n=\n[\n]' ;;
    message_cache | message_list)
      rm -rf "$work/store_seeds"
      mkdir -p "$work/store_seeds/cache" "$work/store_seeds/list"
      "$build/bench/fuzz/store_fuzz_seeds" "$work/store_seeds/cache" "$work/store_seeds/list" \
        "$root"/tests/data/mime/*.eml
      if [[ $name == message_cache ]]; then
        seed_files "$name" "$work"/store_seeds/cache/*.mbc
      else
        seed_files "$name" "$work"/store_seeds/list/*.dat
      fi ;;
    book_load)
      "$build/bench/fuzz/book_fuzz_seeds" "$work/$name/seeds" ;;
    template_page)
      seed_files "$name" $(find "$root/install" -name '*.kpx')
      seed "$name" blocks '<!--%DEFINE_X%-->\n<!--%Mailbox_Name%-->\n<!--%DEFINEDONE_X%-->\n<!--%REPEAT_MAILBOX%-->\n<!--%Mailbox_SeqNo%--><!--%X%-->\n<!--%REPEATDONE_MAILBOX%-->\n<!--%CONDITION_NOTHING%-->\n<!--%RcvMsg_Subject%--><!--%PRODUCTNAME' ;;
    imap4_reply)
      seed "$name" login '* OK [CAPABILITY IMAP4rev1] ready\r\nA0001 OK done\r\n'
      seed "$name" list '* LIST (\\HasNoChildren \\Marked) "/" "INBOX/a \\"b\\""\r\n* LIST () NIL {5}\r\nab\r\nc\r\n* STATUS x (MESSAGES 4)\r\nA0001 OK\r\n'
      seed "$name" fetch '* 1 FETCH (UID 7 FLAGS (\\Seen) RFC822.SIZE 12 BODY[HEADER] {12}\r\nSubject: a\r\n)\r\n* 3 EXISTS\r\n+ go\r\nA0001 NO [x] y\r\n'
      seed "$name" cut '* 1 FETCH (BODY[] {99999}\r\nshort' ;;
    pop3_reply)
      seed "$name" list '+OK 2 messages\r\n1 120\r\n2 4000\r\n.\r\n'
      seed "$name" uidl '+OK\r\n1 whqtswO00WBw418f9t5JxYwZ\r\n2\t  id2\r\n0 x\r\n-5 y\r\n.\r\n'
      seed "$name" xfln '+OK 1 id1 "file name.txt"\r\n2 id2 file2\r\n3 "unterminated\r\n' ;;
    smtp_reply)
      seed "$name" ehlo '220 mail ESMTP\r\n250-mail\r\n250-SIZE 1000\r\n250 8BITMIME\r\n'
      seed "$name" odd '354\r\n25\r\n5xx bad\r\n250-\n250 ok' ;;
  esac
}

max_len_of() {
  case $1 in
    session_cookie | header_decoder | header_field | parameter_binding) echo 4096 ;;
    imap4_reply | pop3_reply | smtp_reply | book_load) echo 16384 ;;
    template_page) echo 24576 ;;
    *) echo 65536 ;;
  esac
}

# --- Runs -------------------------------------------------------------------
run_target() {
  local name=$1 dir=$work/$1
  "$build/bench/fuzz/${name}_fuzz" "$dir/corpus" "$dir/seeds" -max_total_time="$seconds" \
    -max_len="$(max_len_of "$name")" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=30 \
    -artifact_prefix="$dir/crashes/" -print_final_stats=1 >"$dir/fuzz.log" 2>&1
}

for name in "${picked[@]}"; do
  [[ -x $build/bench/fuzz/${name}_fuzz ]] || { echo "no target $name" >&2; exit 2; }
  rm -rf "$work/$name/crashes"
  seed_target "$name"
done

declare -A status
running=0
for name in "${picked[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  status[$name]=$!
  running=$((running + 1))
done
failed=0
printf '%-20s %12s %8s %8s  %s\n' target executions cov ft finding
for name in "${picked[@]}"; do
  rc=0
  wait "${status[$name]}" || rc=$?
  log=$work/$name/fuzz.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  finding=
  if compgen -G "$work/$name/crashes/*" >/dev/null || ((rc != 0)); then
    finding="rc $rc: $(grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" || true)"
    finding+=" -> $(ls "$work/$name/crashes" | head -3 | tr '\n' ' ')"
    failed=1
  fi
  printf '%-20s %12s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$finding"
done
if ((failed)); then
  echo "findings: see build-fuzz/fuzz/<target>/fuzz.log and crashes/" >&2
  exit 1
fi
