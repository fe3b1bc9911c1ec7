#!/usr/bin/env bash
# Requests per second and latency of a module's Default page and of a static
# file of the same bytes from one qnhttpd on 127.0.0.1, beside nginx serving
# that file, with wrk at 1, 8, 64 and 256 connections. The servers take
# turns, ROUNDS times (default 3); the table shows the median of each and the
# ratios to nginx. Uses an existing build ($BUILD_DIR, default build); with
# BASE_BUILD another build (an earlier host) runs beside it in the same
# rounds, its rows marked "base". PIN=CPUS (taskset list, "0-1") pins every
# server, nginx with as many workers as CPUs given, and the load on the other
# CPUs. Then, unless CAPACITY=0,
# what one qnhttpd of each build holds under crowds (bench/host_capacity.py,
# a fresh server for each row): 10,000 idle keep-alive connections, 50
# concurrent downloads of a 10 MB file, 32 posts of 30 MB each, and 600 slow
# reconnecting clients from 600 addresses beside a normal client.
#
# nginx runs with worker_processes auto (one per core, as qnhttpd's threads may
# use every core) and an access log to a file, as qnhttpd's access lines go to
# a file here too.
#
#   bench/http_load.sh            5 s per run
#   DURATION=10s ROUNDS=5 bench/http_load.sh
#   BASE_BUILD=/path/to/main/build PIN=0-1 bench/http_load.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
DURATION=${DURATION:-5s}
ROUNDS=${ROUNDS:-3}
MODULES=${BENCH_MODULES:-$BUILD/modules}
BASE=${BASE_BUILD:-}
PIN=${PIN:-}
CONNS=${CONNS:-1 8 64 256}
# Runs a server in the background (as "pinned CMD... &"): exec, so that $!
# is the server's own pid.
pinned() { if [ -n "$PIN" ]; then exec taskset -c "$PIN" "$@"; else exec "$@"; fi; }
# With the servers pinned, the load (wrk, the crowds) runs on the other CPUs,
# so that it never takes the servers' cores from them.
LOAD_CPUS=
if [ -n "$PIN" ]; then
  LOAD_CPUS=$(/usr/bin/python3 -c '
import os, sys
pinned = set()
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    pinned.update(range(int(low), int(high or low) + 1))
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0) - pinned)))' "$PIN")
fi
loaded() { if [ -n "$LOAD_CPUS" ]; then taskset -c "$LOAD_CPUS" "$@"; else "$@"; fi; }
MODULE_URL=/bin/qnpull
STATIC_URL=/_default/_system/htmlform/bench-page.htm
NGINX=/usr/sbin/nginx
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup.sh" >&2; exit 1; }
[ -x "$NGINX" ] || { echo "nginx is missing: run scripts/setup.sh" >&2; exit 1; }
[ -x "$BUILD/host/qnhttpd" ] || { echo "no $BUILD/host/qnhttpd: build first" >&2; exit 1; }

