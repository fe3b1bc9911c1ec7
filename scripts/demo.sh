#!/usr/bin/env bash
# Installs what the project needs, builds the server and the modules, copies
# the default installation folder to a state folder outside the checkout and
# starts qnhttpd on 127.0.0.1:8080 in the background.
#
#   scripts/demo.sh        (re)start the service
#   scripts/demo.sh stop   stop it
#
# The state folder ($QUORVANE_STATE, default ~/.local/state/quorvane) keeps
# the installation (users, logs, settings) between runs; files that a newer
# checkout adds to install/ are copied in, changed ones are never overwritten.
# It also holds qnhttpd.pid and qnhttpd.log (the server's access lines).
set -euo pipefail
cd "$(dirname "$0")/.."
STATE=${QUORVANE_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/quorvane}
PIDFILE=$STATE/qnhttpd.pid
LISTEN=127.0.0.1:8080

stop_running() {
  if [ -f "$PIDFILE" ]; then
    pid=$(cat "$PIDFILE")
    if kill -0 "$pid" 2>/dev/null && grep -q qnhttpd "/proc/$pid/cmdline" 2>/dev/null; then
      kill -TERM "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$PIDFILE"
  fi
}

if [ "${1:-}" = stop ]; then
  stop_running
  exit 0
fi

scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --parallel "$(nproc)" --target qnhttpd qnentry qnpull qnpost qnshare

mkdir -p "$STATE/install"
cp -R -n install/. "$STATE/install/"

stop_running
nohup "$BUILD/host/qnhttpd" --install "$STATE/install" --listen "$LISTEN" \
  --modules "$BUILD/modules" >"$STATE/qnhttpd.log" 2>&1 </dev/null &
echo $! >"$PIDFILE"

for _ in $(seq 100); do
  if grep -q "listening on" "$STATE/qnhttpd.log" 2>/dev/null; then
    echo "qnhttpd runs (pid $(cat "$PIDFILE")), installation in $STATE/install"
    echo "Open http://$LISTEN/bin/qnpull"
    echo "Stop it with: scripts/demo.sh stop"
    exit 0
  fi
  if ! kill -0 "$(cat "$PIDFILE")" 2>/dev/null; then break; fi
  sleep 0.1
done
echo "qnhttpd did not start; its log:" >&2
cat "$STATE/qnhttpd.log" >&2
rm -f "$PIDFILE"
exit 1
