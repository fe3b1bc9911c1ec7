#!/usr/bin/env bash
# The demo's mail server: a private dovecot with the account demo / demo and a
# few sample messages, an SMTP server that delivers whatever it accepts to
# that account, and the installation's default user settings pointed at both.
#
#   scripts/demo/mail_server.sh start DIR INSTALL [PROTOCOL]
#                                                   start it (once) and set INSTALL up
#   scripts/demo/mail_server.sh stop DIR            stop it (says so when it ran)
#   scripts/demo/mail_server.sh running DIR         succeed when any part of it runs
#
# DIR holds the server's configuration, state and mail; it must be reachable
# by the user nobody, under which dovecot reads the mail. The ports are
# $DEMO_POP3_PORT (default 10110), $DEMO_IMAP_PORT (default 10143) and
# $DEMO_SMTP_PORT (default 10025). PROTOCOL (IMAP4, the default, or POP3) is
# the one the installation's users receive their mail with.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
POP3_PORT=${DEMO_POP3_PORT:-10110}
IMAP_PORT=${DEMO_IMAP_PORT:-10143}
SMTP_PORT=${DEMO_SMTP_PORT:-10025}

# An RFC 2047 encoded word of a UTF-8 text in the given charset.
encoded_word() {
  printf '=?%s?B?%s?=' "$2" "$(printf '%s' "$1" | iconv -f UTF-8 -t "$2" | base64 -w0)"
}

# The sample messages, written as files with CR LF line ends.
write_messages() {
  local out=$1 date
  date=$(LC_ALL=C date -R)
  {
    printf 'From: %s <sato@example.jp>\n' "$(encoded_word '佐藤 花子' ISO-2022-JP)"
    printf 'To: demo@example.jp\nDate: %s\n' "$date"
    printf 'Subject: %s\n' "$(encoded_word 'ようこそ Quorvane へ' ISO-2022-JP)"
    printf 'Message-Id: <demo-jis@example.jp>\nMIME-Version: 1.0\n'
    printf 'Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n'
    printf 'デモ用のアカウントへようこそ。\nこのメールは ISO-2022-JP で書かれています。\n' |
      iconv -f UTF-8 -t ISO-2022-JP
  } | sed 's/$/\r/' >"$out/1-jis.eml"
  # Japanese mailers write header words in ISO-2022-JP whatever the body's
  # charset; words in other charsets are shown as they stand.
  {
    printf 'From: %s <suzuki@example.jp>\n' "$(encoded_word '鈴木 一郎' ISO-2022-JP)"
    printf 'To: demo@example.jp\nDate: %s\n' "$date"
    printf 'Subject: %s\n' "$(encoded_word '会議の議事録' ISO-2022-JP)"
    printf 'Message-Id: <demo-euc@example.jp>\nMIME-Version: 1.0\n'
    printf 'Content-Type: text/plain; charset=EUC-JP\nContent-Transfer-Encoding: 8bit\n\n'
    printf '本日の会議の議事録です。\nこのメールは EUC-JP で書かれています。\n' |
      iconv -f UTF-8 -t EUC-JP
  } | sed 's/$/\r/' >"$out/2-euc.eml"
  {
    printf 'From: demo-admin@example.jp\nTo: demo@example.jp\nDate: %s\n' "$date"
    printf 'Subject: %s\n' "$(encoded_word '画像を添付します' ISO-2022-JP)"
    printf 'Message-Id: <demo-attach@example.jp>\nMIME-Version: 1.0\n'
    printf 'Content-Type: multipart/mixed; boundary="demo-boundary"\n\n'
    printf -- '--demo-boundary\nContent-Type: text/plain; charset=ISO-2022-JP\n\n'
    printf 'ロゴの画像を添付します。\n' | iconv -f UTF-8 -t ISO-2022-JP
    printf -- '--demo-boundary\nContent-Type: image/png; name="logo.png"\n'
    printf 'Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename="logo.png"\n\n'
    base64 -w 76 "$HERE/../../install/_default/_system/htmlform/images/mail.png"
    printf -- '--demo-boundary--\n'
  } | sed 's/$/\r/' >"$out/3-attach.eml"
}

