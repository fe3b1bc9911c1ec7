#!/usr/bin/env bash
# Requests per second and latency of a module's Default page and of a static
# file of the same size, from one qnhttpd on 127.0.0.1, with wrk at 1, 8 and
# 64 connections. Uses an existing build ($BUILD_DIR, default build).
#
#   bench/http_load.sh            5 s per run
#   DURATION=10s bench/http_load.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
DURATION=${DURATION:-5s}
MODULES=${BENCH_MODULES:-$BUILD/modules}
MODULE_URL=/bin/qnpull
STATIC_URL=/_default/_system/htmlform/bench-page.htm
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup.sh" >&2; exit 1; }
[ -x "$BUILD/host/qnhttpd" ] || { echo "no $BUILD/host/qnhttpd: build first" >&2; exit 1; }

WORK=$(mktemp -d)
SERVER=
cleanup() {
  if [ -n "$SERVER" ]; then kill -TERM "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
cp -R install "$WORK/install"

# Port 0: the server picks a free port and prints it.
"$BUILD/host/qnhttpd" --install "$WORK/install" --listen 127.0.0.1:0 --modules "$MODULES" \
  >"$WORK/out" 2>/dev/null &
SERVER=$!
for _ in $(seq 100); do grep -q "listening on" "$WORK/out" && break; sleep 0.1; done
BASE=$(grep -o 'http://127.0.0.1:[0-9]*' "$WORK/out") || { echo "qnhttpd did not start" >&2; exit 1; }

# The static file holds the very bytes of the Default page.
curl -sf "$BASE$MODULE_URL" -o "$WORK/install${STATIC_URL}"
SIZE=$(wc -c <"$WORK/install${STATIC_URL}")
cmp -s "$WORK/install${STATIC_URL}" <(curl -sf "$BASE$STATIC_URL") ||
  { echo "static copy not served" >&2; exit 1; }

# One wrk run: "requests/s p50 p99".
measure() {
  local url=$1 conns=$2 threads out
  threads=$((conns < 4 ? conns : 4))
  out=$(wrk -t"$threads" -c"$conns" -d"$DURATION" --latency "$url")
  if echo "$out" | grep -q "Non-2xx"; then echo "non-2xx answers from $url" >&2; exit 1; fi
  echo "$(echo "$out" | awk '/Requests\/sec/ {print $2}')" \
    "$(echo "$out" | awk '$1 == "50%" {print $2}')" \
    "$(echo "$out" | awk '$1 == "99%" {print $2}')"
}

echo "qnhttpd on $BASE, $DURATION per run, body $SIZE bytes"
echo "Default page: $MODULE_URL   static file: $STATIC_URL"
printf '%-6s | %12s %9s %9s | %12s %9s %9s\n' conns "module rps" p50 p99 "static rps" p50 p99
for c in 1 8 64; do
  read -r mr m50 m99 <<<"$(measure "$BASE$MODULE_URL" "$c")"
  read -r sr s50 s99 <<<"$(measure "$BASE$STATIC_URL" "$c")"
  printf '%-6s | %12s %9s %9s | %12s %9s %9s\n' "$c" "$mr" "$m50" "$m99" "$sr" "$s50" "$s99"
done
