#!/usr/bin/python3
"""The floor: what the mail server alone takes for one user's mailbox.

  retr     one session (USER/PASS, UIDL, RETR of every message, QUIT): the
           time of all RETRs
  uidl     the time of UIDL alone in that session
  sessions USER/PASS/UIDL/QUIT sessions per second for SECONDS, at 1 and at 8
           clients (threads)

With --imap-port, also over IMAP4 (LOGIN, SELECT INBOX, then):
  imap_fetch  UID FETCH of every whole message
  imap_list   UID FETCH of every message's UID and size, the list a
              refresh compares

Prints one line per figure, "name value unit". Standard library only; the
functions serve bench/service_bench.py too.

  mail_server_floor.py PORT USER PASSWORD [--seconds 5] [--clients 1,8]
                       [--imap-port PORT]
"""
import argparse
import imaplib
import poplib
import smtplib
import sys
import threading
import time

TIMEOUT = 120


def login(port, user, password):
    pop = poplib.POP3("127.0.0.1", port, timeout=TIMEOUT)
    pop.user(user)
    pop.pass_(password)
    return pop


def retr_all(port, user, password):
    """Seconds for UIDL, seconds for every RETR, messages, bytes."""
    pop = login(port, user, password)
    try:
        start = time.perf_counter()
        _, listing, _ = pop.uidl()
        uidl = time.perf_counter() - start
        total = 0
        start = time.perf_counter()
        for line in listing:
            number = int(line.split()[0])
            _, lines, octets = pop.retr(number)
            total += octets
        retr = time.perf_counter() - start
    finally:
        pop.quit()
    return uidl, retr, len(listing), total


def uidl_session(port, user, password):
    """Seconds for one whole USER/PASS/UIDL/QUIT session."""
    start = time.perf_counter()
    pop = login(port, user, password)
    pop.uidl()
    pop.quit()
    return time.perf_counter() - start


def retr_one(port, user, password, number):
    """Seconds for the RETR of message NUMBER, and its octets."""
    pop = login(port, user, password)
    try:
        start = time.perf_counter()
        _, _, octets = pop.retr(number)
        return time.perf_counter() - start, octets
    finally:
        pop.quit()


def imap_times(port, user, password):
    """Seconds for UID FETCH of every whole message, seconds for UID FETCH of
    every UID and size, messages, bytes."""
    imap = imaplib.IMAP4("127.0.0.1", port, timeout=TIMEOUT)
    try:
        imap.login(user, password)
        imap.select("INBOX", readonly=True)
        start = time.perf_counter()
        status, data = imap.uid("FETCH", "1:*", "(BODY.PEEK[])")
        fetch = time.perf_counter() - start
        if status != "OK":
            raise RuntimeError("UID FETCH: %r" % data)
        messages = [item for item in data if isinstance(item, tuple)]
        total = sum(len(item[1]) for item in messages)
        start = time.perf_counter()
        status, listing = imap.uid("FETCH", "1:*", "(UID RFC822.SIZE)")
        uid_list = time.perf_counter() - start
        if status != "OK":
            raise RuntimeError("UID FETCH: %r" % listing)
        imap.close()
    finally:
        imap.logout()
    return fetch, uid_list, len(messages), total


def smtp_send(port, sender, recipient, message):
    """Seconds to hand MESSAGE (bytes) over in one SMTP session."""
    start = time.perf_counter()
    with smtplib.SMTP("127.0.0.1", port, timeout=TIMEOUT) as smtp:
        smtp.sendmail(sender, [recipient], message)
    return time.perf_counter() - start


def session_rate(port, user, password, clients, seconds):
    """Completed USER/PASS/UIDL/QUIT sessions per second across CLIENTS threads."""
    done = [0] * clients
    failed = []
    deadline = time.monotonic() + seconds

    def client(i):
        while time.monotonic() < deadline:
            try:
                pop = login(port, user, password)
                pop.uidl()
                pop.quit()
            except (OSError, poplib.error_proto) as e:
                failed.append(repr(e))
                return
            done[i] += 1

    start = time.monotonic()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failed:
        raise RuntimeError("%d clients failed, first: %s" % (len(failed), failed[0]))
    return sum(done) / (time.monotonic() - start)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("port", type=int)
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--clients", default="1,8")
    parser.add_argument("--imap-port", type=int)
    args = parser.parse_args()
    # A first pass warms the server's index and the page cache, as a mailbox
    # in daily use would be.
    retr_all(args.port, args.user, args.password)
    uidl, retr, count, total = retr_all(args.port, args.user, args.password)
    print("messages %d count" % count)
    print("bytes %d B" % total)
    print("uidl %.1f ms" % (uidl * 1000))
    print("retr %.1f ms" % (retr * 1000))
    if args.imap_port:
        imap_times(args.imap_port, args.user, args.password)
        fetch, uid_list, count, total = imap_times(args.imap_port, args.user, args.password)
        print("imap_fetch %.1f ms" % (fetch * 1000))
        print("imap_list %.1f ms" % (uid_list * 1000))
    for clients in (int(x) for x in args.clients.split(",")):
        rate = session_rate(args.port, args.user, args.password, clients, args.seconds)
        print("sessions_%d %.1f /s" % (clients, rate))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
