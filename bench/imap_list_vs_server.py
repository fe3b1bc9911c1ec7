#!/usr/bin/python3
"""The inbox list of an IMAP4 account with thousands of messages, measured
against the server's own answer.

Starts a private dovecot (the demo's configuration, free high ports, a
temporary folder) whose inbox holds --messages Japanese messages, laid as
files straight into its Maildir, then alternates for --rounds rounds:

  server   python's imaplib sends the client's very FETCH of the list's
           header fields for every message (1:*) and reads the answer: the
           time the server takes to answer, the anchor
  cold     the client's GetMessageList (that FETCH, the parsing of every
           header, the saved copy written): a refreshed list page
  saved    the list read back from the saved copy: a list page without Refresh

and prints the median of each and the median of the rounds' ratios to the
anchor. Each round's
figure of the client is the mean of a few listings in one run of
imap_list_bench (connecting and logging in are not timed); the anchor's is
the mean of as many FETCHes on one connection. The server is warmed up
first, so that both read its header cache.

Uses an existing build ($BUILD_DIR, default build; the target
imap_list_bench) and must run as root, like the demo mail server.

  bench/imap_list_vs_server.py
  bench/imap_list_vs_server.py --messages 5000 --rounds 7
"""
import argparse
import email.header
import imaplib
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONF_TEMPLATE = os.path.join(ROOT, "scripts", "demo", "dovecot.conf.in")
USER, PASSWORD = "bench", "bench"
# The client's list items (mail/net/imap4_commands.h).
LIST_ITEMS = (
    '(BODY.PEEK[HEADER.FIELDS ("Content-Type" "Subject" "From" "Resent-From" "Date" '
    '"Resent-Date" "X-Priority" "X-Msmail-Priority" "Message-Id")] UID RFC822.SIZE FLAGS)'
)
SERVER_FETCHES = 3  # as many as imap_list_bench lists from the server

SENDERS = ["佐藤 花子", "鈴木 一郎", "高橋 健太", "田中 美咲", "伊藤 翔", "渡辺 直美"]
TOPICS = ["会議の議事録", "見積書の送付", "来週の予定", "請求書について", "出張報告", "新製品のご案内"]
BODY = "いつもお世話になっております。\n資料を確認のうえ、ご返信ください。\nよろしくお願いいたします。\n"


def jis_word(text):
    return email.header.Header(text, "iso-2022-jp").encode()


def message_bytes(n):
    sender = SENDERS[n % len(SENDERS)]
    subject = "Re: " * (n % 3) + TOPICS[n % len(TOPICS)] + f" ({n + 1})"
    day = 1 + n % 28
    lines = [
        "Return-Path: <user%d@example.jp>" % (n % 97),
        "Received: from mail.example.jp (mail.example.jp [192.0.2.%d]) by mx.example.jp"
        % (n % 250 + 1),
        "\twith ESMTP id %08X for <bench@example.jp>; %d Dec 2026 09:%02d:00 +0900"
        % (n, day, n % 60),
        "From: %s <user%d@example.jp>" % (jis_word(sender), n % 97),
        "To: bench@example.jp",
        "Subject: %s" % jis_word(subject),
        "Date: Mon, %d Dec 2026 09:%02d:%02d +0900" % (day, n % 60, n % 59),
        "Message-Id: <bench-%d@example.jp>" % n,
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=ISO-2022-JP",
        "Content-Transfer-Encoding: 7bit",
        "",
    ]
    head = ("\n".join(lines) + "\n").encode("ascii")
    return head + (BODY * (1 + n % 4)).encode("iso-2022-jp")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fill_maildir(home, count):
    """Messages as files in new/, owned by the user the server reads them as."""
    maildir = os.path.join(home, "Maildir")
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    base = 1796000000
    for n in range(count):
        name = "%d.M%dP1.qnbench" % (base + n, n)
        with open(os.path.join(maildir, "new", name), "wb") as f:
            f.write(message_bytes(n))