WORK=$(mktemp -d)
SERVER=
SERVER_BASE=
WEB=
cleanup() {
  for pid in $SERVER $SERVER_BASE $WEB; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
cp -R install "$WORK/install"

# Starts qnhttpd of build $1 (modules $2) writing to $WORK/$3.*, with more
# options after; prints its pid. Port 0: the server picks a free port and
# prints it.
start_qnhttpd() {
  local build=$1 modules=$2 name=$3
  shift 3
  pinned "$build/host/qnhttpd" --install "$WORK/install" --listen 127.0.0.1:0 --modules "$modules" \
    "$@" >"$WORK/$name.out" 2>"$WORK/$name.log" &
  local pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$WORK/$name.out" && break; sleep 0.1; done
  grep -q "listening on" "$WORK/$name.out" || { echo "qnhttpd of $build did not start" >&2; exit 1; }
  echo "$pid"
}
port_of() { grep -o 'http://127.0.0.1:[0-9]*' "$WORK/$1.out" | sed 's/.*://'; }
SERVER=$(start_qnhttpd "$BUILD" "$MODULES" new)
BASE_URL=http://127.0.0.1:$(port_of new)
if [ -n "$BASE" ]; then
  SERVER_BASE=$(start_qnhttpd "$BASE" "$BASE/modules" base)
  OLD_URL=http://127.0.0.1:$(port_of base)
fi

# The static file holds the very bytes of the Default page.
curl -sf "$BASE_URL$MODULE_URL" -o "$WORK/install${STATIC_URL}"
SIZE=$(wc -c <"$WORK/install${STATIC_URL}")
cmp -s "$WORK/install${STATIC_URL}" <(curl -sf "$BASE_URL$STATIC_URL") ||
  { echo "static copy not served" >&2; exit 1; }

# nginx serves a copy of the file at the same path, from a tree of its own
# that its workers (another user when started as root) may read.
mkdir -p "$WORK/www$(dirname "$STATIC_URL")"
cp "$WORK/install${STATIC_URL}" "$WORK/www${STATIC_URL}"
chmod a+rx "$WORK"
chmod -R a+rX "$WORK/www"
NGINX_WORKERS=auto
[ -n "$PIN" ] && NGINX_WORKERS=$(taskset -c "$PIN" nproc)
NGINX_PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$WORK/nginx/logs" "$WORK/nginx/temp"
cat >"$WORK/nginx/nginx.conf" <<CONF
daemon off;
worker_processes $NGINX_WORKERS;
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
pinned "$NGINX" -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e "$WORK/nginx/logs/error.log" \
  >"$WORK/nginx/out" 2>&1 &
WEB=$!
NGINX_BASE=http://127.0.0.1:$NGINX_PORT
for _ in $(seq 100); do curl -sf -o /dev/null "$NGINX_BASE$STATIC_URL" && break; sleep 0.1; done
cmp -s "$WORK/install${STATIC_URL}" <(curl -sf "$NGINX_BASE$STATIC_URL") ||
  { echo "nginx did not serve the file: $(tail -3 "$WORK/nginx/logs/error.log")" >&2; exit 1; }

# CPU seconds (user and system, in clock ticks) a process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One wrk run: "requests/s p50 p99 CPU-microseconds-per-request" ($3: the
# server's pid, or "-" when its CPU is not read).
measure() {
  local url=$1 conns=$2 pid=$3 threads out t0=0 t1=0
  threads=$((conns < 4 ? conns : 4))
  [ "$pid" != - ] && t0=$(ticks "$pid")
  out=$(loaded wrk -t"$threads" -c"$conns" -d"$DURATION" --latency "$url")
  [ "$pid" != - ] && t1=$(ticks "$pid")
  if echo "$out" | grep -q "Non-2xx"; then echo "non-2xx answers from $url" >&2; exit 1; fi
  echo "$out" | awk -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" '
    /Requests\/sec/ {r = $2} /requests in/ {n = $1} $1 == "99%" {p99 = $2} $1 == "50%" {p50 = $2}
    END {printf "%s %s %s %.1f\n", r, p50, p99, (t > 0 && n > 0) ? t * 1e6 / hz / n : 0}'
}

# The median of the numbers given (one per line on stdin).
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# The servers measured: name, URL base, pid.
SERVERS="new $BASE_URL $SERVER"
[ -n "$BASE" ] && SERVERS="$SERVERS base $OLD_URL $SERVER_BASE"

echo "qnhttpd on $BASE_URL${BASE:+ (base build $BASE on $OLD_URL)}, nginx on $NGINX_BASE," \
  "$DURATION per run, $ROUNDS rounds, body $SIZE bytes${PIN:+, pinned to CPUs $PIN}"
echo "Default page: $MODULE_URL   static file: $STATIC_URL (both servers)"
printf '%-5s %-5s | %9s %8s %8s %7s | %9s %8s %8s %7s | %9s %8s %8s | %7s %7s\n' conns build \
  "module/s" p50 p99 "us/req" "static/s" p50 p99 "us/req" "nginx/s" p50 p99 "mod/ngx" "st/ngx"
for c in $CONNS; do
  set -- $SERVERS
  while [ $# -gt 0 ]; do
    name=$1 url=$2 pid=$3
    shift 3
    : >"$WORK/m" && : >"$WORK/s" && : >"$WORK/n" && : >"$WORK/rm" && : >"$WORK/rs"
    for _ in $(seq "$ROUNDS"); do
      read -r mr m50 m99 mcpu <<<"$(measure "$url$MODULE_URL" "$c" "$pid")"
      read -r sr s50 s99 scpu <<<"$(measure "$url$STATIC_URL" "$c" "$pid")"
      read -r nr n50 n99 _ <<<"$(measure "$NGINX_BASE$STATIC_URL" "$c" -)"
      echo "$mr $m50 $m99 $mcpu" >>"$WORK/m"
      echo "$sr $s50 $s99 $scpu" >>"$WORK/s"
      echo "$nr $n50 $n99" >>"$WORK/n"
      awk -v a="$mr" -v b="$nr" 'BEGIN {printf "%.3f\n", a / b}' >>"$WORK/rm"
      awk -v a="$sr" -v b="$nr" 'BEGIN {printf "%.3f\n", a / b}' >>"$WORK/rs"
    done
    # The run of median requests/s, with its latencies and CPU.
    row() { sort -g "$1" | awk -v k=$(((ROUNDS + 1) / 2)) 'NR == k {printf "%9s %8s %8s %7s", $1, $2, $3, $4}'; }
    nrow() { sort -g "$1" | awk -v k=$(((ROUNDS + 1) / 2)) 'NR == k {printf "%9s %8s %8s", $1, $2, $3}'; }
    printf '%-5s %-5s | %s | %s | %s | %7s %7s\n' "$c" "$name" "$(row "$WORK/m")" "$(row "$WORK/s")" \
      "$(nrow "$WORK/n")" "$(median <"$WORK/rm")" "$(median <"$WORK/rs")"
  done
done
echo "ratios: median of the per-round ratios of requests/s to nginx's; us/req: server CPU per request"

[ "${CAPACITY:-1}" = 0 ] && exit 0
# Crowds: a fresh server of each build per row, the builds taking turns.
kill -TERM $SERVER $SERVER_BASE 2>/dev/null || true
wait $SERVER $SERVER_BASE 2>/dev/null || true
SERVER= SERVER_BASE=
head -c $((10 << 20)) /dev/urandom >"$WORK/install/_default/_system/htmlform/ten-mb.bin"
# crowd BUILD MODULES NAME "SERVER OPTIONS" KIND ARGS...
crowd() {
  local build=$1 modules=$2 name=$3 options=$4 kind=$5 pid port
  shift 5
  # shellcheck disable=SC2086
  pid=$(start_qnhttpd "$build" "$modules" "crowd-$name" $options)
  port=$(port_of "crowd-$name")
  printf '%-5s ' "$name"
  loaded /usr/bin/python3 bench/host_capacity.py "$kind" "$port" "$pid" "$@" || true
  # A server that does not stop on TERM is a fault the row shows, not a
  # bench that waits for ever.
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  echo "$name: did not stop within 10 s of TERM"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
echo "crowds (MB resident; a fresh server per row, with its default limits except where"
echo "the idle row raises them above 10,000 and the last row holds the slow clients to 512):"
LIMITS="--max-connections 12000 --max-per-address 12000"
while IFS='|' read -r options kind args; do
  # shellcheck disable=SC2086
  crowd "$BUILD" "$MODULES" new "$options" "$kind" $args
  # shellcheck disable=SC2086
  [ -n "$BASE" ] && crowd "$BASE" "$BASE/modules" base "$options" "$kind" $args
done <<ROWS
$LIMITS|idle|10000
|downloads|50 /_default/_system/htmlform/ten-mb.bin
|posts|32 30
|slow|600 20
--max-connections 512|slow|600 20
ROWS
