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
#
# A private dovecot (scripts/demo/mail_server.sh, its mail in $DEMO_MAIL_DIR,
# default /var/tmp/quorvane-demo-mail) holds the account demo / demo with a
# few sample messages; new users log in against it.
set -euo pipefail
cd "$(dirname "$0")/.."
STATE=${QUORVANE_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/quorvane}
PIDFILE=$STATE/qnhttpd.pid
LISTEN=127.0.0.1:8080
# Outside any home folder: dovecot reads the mail as the user nobody.
MAIL_DIR=${DEMO_MAIL_DIR:-/var/tmp/quorvane-demo-mail}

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
  scripts/demo/mail_server.sh stop "$MAIL_DIR"
  exit 0
fi

scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --parallel "$(nproc)" --target qnhttpd qnentry qnpull qnpost qnshare

mkdir -p "$STATE/install"
cp -R -n install/. "$STATE/install/"
scripts/demo/mail_server.sh start "$MAIL_DIR" "$STATE/install"

stop_running
nohup "$BUILD/host/qnhttpd" --install "$STATE/install" --listen "$LISTEN" \
  --modules "$BUILD/modules" >"$STATE/qnhttpd.log" 2>&1 </dev/null &
echo $! >"$PIDFILE"

for _ in $(seq 100); do
  if grep -q "listening on" "$STATE/qnhttpd.log" 2>/dev/null; then
    echo "qnhttpd runs (pid $(cat "$PIDFILE")), installation in $STATE/install"
    echo "Open http://$LISTEN/ and log in as demo with the password demo"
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
