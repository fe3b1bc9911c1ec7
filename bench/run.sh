#!/usr/bin/env bash
# Whole-service benchmark against the mail server's own speed. Builds a
# release (build-bench), starts a private dovecot (POP3 and IMAP4 on free
# high ports), fills POP3 mailboxes with Japanese messages
# (bench/fill_mailbox.py), measures the mail server alone
# (bench/mail_server_floor.py), then starts qnhttpd and times the first login
# and inbox list of the 1,000-message account against the floor's RETR time.
# Stops everything it started by pid.
#
#   bench/run.sh                  1,000 messages
#   bench/run.sh --large          and a 10,000-message mailbox for the floor
#   MESSAGES=100 bench/run.sh     a quick pass
#   SKIP_BUILD=1 bench/run.sh     use build-bench as it is
set -euo pipefail
cd "$(dirname "$0")/.."
LARGE=0
for arg in "$@"; do
  case $arg in
    --large) LARGE=1 ;;
    *) echo "usage: bench/run.sh [--large]" >&2; exit 2 ;;
  esac
done
MESSAGES=${MESSAGES:-1000}
FLOOR_SECONDS=${FLOOR_SECONDS:-5}
BUILD=build-bench
PYTHON=/usr/bin/python3
PASSWORD=bench-pw
[ -x /usr/sbin/dovecot ] || { echo "dovecot is missing: run scripts/setup.sh" >&2; exit 1; }

