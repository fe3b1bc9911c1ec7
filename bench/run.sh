#!/usr/bin/env bash
# Whole-service benchmark against the mail server's own speed, as one table.
# Builds a release (build-bench), fills Maildirs with Japanese messages
# (bench/fill_mailbox.py), starts a private dovecot (POP3 and IMAP4, set up
# as a busy site: processes ready and reused), an SMTP server that discards
# what it gets and qnhttpd with a private install on free high ports, then
# bench/service_bench.py times every flow in turns with its floor (the very
# mail server dialogue of that page, replayed by bench/mail_floor_client)
# and prints the table with the goals read off it. Stops everything it
# started by pid; no step waits forever.
#
#   bench/run.sh                 1,000 and 10,000 messages, and 50,000 over
#                                IMAP4 (about 20 minutes)
#   bench/run.sh --quick         100 and 1,000 messages, short wrk runs
#   bench/run.sh --http-load     and then bench/http_load.sh (static vs nginx)
#   HUGE=0 bench/run.sh          without the IMAP4 mailbox of 50,000
#   SKIP_BUILD=1 bench/run.sh    use build-bench as it is
#   KEEP=1 bench/run.sh          keep the work folder (logs, stores)
#   ONLY=rates bench/run.sh      only the sections whose names start so
#                                (pop3, imap4, sized, sending, pages, rates,
#                                crowds, floor; several by commas)
#   RATE_CONNS=8 bench/run.sh    the rate rows at these connections only
#   BEFORE=DIR bench/run.sh      also DIR/host/qnhttpd with DIR/modules (an
#                                earlier build) on the same installation:
#                                each rate row runs in turns on both
#   PERF=DIR bench/run.sh        perf records qnhttpd during each rate row's
#                                first run into DIR
#   STRACE=DIR bench/run.sh      strace counts qnhttpd's system calls during
#                                each rate row's first run into DIR, with the
#                                calls per request beside each (*.per-request)
set -euo pipefail
cd "$(dirname "$0")/.."
SMALL=1000 LARGE=10000 HUGE=${HUGE-50000} WRK_SECONDS=4 REPEATS=3 HTTP_LOAD=0
for arg in "$@"; do
  case $arg in
    --quick) SMALL=100 LARGE=1000 HUGE=0 WRK_SECONDS=1 ;;
    --http-load) HTTP_LOAD=1 ;;
    *) echo "usage: bench/run.sh [--quick] [--http-load]" >&2; exit 2 ;;
  esac