class Dovecot:
    def __init__(self, count):
        self.dir = tempfile.mkdtemp(prefix="qn-imap-bench-", dir="/var/tmp")
        self.imap_port = free_port()
        self.pop3_port = free_port()
        self.pid = None
        for sub in ("run", "state", "home"):
            os.makedirs(os.path.join(self.dir, sub))
        with open(CONF_TEMPLATE) as f:
            conf = f.read()
        conf = (
            conf.replace("@DIR@", self.dir)
            .replace("@POP3_PORT@", str(self.pop3_port))
            .replace("@IMAP_PORT@", str(self.imap_port))
        )
        self.conf = os.path.join(self.dir, "dovecot.conf")
        with open(self.conf, "w") as f:
            f.write(conf)
        with open(os.path.join(self.dir, "passwd"), "w") as f:
            f.write("%s:{PLAIN}%s\n" % (USER, PASSWORD))
        fill_maildir(os.path.join(self.dir, "home", USER), count)
        subprocess.run(["chown", "-R", "nobody:nogroup", self.dir], check=True)

    def start(self):
        with open(self.dir + ".start.log", "w") as log:
            subprocess.run(["dovecot", "-c", self.conf], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=log, check=True)
        pidfile = os.path.join(self.dir, "run", "master.pid")
        for _ in range(100):
            if os.path.exists(pidfile):
                with open(pidfile) as f:
                    text = f.read().strip()
                if text:
                    self.pid = int(text)
                    break
            time.sleep(0.1)
        if self.pid is None:
            raise RuntimeError("dovecot wrote no pid file")
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.imap_port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("dovecot does not answer on %d" % self.imap_port)

    def stop(self):
        if self.pid is not None:
            try:
                os.kill(self.pid, signal.SIGTERM)
                for _ in range(100):
                    os.kill(self.pid, 0)
                    time.sleep(0.1)
            except ProcessLookupError:
                pass
            self.pid = None
        shutil.rmtree(self.dir, ignore_errors=True)
        if os.path.exists(self.dir + ".start.log"):
            os.remove(self.dir + ".start.log")


def server_fetch_ms(imap, count):
    """The mean time of the list's FETCH answered to imaplib."""
    times = []
    for _ in range(SERVER_FETCHES):
        start = time.perf_counter()
        status, data = imap.fetch("1:*", LIST_ITEMS)
        times.append((time.perf_counter() - start) * 1000)
        listed = sum(1 for item in data if isinstance(item, tuple))
        if status != "OK" or listed != count:
            raise RuntimeError("the server listed %d of %d messages" % (listed, count))
    return statistics.mean(times)


def client_ms(binary, name, env):
    out = subprocess.run(
        [binary, "--benchmark_filter=^%s/" % name, "--benchmark_format=json"],
        env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True,
    ).stdout
    (result,) = json.loads(out)["benchmarks"]
    if result.get("error_occurred"):
        raise RuntimeError("%s: %s" % (name, result.get("error_message")))
    assert result["time_unit"] == "ms"
    return result["real_time"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--messages", type=int, default=5000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    build = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
    binary = os.path.join(build, "bench", "imap_list_bench")
    if not os.access(binary, os.X_OK):
        sys.exit("no %s: cmake --build %s --target imap_list_bench" % (binary, build))
    if shutil.which("dovecot") is None:
        sys.exit("dovecot is missing: run scripts/setup.sh")
    if os.geteuid() != 0:
        sys.exit("run as root: the server reads its mail as the user nobody")

    server = Dovecot(args.messages)
    try:
        server.start()
        env = dict(os.environ, QN_BENCH_IMAP_PORT=str(server.imap_port),
                   QN_BENCH_IMAP_USER=USER, QN_BENCH_IMAP_PASSWORD=PASSWORD,
                   QN_BENCH_IMAP_COUNT=str(args.messages))
        imap = imaplib.IMAP4("127.0.0.1", server.imap_port)
        imap.login(USER, PASSWORD)
        status, data = imap.select("INBOX", readonly=True)
        if status != "OK" or int(data[0]) != args.messages:
            raise RuntimeError("the inbox holds %s messages" % data[0])
        # Warm-up: the server indexes the new files and caches the fields.
        server_fetch_ms(imap, args.messages)
        client_ms(binary, "BM_ImapListFromServer", env)

        measures = {
            "server": lambda: server_fetch_ms(imap, args.messages),
            "cold": lambda: client_ms(binary, "BM_ImapListFromServer", env),
            "saved": lambda: client_ms(binary, "BM_ImapListSaved", env),
        }
        samples = {name: [] for name in measures}
        order = list(measures)
        for round_number in range(args.rounds):
            # Alternating orders, so that no measure always follows the same one.
            for name in order if round_number % 2 == 0 else reversed(order):
                samples[name].append(measures[name]())
        imap.logout()
    finally:
        server.stop()

    median = {name: statistics.median(values) for name, values in samples.items()}
    # The ratios are taken round by round, each against the anchor of its own
    # round, then their median: a slower spell of the machine cancels out.
    ratio = {
        name: statistics.median(v / a for v, a in zip(samples[name], samples["server"]))
        for name in samples
    }
    print("%d messages, %d rounds; ms per listing (median) and the median of the"
          " rounds' ratios to the server's answer" % (args.messages, args.rounds))
    labels = {
        "server": "server: FETCH answered to imaplib",
        "cold": "client: GetMessageList from server",
        "saved": "client: list from the saved copy",
    }
    for name in ("server", "cold", "saved"):
        print("  %-36s %9.2f ms  x%6.3f   samples %s" % (
            labels[name], median[name], ratio[name],
            " ".join("%.1f" % v for v in samples[name])))
    print("  client from server / from saved copy: x%.1f" % statistics.median(
        c / s for c, s in zip(samples["cold"], samples["saved"])))

if __name__ == "__main__":
    main()
