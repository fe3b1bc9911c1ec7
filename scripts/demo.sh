#!/usr/bin/env bash
# Installs what the project needs, builds the server and the modules, copies
# the default installation folder to a state folder outside the checkout and
# starts qnhttpd in the background.
#
#   scripts/demo.sh           (re)start the service
#   scripts/demo.sh stop      stop it
#   scripts/demo.sh --help    print the usage
#
# qnhttpd listens on $QUORVANE_LISTEN (default 127.0.0.1:8080).
# The state folder ($QUORVANE_STATE, default ~/.local/state/quorvane) keeps
# the installation (users, logs, settings) between runs; files that a newer
# checkout adds to install/ are copied in, changed ones are never overwritten.
# It also holds qnhttpd.pid and qnhttpd.log (the server's access lines; a
# restart appends to it).
#
# A private dovecot (scripts/demo/mail_server.sh, its mail in $DEMO_MAIL_DIR,
# default /var/tmp/quorvane-demo-mail) holds the account demo / demo with a
# few sample messages; new users log in against it over IMAP4, or over POP3
# with QUORVANE_PROTOCOL=POP3. When qnhttpd does not start, a mail server that
# this run started is stopped again.
set -euo pipefail
cd "$(dirname "$0")/.."
STATE=${QUORVANE_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/quorvane}
PIDFILE=$STATE/qnhttpd.pid
LOG=$STATE/qnhttpd.log
LISTEN=${QUORVANE_LISTEN:-127.0.0.1:8080}
# Outside any home folder: dovecot reads the mail as the user nobody.
MAIL_DIR=${DEMO_MAIL_DIR:-/var/tmp/quorvane-demo-mail}
PROTOCOL=$(echo "${QUORVANE_PROTOCOL:-IMAP4}" | tr '[:lower:]' '[:upper:]')

usage() {
  cat <<USAGE
usage: scripts/demo.sh [stop | --help]

  (no argument)  install missing packages, build, start the demo mail server
                 and qnhttpd in the background (restarting qnhttpd if it runs)
  stop           stop qnhttpd and the demo mail server
  -h, --help     print this text

Environment:
  QUORVANE_LISTEN   address qnhttpd listens on (default 127.0.0.1:8080)
  QUORVANE_STATE    state folder (default ~/.local/state/quorvane)
  QUORVANE_PROTOCOL how the demo user and new users receive their mail:
                    IMAP4 (default) or POP3
  BUILD_DIR         build folder (default build)
  DEMO_MAIL_DIR     the demo mail server's folder (default /var/tmp/quorvane-demo-mail)
  DEMO_POP3_PORT, DEMO_IMAP_PORT, DEMO_SMTP_PORT
                    its ports (default 10110, 10143, 10025)
USAGE
}

# Stops the qnhttpd of the pid file; says so when one ran.
stop_running() {
  if [ -f "$PIDFILE" ]; then
    pid=$(cat "$PIDFILE")
    if kill -0 "$pid" 2>/dev/null && grep -q qnhttpd "/proc/$pid/cmdline" 2>/dev/null; then
      kill -TERM "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      echo "stopped qnhttpd (pid $pid)"
    fi
    rm -f "$PIDFILE"
  fi
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  stop)
    stopped=$(stop_running)
    stopped_mail=$(scripts/demo/mail_server.sh stop "$MAIL_DIR")
    if [ -n "$stopped" ]; then echo "$stopped"; fi
    if [ -n "$stopped_mail" ]; then echo "$stopped_mail"; fi
    if [ -z "$stopped$stopped_mail" ]; then echo "nothing was running"; fi
    exit 0
    ;;
  "") ;;
  *)
    usage >&2
    exit 2
    ;;
esac
case "$PROTOCOL" in
  IMAP4 | POP3) ;;
  *)
    echo "QUORVANE_PROTOCOL=${QUORVANE_PROTOCOL:-}: IMAP4 or POP3" >&2
    exit 2
    ;;
esac

scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --parallel "$(nproc)" --target qnhttpd qnentry qnpull qnpost qnshare

mkdir -p "$STATE/install"
cp -R -n install/. "$STATE/install/"

# A mail server that this run starts is stopped again when the run fails.
started_mail=
if ! scripts/demo/mail_server.sh running "$MAIL_DIR"; then started_mail=1; fi
stop_started_mail() {
  local rc=$?
  if [ "$rc" -ne 0 ] && [ -n "$started_mail" ]; then
    echo "stopping the demo mail server this run started" >&2
    scripts/demo/mail_server.sh stop "$MAIL_DIR" >&2 || true
  fi
}
trap stop_started_mail EXIT
scripts/demo/mail_server.sh start "$MAIL_DIR" "$STATE/install" "$PROTOCOL"

stop_running
# The log is kept across restarts; only what this start writes is read.
touch "$LOG"
offset=$(($(stat -c %s "$LOG") + 1))
nohup "$BUILD/host/qnhttpd" --install "$STATE/install" --listen "$LISTEN" \
  --modules "$BUILD/modules" >>"$LOG" 2>&1 </dev/null &
echo $! >"$PIDFILE"

# 0.0.0.0 listens on every address; the browser is pointed at the local one.
OPEN=$LISTEN
if [ "${LISTEN%:*}" = 0.0.0.0 ]; then OPEN=127.0.0.1:${LISTEN##*:}; fi
for _ in $(seq 100); do
  if tail -c "+$offset" "$LOG" | grep -q "listening on"; then
    echo "qnhttpd runs (pid $(cat "$PIDFILE")), installation in $STATE/install"
    echo "Open http://$OPEN/ and log in as demo with the password demo"
    echo "Stop it with: scripts/demo.sh stop"
    exit 0
  fi
  if ! kill -0 "$(cat "$PIDFILE")" 2>/dev/null; then break; fi
  sleep 0.1
done
echo "qnhttpd did not start; its log:" >&2
tail -c "+$offset" "$LOG" >&2
kill -TERM "$(cat "$PIDFILE")" 2>/dev/null || true
rm -f "$PIDFILE"
exit 1
