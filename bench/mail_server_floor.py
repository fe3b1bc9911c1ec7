"""The mail server's side of the benchmark: floor sessions for
bench/mail_floor_client, and python's own clients where one is wanted.

  pop3_retr_script  the session a plain client needs to fetch every message:
                    USER, PASS, RETR of each, QUIT
  imap_new_uids_script  the session of a refresh that asks only for messages
                    above the last UID seen, when there are none: LOGIN,
                    SELECT, UID FETCH of the UIDs above it (the server answers
                    with the last one only), LOGOUT; no header is fetched
  run_floor_client  runs bench/mail_floor_client on a script: its rate, round
                    times and CPU a round
  poplib_rate       the same POP3 script through python's poplib in threads,
                    to show what the C client gains over it
  smtp_send         one message through smtplib

Standard library only.
"""
import imaplib
import poplib
import re
import smtplib
import subprocess
import tempfile
import threading
import time

TIMEOUT = 120


def pop3_retr_script(user, password, count):
    return [["USER " + user, "PASS " + password] + ["RETR %d" % n for n in range(1, count + 1)]
            + ["QUIT"]]


def imap_new_uids_script(user, password, last_uid):
    # Headers only for UIDs above the last: with nothing new, none. (Asking
    # for the last message's headers anyway took dovecot seconds at 10,000
    # messages, a cost no such client pays.)
    return [["a1 LOGIN %s %s" % (user, password), "a2 SELECT INBOX",
             "a3 UID FETCH %d:* (UID FLAGS)" % (last_uid + 1), "a4 LOGOUT"]]


def imap_last_uid(port, user, password):
    """The highest UID of the inbox (UIDNEXT - 1 need not be one)."""
    imap = imaplib.IMAP4("127.0.0.1", port, timeout=TIMEOUT)
    try:
        imap.login(user, password)
        imap.select("INBOX", readonly=True)
        status, data = imap.uid("SEARCH", "ALL")
        if status != "OK":
            raise RuntimeError("UID SEARCH: %r" % data)
        uids = [int(x) for x in data[0].split()]
        return max(uids) if uids else 0
    finally:
        imap.logout()


def script_text(sessions):
    """SESSIONS (lists of command lines) as the floor client reads them."""
    return "\n--\n".join("\n".join(lines) for lines in sessions) + "\n"


def run_floor_client(client, protocol, port, sessions, connections=1, seconds=None, rounds=None):
    """The floor client's figures: rate (rounds/s), median, low, high (s a round)."""
    with tempfile.NamedTemporaryFile("w", prefix="qn-floor-", suffix=".txt") as script:
        script.write(script_text(sessions))
        script.flush()
        command = [client, "--port", str(port), "--protocol", protocol, "--script", script.name,
                   "--connections", str(connections)]
        command += ["--seconds", str(seconds)] if seconds else ["--rounds", str(rounds or 1)]
        done = subprocess.run(command, capture_output=True, text=True, timeout=1800)
    if done.returncode != 0:
        raise RuntimeError("floor client: %s" % done.stderr.strip())
    m = re.search(r"rounds (\d+) .* rate ([\d.]+)/s median_ms ([\d.]+) min_ms ([\d.]+) "
                  r"max_ms ([\d.]+) cpu_ms ([\d.]+)", done.stdout)
    return dict(rate=float(m.group(2)), median=float(m.group(3)) / 1000,
                low=float(m.group(4)) / 1000, high=float(m.group(5)) / 1000,
                cpu=float(m.group(6)) / 1000 / int(m.group(1)))


def pop3_multi_line(command):
    word = command.split(" ", 1)[0].upper()
    return word in ("RETR", "TOP", "CAPA") or command.upper() in ("LIST", "UIDL")


def poplib_round(port, sessions):
    for lines in sessions:
        pop = poplib.POP3("127.0.0.1", port, timeout=TIMEOUT)
        try:
            for line in lines:
                if pop3_multi_line(line):
                    pop._longcmd(line)
                else:
                    pop._shortcmd(line)
        finally:
            pop.close()


def poplib_rate(port, sessions, clients, seconds):
    """Rounds of SESSIONS per second across CLIENTS threads of poplib, and
    the CPU seconds the process spent a round."""
    done = [0] * clients
    failed = []
    deadline = time.monotonic() + seconds

    def client(i):
        while time.monotonic() < deadline:
            try:
                poplib_round(port, sessions)
            except (OSError, poplib.error_proto) as e:
                failed.append(repr(e))
                return
            done[i] += 1

    start, cpu = time.monotonic(), time.process_time()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failed:
        raise RuntimeError("%d clients failed, first: %s" % (len(failed), failed[0]))
    rounds = max(sum(done), 1)
    return dict(rate=sum(done) / (time.monotonic() - start),
                cpu=(time.process_time() - cpu) / rounds)


def smtp_send(port, sender, recipient, message):
    """Seconds to hand MESSAGE (bytes) over in one SMTP session."""
    start = time.perf_counter()
    with smtplib.SMTP("127.0.0.1", port, timeout=TIMEOUT) as smtp:
        smtp.sendmail(sender, [recipient], message)
    return time.perf_counter() - start