start() {
  local dir=$1 install=$2 protocol=${3:-IMAP4} conf=$1/dovecot.conf
  case "$protocol" in
    IMAP4 | POP3) ;;
    *)
      echo "unknown protocol $protocol: IMAP4 or POP3" >&2
      exit 2
      ;;
  esac
  if [ -f "$dir/run/master.pid" ] && $SUDO kill -0 "$(cat "$dir/run/master.pid")" 2>/dev/null; then
    echo "The demo mail server runs already (POP3 $POP3_PORT, IMAP4 $IMAP_PORT)"
  else
    mkdir -p "$dir/run" "$dir/state" "$dir/home" "$dir/messages"
    sed -e "s|@DIR@|$dir|g" -e "s|@POP3_PORT@|$POP3_PORT|g" -e "s|@IMAP_PORT@|$IMAP_PORT|g" \
      "$HERE/dovecot.conf.in" >"$conf"
    printf 'demo:{PLAIN}demo\n' >"$dir/passwd"
    $SUDO chown -R nobody:nogroup "$dir"
    # Its processes keep whatever stderr they start with, so they get a file:
    # a caller reading this script's output through a pipe is not held open.
    if ! $SUDO dovecot -c "$conf" </dev/null >/dev/null 2>"$dir.start.log"; then
      cat "$dir.start.log" >&2
      exit 1
    fi
    # The samples go in once, when the mailbox is new.
    if [ ! -e "$dir/home/demo/Maildir" ]; then
      write_messages "$dir/messages"
      for message in "$dir"/messages/*.eml; do
        $SUDO doveadm -c "$conf" save -u demo -m INBOX <"$message"
      done
    fi
    echo "Demo mail server: POP3 on 127.0.0.1:$POP3_PORT, IMAP4 on 127.0.0.1:$IMAP_PORT"
  fi
  start_smtp "$dir" "$conf"
  # New users (demo among them) take the _system level's settings: IMAP4
  # with LOGIN or POP3 with USER/PASS, so that a wrong password is reported
  # as one (under AUTO every failed method reads as the wrong server type).
  # The demo user's own copy of them, made at its first login, follows the
  # protocol too, so that a restart with the other protocol takes effect.
  local port=$IMAP_PORT
  if [ "$protocol" = POP3 ]; then port=$POP3_PORT; fi
  local ini
  for ini in "$install/_default/_system/userinfo.ini" "$install/users/demo/userinfo.ini"; do
    [ -f "$ini" ] || continue
    sed -i -e "s/^RcvProtocol=[^\r]*/RcvProtocol=$protocol/" \
      -e 's/^RcvAuthType=[^\r]*/RcvAuthType=NONE/' \
      -e 's/^RcvServerName=[^\r]*/RcvServerName=127.0.0.1/' \
      -e "s/^RcvPortNumber=[^\r]*/RcvPortNumber=$port/" \
      -e 's/^SndServerName=[^\r]*/SndServerName=127.0.0.1/' \
      -e "s/^SndPortNumber=[^\r]*/SndPortNumber=$SMTP_PORT/" \
      -e 's/^MailAddress=[^\r]*/MailAddress=@example.jp/' "$ini"
  done
  sed -i 's/^AllowAddNewUser=[^\r]*/AllowAddNewUser=TRUE/' "$install/qnshare.ini"
  echo "New users and demo receive over $protocol (127.0.0.1:$port)"
}

# The SMTP server runs as the caller; it hands each message to doveadm.
start_smtp() {
  local conf=$2 pidfile=$1.smtp.pid
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then return; fi
  PYTHONPATH=$HERE nohup /usr/bin/python3 -m aiosmtpd -n -l "127.0.0.1:$SMTP_PORT" \
    -c smtp_deliver.Deliver "$conf" $SUDO >/dev/null 2>&1 </dev/null &
  echo $! >"$pidfile"
  echo "Demo SMTP server on 127.0.0.1:$SMTP_PORT (delivers everything to demo)"
}

# Succeeds when the dovecot or the SMTP server of DIR runs.
running() {
  local dir=$1
  if [ -f "$dir/run/master.pid" ] && $SUDO kill -0 "$(cat "$dir/run/master.pid")" 2>/dev/null; then
    return 0
  fi
  [ -f "$dir.smtp.pid" ] && kill -0 "$(cat "$dir.smtp.pid")" 2>/dev/null
}

stop() {
  local dir=$1 pid stopped=
  if [ -f "$dir.smtp.pid" ]; then
    if kill -TERM "$(cat "$dir.smtp.pid")" 2>/dev/null; then stopped=1; fi
    rm -f "$dir.smtp.pid"
  fi
  if [ -f "$dir/run/master.pid" ]; then
    pid=$(cat "$dir/run/master.pid")
    if $SUDO kill -TERM "$pid" 2>/dev/null; then stopped=1; fi
    # Until it has let go of its ports, so that a start right after works.
    for _ in $(seq 100); do $SUDO kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  if [ -n "$stopped" ]; then echo "stopped the demo mail server"; fi
}

case "${1:-}" in
  start) start "$2" "$3" "${4:-IMAP4}" ;;
  stop) stop "$2" ;;
  running) running "$2" ;;
  *)
    echo "usage: $0 start DIR INSTALL [IMAP4|POP3] | stop DIR | running DIR" >&2
    exit 2
    ;;
esac
