#!/usr/bin/python3
"""Sessions where little changed on the mail server, against their floors.

For each mailbox size starts a private dovecot (the demo's configuration,
free high ports, a temporary folder) whose inbox holds that many Japanese
messages, laid as files straight into its Maildir, and alternates for
--rounds rounds:

  imap floor    a raw client's LOGIN, SELECT, UID FETCH last+1:* UID, LOGOUT
  imap refresh  the IMAP4 client's session that refreshes the list the last
                one saved, nothing new on the server (per build)
  pop3 floor    a raw client's USER, PASS, RETR of every message, QUIT
  pop3 first    the POP3 client's first listing, which takes every message
                in (LeaveOnServer, empty folders each time; per build)

Each figure is the mean of a few whole sessions in one run of
changed_mail_bench; the ratios are taken round by round against the floor of
the same round, and their median printed. --build NAME=DIR, given more than
once, measures several builds in the same rounds (say one of the code
before a change, with this file's bench copied in, and one after).

Must run as root, like the demo mail server.

  bench/changed_mail_vs_floor.py
  bench/changed_mail_vs_floor.py --imap 10000,50000 --pop3 1000,10000 \\
      --build before=/tmp/old/build --build after=build
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from imap_list_vs_server import PASSWORD, ROOT, USER, Dovecot, client_ms  # noqa: E402


def measure(builds, protocol, count, rounds):
    floor_name, client_name = {
        "imap": ("BM_ImapNewUidsFloor", "BM_ImapRefresh"),
        "pop3": ("BM_Pop3RetrFloor", "BM_Pop3FirstFetch"),
    }[protocol]
    server = Dovecot(count)
    try:
        server.start()
        env = dict(os.environ, QN_BENCH_IMAP_PORT=str(server.imap_port),
                   QN_BENCH_POP3_PORT=str(server.pop3_port), QN_BENCH_USER=USER,
                   QN_BENCH_PASSWORD=PASSWORD, QN_BENCH_COUNT=str(count))
        first = next(iter(builds.values()))
        measures = {"floor": lambda: client_ms(first, floor_name, env)}
        for name, binary in builds.items():
            measures[name] = lambda binary=binary: client_ms(binary, client_name, env)
        # Warm-up: the server indexes the new files and caches what it reads.
        for run in measures.values():
            run()
        samples = {name: [] for name in measures}
        order = list(measures)
        for round_number in range(rounds):
            # Alternating orders, so that no measure always follows the same one.
            for name in order if round_number % 2 == 0 else reversed(order):
                samples[name].append(measures[name]())
    finally:
        server.stop()
    label = {"imap": "IMAP4 refresh, nothing new", "pop3": "POP3 first login"}[protocol]
    print("%s, %d messages, %d rounds: ms per session (median), median ratio to the floor"
          % (label, count, rounds))
    for name, values in samples.items():
        ratio = statistics.median(v / f for v, f in zip(values, samples["floor"]))
        print("  %-8s %10.2f ms  x%6.2f   samples %s" % (
            name, statistics.median(values), ratio, " ".join("%.1f" % v for v in values)))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--imap", default="10000,50000", help="IMAP4 mailbox sizes")
    parser.add_argument("--pop3", default="1000,10000", help="POP3 mailbox sizes")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", action="append", default=[], metavar="NAME=DIR")
    args = parser.parse_args()
    builds = {}
    for given in args.build or ["this=" + os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))]:
        name, _, folder = given.partition("=")
        binary = os.path.join(folder, "bench", "changed_mail_bench")
        if not os.access(binary, os.X_OK):
            sys.exit("no %s: cmake --build %s --target changed_mail_bench" % (binary, folder))
        builds[name] = binary
    if shutil.which("dovecot") is None:
        sys.exit("dovecot is missing: run scripts/setup.sh")
    if os.geteuid() != 0:
        sys.exit("run as root: the server reads its mail as the user nobody")
    for protocol, sizes in (("imap", args.imap), ("pop3", args.pop3)):
        for count in (int(n) for n in sizes.split(",") if n):
            measure(builds, protocol, count, args.rounds)


if __name__ == "__main__":
    main()
