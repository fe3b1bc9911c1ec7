# Sourced by the bench scripts (after PYTHON is set): free ports, waiting
# for a peer, and the private dovecot they measure against.

free_port() {
  "$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_port() {  # port pid: false when pid ends or 15 s pass first
  local port=$1 pid=$2
  for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || return 1
    "$PYTHON" -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 1)" \
      2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

#   write_dovecot_conf FOLDER POP3_PORT IMAP_PORT NAME PROCESS_LIMIT CLIENT_LIMIT MAIL_PROCESSES
#
# writes FOLDER/dovecot.conf: POP3 and IMAP4 on 127.0.0.1, users from
# FOLDER/passwd, each with a Maildir under FOLDER/home/USER, every
# authentication the system speaks, no delay after a failed login. Set up as
# a busy site would be: MAIL_PROCESSES POP3 and IMAP4 processes wait ready,
# each serves one connection at a time and then the next, so neither the
# floors nor qnhttpd pay a process start per session.
write_dovecot_conf() {
  local dove=$1 pop3_port=$2 imap_port=$3 name=$4 processes=$5 clients=$6 mail_processes=$7
  cat >"$dove/dovecot.conf" <<CONF
protocols = imap pop3
listen = 127.0.0.1
base_dir = $dove/run
state_dir = $dove/state
instance_name = $name-$imap_port
log_path = $dove/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login cram-md5 apop
auth_failure_delay = 0
login_trusted_networks = 127.0.0.0/8
default_internal_user = nobody
default_internal_group = nogroup
default_login_user = nobody
# Login and mail processes serve many connections each, so the mail server's
# start-up costs stay out of the figures.
default_process_limit = $processes
default_client_limit = $clients
# wrk at 64 connections logs one user in 64 times at once.
mail_max_userip_connections = 1000
passdb {
  driver = passwd-file
  args = username_format=%u $dove/passwd
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=$dove/home/%u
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
  process_min_avail = 4
  inet_listener imap {
    port = $imap_port
  }
  inet_listener imaps {
    port = 0
  }
}
service imap {
  service_count = 0
  client_limit = 1
  process_min_avail = $mail_processes
}
service pop3 {
  service_count = 0
  client_limit = 1
  process_min_avail = $mail_processes
}
service pop3-login {
  chroot =
  service_count = 0
  process_min_avail = 4
  inet_listener pop3 {
    port = $pop3_port
  }
  inet_listener pop3s {
    port = 0
  }
}
CONF
}

# make_bench_install INSTALL KEY=VALUE...: a copy of the installation that
# takes in new users, whose system settings hold the given keys, and whose
# notices each show their own key, so a driver can tell which one came.
make_bench_install() {
  local install=$1 kv system
  shift
  cp -R install "$install"
  sed -i 's/^AllowAddNewUser=FALSE/AllowAddNewUser=TRUE/' "$install/qnshare.ini"
  system=$install/_default/_system/userinfo.ini
  for kv in "$@"; do set_key "$system" "${kv%%=*}" "${kv#*=}"; done
  {
    printf '[Messages]\r\n'
    grep -o '{"[EI]_[A-Z_0-9]*"' base/message_profile.cpp | tr -d '{"' |
      while read -r key; do printf '%s=[%s]\r\n' "$key" "$key"; done
  } >"$install/message.ini"
}

set_key() {  # file key value
  if grep -q "^$2=" "$1"; then sed -i "s/^$2=.*/$2=$3\r/" "$1"; else printf '%s=%s\r\n' "$2" "$3" >>"$1"; fi
}

# start_qnhttpd BINARY INSTALL MODULES WORK: qnhttpd on a free port of
# 127.0.0.1, its pid added to PIDS; sets QNHTTPD (the pid) and PORT. False,
# its log in WORK/qnhttpd.log, when it does not start listening.
start_qnhttpd() {
  local binary=$1 install=$2 modules=$3 work=$4
  QUORVANE_REGISTRY=$work/no-registry.ini "$binary" --install "$install" \
    --listen 127.0.0.1:0 --modules "$modules" >"$work/qnhttpd.out" 2>"$work/qnhttpd.log" &
  QNHTTPD=$!
  PIDS+=($QNHTTPD)
  for _ in $(seq 100); do grep -q "listening on" "$work/qnhttpd.out" && break; sleep 0.1; done
  PORT=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/qnhttpd.out" | grep -o '[0-9]*$')
}