if [ -z "${SKIP_BUILD:-}" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --parallel "${JOBS:-6}" --target qnhttpd qnentry qnpull qnpost qnshare \
    >"/tmp/qn-bench-build.log" 2>&1 ||
    { grep -E 'error|undefined' /tmp/qn-bench-build.log >&2; exit 1; }
fi
[ -x "$BUILD/host/qnhttpd" ] || { echo "no $BUILD/host/qnhttpd" >&2; exit 1; }

WORK=$(mktemp -d /var/tmp/qn-bench-XXXXXX)
chmod 711 "$WORK"  # the mail server runs as nobody below it
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  "$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
wait_port() {
  local port=$1 pid=$2
  for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || return 1
    "$PYTHON" -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 1)" \
      2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Mailboxes: pop1k holds MESSAGES messages, pop10k ten times as many.
USERS=(pop1k)
[ "$LARGE" = 1 ] && USERS+=(pop10k)
DOVE=$WORK/dovecot
mkdir -p "$DOVE/run" "$DOVE/state" "$DOVE/home"
for user in "${USERS[@]}"; do
  count=$MESSAGES
  [ "$user" = pop10k ] && count=$((MESSAGES * 10))
  printf '%s:{PLAIN}%s\n' "$user" "$PASSWORD" >>"$DOVE/passwd"
  printf '%-7s ' "$user"
  "$PYTHON" bench/fill_mailbox.py "$DOVE/home/$user/Maildir" "$count" --seed 7
done

POP3_PORT=$(free_port)
IMAP_PORT=$(free_port)
cat >"$DOVE/dovecot.conf" <<CONF
protocols = imap pop3
listen = 127.0.0.1
base_dir = $DOVE/run
state_dir = $DOVE/state
instance_name = qn-bench-$IMAP_PORT
log_path = $DOVE/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login cram-md5 apop
auth_failure_delay = 0
login_trusted_networks = 127.0.0.0/8
default_internal_user = nobody
default_internal_group = nogroup
default_login_user = nobody
# Login and mail processes serve many connections each, so the mail server's
# start-up costs stay out of the session rate.
default_process_limit = 100
default_client_limit = 1000
passdb {
  driver = passwd-file
  args = username_format=%u $DOVE/passwd
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=$DOVE/home/%u
}
mail_location = maildir:~/Maildir:LAYOUT=fs
namespace inbox {
  inbox = yes
  separator = /
}
service anvil {
  chroot =
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service imap-login {
  chroot =
  service_count = 0
  process_min_avail = 2
  inet_listener imap {
    port = $IMAP_PORT
  }
  inet_listener imaps {
    port = 0
  }
}
service pop3 {
  service_count = 0
  process_min_avail = 8
}
service pop3-login {
  chroot =
  service_count = 0
  process_min_avail = 4
  inet_listener pop3 {
    port = $POP3_PORT
  }
  inet_listener pop3s {
    port = 0
  }
}
CONF
chown -R 65534:65534 "$DOVE"
/usr/sbin/dovecot -F -c "$DOVE/dovecot.conf" >"$DOVE/dovecot.out" 2>&1 &
PIDS+=($!)
wait_port "$POP3_PORT" "${PIDS[-1]}" && wait_port "$IMAP_PORT" "${PIDS[-1]}" ||
  { echo "dovecot did not start:" >&2; cat "$DOVE/dovecot.log" "$DOVE/dovecot.out" >&2; exit 1; }

for user in "${USERS[@]}"; do
  echo "floor $user:"
  "$PYTHON" bench/mail_server_floor.py "$POP3_PORT" "$user" "$PASSWORD" \
    --seconds "$FLOOR_SECONDS" | tee "$WORK/floor-$user.txt" | sed 's/^/  /'
done
FLOOR_RETR_MS=$(awk '$1 == "retr" { print $2 }' "$WORK/floor-pop1k.txt")

# The installation: new users read POP3 from the dovecot and leave the mail
# there, so the mailbox stays as the floor saw it; every notice shows its key.
cp -R install "$WORK/install"
INSTALL=$WORK/install
sed -i 's/^AllowAddNewUser=FALSE/AllowAddNewUser=TRUE/' "$INSTALL/qnshare.ini"
set_key() {  # file key value
  if grep -q "^$2=" "$1"; then sed -i "s/^$2=.*/$2=$3\r/" "$1"; else printf '%s=%s\r\n' "$2" "$3" >>"$1"; fi
}
SYSTEM=$INSTALL/_default/_system/userinfo.ini
for kv in RcvProtocol=POP3 RcvAuthType=NONE RcvServerName=127.0.0.1 RcvPortNumber=$POP3_PORT \
  LeaveOnServer=TRUE MailAddress=bench@example.com; do
  set_key "$SYSTEM" "${kv%%=*}" "${kv#*=}"
done
{
  printf '[Messages]\r\n'
  grep -o '{"[EI]_[A-Z_0-9]*"' base/message_profile.cpp | tr -d '{"' |
    while read -r key; do printf '%s=[%s]\r\n' "$key" "$key"; done
} >"$INSTALL/message.ini"

QUORVANE_REGISTRY=$WORK/no-registry.ini "$BUILD/host/qnhttpd" --install "$INSTALL" \
  --listen 127.0.0.1:0 --modules "$BUILD/modules" >"$WORK/qnhttpd.out" 2>"$WORK/qnhttpd.log" &
QNHTTPD=$!
PIDS+=($QNHTTPD)
for _ in $(seq 100); do grep -q "listening on" "$WORK/qnhttpd.out" && break; sleep 0.1; done
PORT=$(grep -o 'http://127.0.0.1:[0-9]*' "$WORK/qnhttpd.out" | grep -o '[0-9]*$') ||
  { echo "qnhttpd did not start" >&2; cat "$WORK/qnhttpd.log" >&2; exit 1; }

# The first login and inbox list of pop1k: every message comes from the
# mail server once, as in the floor's RETR loop.
PYTHONPATH=bench PYTHONDONTWRITEBYTECODE=1 "$PYTHON" - "$PORT" pop1k "$PASSWORD" \
  "$MESSAGES" "$FLOOR_RETR_MS" <<'PY'
import sys
import time
import soak_driver

port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
expected, floor_ms = int(sys.argv[4]), float(sys.argv[5])
session = soak_driver.Session(port, user, password, user, soak_driver.Stats())
start = time.perf_counter()
session.login()
login_ms = (time.perf_counter() - start) * 1000
rows = session.listed("list", "inbox", 1)
first_ms = (time.perf_counter() - start) * 1000
start = time.perf_counter()
again = session.listed("list", "inbox", 0)
saved_ms = (time.perf_counter() - start) * 1000
session.logout()
print("qnhttpd pop1k:")
print("  login %.1f ms" % login_ms)
print("  login_and_list %.1f ms (%d rows shown)" % (first_ms, len(rows)))
print("  list_again %.1f ms (%d rows shown)" % (saved_ms, len(again)))
print("  ratio %.2f (first login and list / floor retr %.1f ms)" % (first_ms / floor_ms, floor_ms))
PY
