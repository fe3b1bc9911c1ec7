#!/usr/bin/env bash
# Soak run: 64 browser sessions against one qnhttpd for SECONDS (default
# 120), each looping login, list, open, send, move, logout, with mail flowing
# round the sessions' users through a private SMTP server (aiosmtpd) and a
# private dovecot (POP3 and IMAP4). Prints requests, errors, latency
# percentiles per request kind, qnhttpd's memory every 10 s and its growth
# over the last five minutes (after the first); fails on any error or on
# memory that keeps growing. Uses an existing build ($BUILD_DIR, default
# build).
#
#   bench/soak.sh          120 s
#   bench/soak.sh 600      ten minutes
#   SESSIONS=16 bench/soak.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-120}
SESSIONS=${SESSIONS:-64}
BUILD=${BUILD_DIR:-build}
MODULES=${BENCH_MODULES:-$BUILD/modules}
PYTHON=/usr/bin/python3
PASSWORD=soak-pw
[ -x "$BUILD/host/qnhttpd" ] || { echo "no $BUILD/host/qnhttpd: build first" >&2; exit 1; }
[ -x /usr/sbin/dovecot ] || { echo "dovecot is missing: run scripts/setup.sh" >&2; exit 1; }
"$PYTHON" -c 'import aiosmtpd' 2>/dev/null ||
  { echo "python3-aiosmtpd is missing: run scripts/setup.sh" >&2; exit 1; }

WORK=$(mktemp -d /tmp/qn-soak-XXXXXX)
chmod 711 "$WORK"  # the mail server runs as nobody below it
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

source bench/bench_peers.sh

# dovecot: POP3 and IMAP4 for the users soak00, soak01, ...
DOVE=$WORK/dovecot
mkdir -p "$DOVE/run" "$DOVE/state" "$DOVE/home"
POP3_PORT=$(free_port)
IMAP_PORT=$(free_port)
for i in $(seq 0 $((SESSIONS - 1))); do printf 'soak%02d:{PLAIN}%s\n' "$i" "$PASSWORD"; done \
  >"$DOVE/passwd"
write_dovecot_conf "$DOVE" "$POP3_PORT" "$IMAP_PORT" qn-soak 400 2000 16
chown -R 65534:65534 "$DOVE"
/usr/sbin/dovecot -F -c "$DOVE/dovecot.conf" >"$DOVE/dovecot.out" 2>&1 &
PIDS+=($!)
wait_port "$POP3_PORT" "${PIDS[-1]}" && wait_port "$IMAP_PORT" "${PIDS[-1]}" ||
  { echo "dovecot did not start:" >&2; cat "$DOVE/dovecot.log" "$DOVE/dovecot.out" >&2; exit 1; }

# SMTP: every message is delivered into its recipients' Maildirs.
SMTP_PORT=$(free_port)
PYTHONPATH=bench PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -m aiosmtpd -n -l "127.0.0.1:$SMTP_PORT" \
  -c soak_delivery.Deliver "$DOVE/home" >"$WORK/aiosmtpd.log" 2>&1 &
PIDS+=($!)
wait_port "$SMTP_PORT" "${PIDS[-1]}" || { echo "aiosmtpd did not start" >&2; exit 1; }

# The installation: new users read POP3 from the dovecot (mail leaves the
# server once saved) and send through the SMTP server; every notice shows its
# key, so the driver knows which one came. Logout empties the trash (the
# shipped settings keep it): each round removes a message into it, and a trash
# growing all run long would make every later move cost more and grow the
# heap with it, hiding whether the server itself holds memory.
INSTALL=$WORK/install
make_bench_install "$INSTALL" RcvProtocol=POP3 RcvAuthType=NONE RcvServerName=127.0.0.1 \
  RcvPortNumber=$POP3_PORT LeaveOnServer=FALSE SndServerName=127.0.0.1 SndPortNumber=$SMTP_PORT \
  BccToSelf=FALSE MailAddress=soak@example.com EmptyTrash=TRUE

start_qnhttpd "$BUILD/host/qnhttpd" "$INSTALL" "$MODULES" "$WORK" ||
  { echo "qnhttpd did not start" >&2; cat "$WORK/qnhttpd.log" >&2; exit 1; }

echo "qnhttpd pid $QNHTTPD on 127.0.0.1:$PORT; $SESSIONS sessions for $SECONDS_TO_RUN s"
STATUS=0
"$PYTHON" bench/soak_driver.py "$PORT" "$SECONDS_TO_RUN" "$SESSIONS" soak "$PASSWORD" "$QNHTTPD" ||
  STATUS=$?
echo "server statuses in the access log:"
# time client method path command code status bytes time
awk 'NF >= 8 && $(NF-2) ~ /^[0-9][0-9][0-9]$/ { print $(NF-2) }' "$WORK/qnhttpd.log" |
  sort | uniq -c
if [ -n "${SOAK_KEEP:-}" ]; then
  cp -R "$WORK" "$SOAK_KEEP" && echo "work folder copied to $SOAK_KEEP"
fi
exit "$STATUS"
