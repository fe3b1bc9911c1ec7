#!/usr/bin/env bash
# Requests per second and latency of a module's Default page and of a static
# file of the same bytes from one qnhttpd on 127.0.0.1, beside nginx serving
# that file, with wrk at 1, 8 and 64 connections. The three servers take
# turns, ROUNDS times (default 3); the table shows the median of each and the
# ratios to nginx. Uses an existing build ($BUILD_DIR, default build).
#
# nginx runs with worker_processes auto (one per core, as qnhttpd's threads may
# use every core) and an access log to a file, as qnhttpd's access lines go to
# a file here too.
#
#   bench/http_load.sh            5 s per run
#   DURATION=10s ROUNDS=5 bench/http_load.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
DURATION=${DURATION:-5s}
ROUNDS=${ROUNDS:-3}
MODULES=${BENCH_MODULES:-$BUILD/modules}
MODULE_URL=/bin/qnpull
STATIC_URL=/_default/_system/htmlform/bench-page.htm
NGINX=/usr/sbin/nginx
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup.sh" >&2; exit 1; }
[ -x "$NGINX" ] || { echo "nginx is missing: run scripts/setup.sh" >&2; exit 1; }
[ -x "$BUILD/host/qnhttpd" ] || { echo "no $BUILD/host/qnhttpd: build first" >&2; exit 1; }

WORK=$(mktemp -d)
SERVER=
WEB=
cleanup() {
  for pid in $SERVER $WEB; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
cp -R install "$WORK/install"

# Port 0: the server picks a free port and prints it.
"$BUILD/host/qnhttpd" --install "$WORK/install" --listen 127.0.0.1:0 --modules "$MODULES" \
  >"$WORK/out" 2>"$WORK/access.log" &
SERVER=$!
for _ in $(seq 100); do grep -q "listening on" "$WORK/out" && break; sleep 0.1; done
BASE=$(grep -o 'http://127.0.0.1:[0-9]*' "$WORK/out") || { echo "qnhttpd did not start" >&2; exit 1; }

# The static file holds the very bytes of the Default page.
curl -sf "$BASE$MODULE_URL" -o "$WORK/install${STATIC_URL}"
SIZE=$(wc -c <"$WORK/install${STATIC_URL}")
cmp -s "$WORK/install${STATIC_URL}" <(curl -sf "$BASE$STATIC_URL") ||
  { echo "static copy not served" >&2; exit 1; }

# nginx serves a copy of the file at the same path, from a tree of its own
# that its workers (another user when started as root) may read.
mkdir -p "$WORK/www$(dirname "$STATIC_URL")"
cp "$WORK/install${STATIC_URL}" "$WORK/www${STATIC_URL}"
chmod a+rx "$WORK"
chmod -R a+rX "$WORK/www"
NGINX_PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$WORK/nginx/logs" "$WORK/nginx/temp"
cat >"$WORK/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log $WORK/nginx/logs/access.log;
  client_body_temp_path $WORK/nginx/temp/body;
  proxy_temp_path $WORK/nginx/temp/proxy;
  fastcgi_temp_path $WORK/nginx/temp/fastcgi;
  uwsgi_temp_path $WORK/nginx/temp/uwsgi;
  scgi_temp_path $WORK/nginx/temp/scgi;
  default_type text/html;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    root $WORK/www;
  }
}
CONF
"$NGINX" -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e "$WORK/nginx/logs/error.log" \
  >"$WORK/nginx/out" 2>&1 &
WEB=$!
NGINX_BASE=http://127.0.0.1:$NGINX_PORT
for _ in $(seq 100); do curl -sf -o /dev/null "$NGINX_BASE$STATIC_URL" && break; sleep 0.1; done
cmp -s "$WORK/install${STATIC_URL}" <(curl -sf "$NGINX_BASE$STATIC_URL") ||
  { echo "nginx did not serve the file: $(tail -3 "$WORK/nginx/logs/error.log")" >&2; exit 1; }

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

# The median of the numbers given (one per line on stdin).
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "qnhttpd on $BASE, nginx on $NGINX_BASE, $DURATION per run, $ROUNDS rounds, body $SIZE bytes"
echo "Default page: $MODULE_URL   static file: $STATIC_URL (both servers)"
printf '%-5s | %10s %8s %8s | %10s %8s %8s | %10s %8s %8s | %7s %7s\n' conns \
  "module rps" p50 p99 "static rps" p50 p99 "nginx rps" p50 p99 "mod/ngx" "st/ngx"
for c in 1 8 64; do
  : >"$WORK/m" && : >"$WORK/s" && : >"$WORK/n" && : >"$WORK/rm" && : >"$WORK/rs"
  for _ in $(seq "$ROUNDS"); do
    read -r mr m50 m99 <<<"$(measure "$BASE$MODULE_URL" "$c")"
    read -r sr s50 s99 <<<"$(measure "$BASE$STATIC_URL" "$c")"
    read -r nr n50 n99 <<<"$(measure "$NGINX_BASE$STATIC_URL" "$c")"
    echo "$mr $m50 $m99" >>"$WORK/m"
    echo "$sr $s50 $s99" >>"$WORK/s"
    echo "$nr $n50 $n99" >>"$WORK/n"
    awk -v a="$mr" -v b="$nr" 'BEGIN {printf "%.3f\n", a / b}' >>"$WORK/rm"
    awk -v a="$sr" -v b="$nr" 'BEGIN {printf "%.3f\n", a / b}' >>"$WORK/rs"
  done
  # The run of median requests/s, with its latencies.
  row() { sort -g "$1" | awk -v k=$(((ROUNDS + 1) / 2)) 'NR == k {printf "%10s %8s %8s", $1, $2, $3}'; }
  printf '%-5s | %s | %s | %s | %7s %7s\n' "$c" "$(row "$WORK/m")" "$(row "$WORK/s")" \
    "$(row "$WORK/n")" "$(median <"$WORK/rm")" "$(median <"$WORK/rs")"
done
echo "ratios: median of the per-round ratios of requests/s to nginx's"