done
BUILD=${BUILD:-build-bench}
PYTHON=/usr/bin/python3
PASSWORD=bench-pw
# The sized messages OpenMail and Download read: 10 KB, 1 MB, 10 MB.
SIZES=10240,1048576,10485760
[ -x /usr/sbin/dovecot ] || { echo "dovecot is missing: run scripts/setup.sh" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup.sh" >&2; exit 1; }
"$PYTHON" -c 'import aiosmtpd' 2>/dev/null ||
  { echo "python3-aiosmtpd is missing: run scripts/setup.sh" >&2; exit 1; }
STARTED=$(date +%s)

if [ -z "${SKIP_BUILD:-}" ]; then
  echo "building $BUILD"
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --parallel "${JOBS:-3}" --target qnhttpd qnentry qnpull qnpost qnshare \
    mail_floor_client \
    >"/tmp/qn-bench-build.log" 2>&1 ||
    { grep -E 'error|undefined' /tmp/qn-bench-build.log >&2; exit 1; }
fi
[ -x "$BUILD/host/qnhttpd" ] || { echo "no $BUILD/host/qnhttpd" >&2; exit 1; }
FLOOR_CLIENT=$BUILD/bench/mail_floor_client
[ -x "$FLOOR_CLIENT" ] || { echo "no $FLOOR_CLIENT" >&2; exit 1; }

WORK=$(mktemp -d /var/tmp/qn-bench-XXXXXX)
chmod 711 "$WORK"  # the mail server runs as nobody below it
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do
    # A peer that ignores TERM for 10 s is killed.
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${KEEP:-}" ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

source bench/bench_peers.sh
fail() {  # message log...: the message and the logs' last lines
  echo "$1" >&2
  shift
  tail -n 30 "$@" >&2 2>/dev/null || true
  exit 1
}

# Mailboxes: REPEATS POP3 users for each of SMALL and LARGE messages (a
# first login needs a new user every time) and for the sized messages, one
# IMAP4 user for each of SMALL, LARGE and HUGE, hard links of one filled
# Maildir each. In cur/: dovecot lists a huge new/ slowly.
DOVE=$WORK/dovecot
mkdir -p "$DOVE/run" "$DOVE/state" "$DOVE/home" "$WORK/mail"
echo "filling mailboxes of $SMALL and $LARGE messages"
"$PYTHON" bench/fill_mailbox.py "$WORK/mail/m$SMALL/Maildir" "$SMALL" --seed 7 --cur
"$PYTHON" bench/fill_mailbox.py "$WORK/mail/m$LARGE/Maildir" "$LARGE" --seed 7 --cur
"$PYTHON" bench/fill_mailbox.py "$WORK/mail/sized/Maildir" 0 --seed 7 --cur --sizes "$SIZES"
for i in $(seq "$REPEATS"); do
  for box in "m$SMALL" "m$LARGE" sized; do
    printf '%s:{PLAIN}%s\n' "${box}_$i" "$PASSWORD" >>"$DOVE/passwd"
    mkdir -p "$DOVE/home/${box}_$i"
    cp -al "$WORK/mail/$box/Maildir" "$DOVE/home/${box}_$i/Maildir"
  done
done
if [ "$HUGE" -gt 0 ]; then
  # The LARGE messages again and again under new names, as many as HUGE.
  echo "linking a mailbox of $HUGE messages"
  "$PYTHON" - "$WORK/mail/m$LARGE/Maildir/cur" "$WORK/mail/m$HUGE/Maildir" "$HUGE" <<'LINK'
import os, sys
source, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = sorted(os.listdir(source))
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(target, sub), exist_ok=True)
for n in range(count):
    name = names[n % len(names)]
    os.link(os.path.join(source, name), os.path.join(target, "cur", "%d%s" % (n // len(names), name)))
LINK
fi
for count in "$SMALL" "$LARGE" "$HUGE"; do
  [ "$count" -gt 0 ] || continue
  printf 'i%s_1:{PLAIN}%s\n' "$count" "$PASSWORD" >>"$DOVE/passwd"
  mkdir -p "$DOVE/home/i${count}_1"
  cp -al "$WORK/mail/m$count/Maildir" "$DOVE/home/i${count}_1/Maildir"
  # A trash folder, as a site's users have: logging out selects it.
  mkdir -p "$DOVE/home/i${count}_1/Maildir/trash/"{cur,new,tmp}
done
chown -R 65534:65534 "$WORK/mail"

POP3_PORT=$(free_port)
IMAP_PORT=$(free_port)
write_dovecot_conf "$DOVE" "$POP3_PORT" "$IMAP_PORT" qn-bench 100 1000 8
chown -R 65534:65534 "$DOVE"
/usr/sbin/dovecot -F -c "$DOVE/dovecot.conf" >"$DOVE/dovecot.out" 2>&1 &
PIDS+=($!)
wait_port "$POP3_PORT" "${PIDS[-1]}" && wait_port "$IMAP_PORT" "${PIDS[-1]}" ||
  fail "dovecot did not start:" "$DOVE/dovecot.log" "$DOVE/dovecot.out"

# The SMTP server: takes every message and keeps none.
SMTP_PORT=$(free_port)
"$PYTHON" -m aiosmtpd -n -l "127.0.0.1:$SMTP_PORT" -c aiosmtpd.handlers.Sink \
  >"$WORK/smtp.log" 2>&1 &
PIDS+=($!)
wait_port "$SMTP_PORT" "${PIDS[-1]}" || fail "the SMTP server did not start:" "$WORK/smtp.log"

# The installation: new users read POP3 from the dovecot and leave the mail
# there, so the mailbox stays as the floor saw it; every notice shows its key.
INSTALL=$WORK/install
make_bench_install "$INSTALL" RcvProtocol=POP3 RcvAuthType=NONE RcvServerName=127.0.0.1 \
  RcvPortNumber=$POP3_PORT LeaveOnServer=TRUE MailAddress=bench@example.com \
  SndServerName=127.0.0.1 SndPortNumber=$SMTP_PORT
# A static file of 300 bytes.
STATIC_URL=/_default/_system/htmlform/bench-static.htm
head -c 300 /dev/zero | tr '\0' 'q' >"$INSTALL$STATIC_URL"

start_qnhttpd "$BUILD/host/qnhttpd" "$INSTALL" "$BUILD/modules" "$WORK" ||
  fail "qnhttpd did not start:" "$WORK/qnhttpd.log"

BEFORE_ARGS=()
if [ -n "${BEFORE:-}" ]; then
  [ -x "$BEFORE/host/qnhttpd" ] || { echo "no $BEFORE/host/qnhttpd" >&2; exit 1; }
  mkdir -p "$WORK/before"
  AFTER_PID=$QNHTTPD AFTER_PORT=$PORT
  start_qnhttpd "$BEFORE/host/qnhttpd" "$INSTALL" "$BEFORE/modules" "$WORK/before" ||
    fail "the earlier qnhttpd did not start:" "$WORK/before/qnhttpd.log"
  BEFORE_ARGS=(--before-http "$PORT" --before-pid "$QNHTTPD" --before-qnhttpd "$BEFORE/host/qnhttpd"
    --before-modules "$BEFORE/modules")
  QNHTTPD=$AFTER_PID PORT=$AFTER_PORT
fi

# Every flow, each in turns with its floor; an hour at most.
PYTHONDONTWRITEBYTECODE=1 timeout 3600 "$PYTHON" bench/service_bench.py --http "$PORT" --pid "$QNHTTPD" \
  --qnhttpd "$BUILD/host/qnhttpd" --install "$INSTALL" --modules "$BUILD/modules" --work "$WORK" \
  --floor-client "$FLOOR_CLIENT" \
  --pop3 "$POP3_PORT" --imap "$IMAP_PORT" --smtp "$SMTP_PORT" --password "$PASSWORD" \
  --small "$SMALL" --large "$LARGE" --huge "$HUGE" --repeats "$REPEATS" --sizes "$SIZES" \
  --seconds "$WRK_SECONDS" --static-url "$STATIC_URL" --only "${ONLY:-}" \
  --rate-conns "${RATE_CONNS:-1,8,64}" "${BEFORE_ARGS[@]}" 2> >(tee "$WORK/progress.log" >&2) ||
  fail "the measuring failed; qnhttpd said:" "$WORK/qnhttpd.log"
echo "run time $(($(date +%s) - STARTED)) s (build and fill included)"

if [ "$HTTP_LOAD" = 1 ]; then
  BUILD_DIR=$BUILD timeout 600 bench/http_load.sh
fi
