#!/usr/bin/python3
"""The whole service against the mail server alone, as one table.

bench/run.sh starts the peers and calls this with their ports. Every flow
runs REPEATS times in turns with its floor (the order swapped each time) and
shows the medians with the range of the REPEATS ratios.

A floor is the mail server's time for the very dialogue qnhttpd holds with it
for that page, on the same mailbox: the dialogue is captured once through a
logging relay (bench/dialogue_capture.py; the user's server port points at
it for that one request only) and replayed by bench/mail_floor_client, a
plain C++ client driven with as many connections as wrk drives qnhttpd.
Where the goal is a session qnhttpd does not hold yet, the floor is that
session: a first login against USER/PASS/RETR of every message/QUIT, an
IMAP4 refresh against one that asks only for UIDs above the last one seen.

  POP3 and IMAP4 rows, per mailbox size:
    login first      a new user's login and list (POP3: every message fetched)
    login later      the same user again, nothing new
    MailList saved, MailList refresh   one request each
    refresh vs new UIDs   (IMAP4) the refresh against the new-UIDs session
  sized messages (POP3): OpenMail first and cached of each --sizes, Download;
    the peak memory growth of a first login and of the first OpenMail of the
    largest, each in a qnhttpd started fresh for it (VmHWM after the row
    less the resident size at the start), against the bytes of the mail
  SendMailNoAttach (floor: smtplib), GenerateHtml, static file
  rates            wrk at 1, 8 and 64 connections: requests/s, p50, p99 and
                   qnhttpd's CPU per request against the floor client's
                   sessions/s at as many connections
  crowds           in a qnhttpd started fresh for each row: 50 concurrent
                   Downloads of the largest sized message (resident growth),
                   and 600 slow reconnecting connections from 600 addresses
                   beside a client that logs in and lists (its success)
  floor client check   the C client against python's poplib on one session

Dovecot users: m<N>_<i> (POP3) and i<N>_1 (IMAP4) hold the same N messages;
sized_<i> holds one message of each size. Standard library only, besides wrk
and the floor client.
"""
import argparse
import contextlib
import http.client
import math
import os
import re
import signal
import statistics
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_capacity as capacity  # noqa: E402
import mail_server_floor as floor  # noqa: E402
import soak_driver  # noqa: E402
from dialogue_capture import DialogueCapture  # noqa: E402

# A first login of 10,000 messages takes a minute or more.
HTTP_TIMEOUT = 900
WRK_LUA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wrk_session.lua")
CACHED_OPENS = 3
SINGLE_REQUESTS = 20
SEND_REPEATS = 5
# A kept connection idle longer is not used again.
IDLE_SECONDS = 1.0
# Rounds of a captured session the floor client times for one figure.
FLOOR_ROUNDS = 5
# The goals the table is read against.
RATE_GOAL = 0.8
TIME_GOAL = 2.0
CPU_GOAL_MS = 2.0


class Session(soak_driver.Session):
    """The soak client with a timeout long enough for a first login."""

    used = 0.0
    timeout = HTTP_TIMEOUT

    def post(self, kind, target, fields, check):
        # The server may close a connection left idle (a capture, a long
        # floor): one idle that long starts again.
        if self.conn is not None and time.monotonic() - self.used > IDLE_SECONDS:
            self.close()
        if self.conn is None:
            self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=self.timeout)
        try:
            return super().post(kind, target, fields, check)
        finally:
            self.used = time.monotonic()

    def open_mail(self, seq, uid):
        return self.post("open", "qnpull?OpenMail",
                         self.fields(Mailbox="inbox", SeqNo=seq, UID=uid),
                         lambda r, p: soak_driver.offers(p, b"qnpost", b"OpenForward"))

    def download(self, seq, uid):
        return self.post("download", "qnpull?Download",
                         self.fields(Mailbox="inbox", SeqNo=seq, UID=uid), lambda r, p: True)

    def send_text(self, to, subject, body):
        self.post("send", "qnpost?SendMailNoAttach",
                  self.fields(Next="sent.kpx", txToAddress=to, txSubject=subject,
                              taMessageBody=body),
                  lambda r, p: soak_driver.SENT_TITLE in p)


class Table:
    COLUMNS = ("flow", "mails", "value", "floor", "ratio", "range", "p50 ms", "p99 ms",
               "cpu ms/req", "exp")
    WIDTHS = (32, 6, 11, 11, 7, 12, 8, 8, 10, 9)

    def __init__(self):
        self.rows = []
        self.goals = []  # (goal, ratio text, met)

    def add(self, flow, mails="", value="", floor_value="", ratio="", spread="", p50="", p99="",
            cpu="", exp=""):
        self.rows.append((flow, mails, value, floor_value, ratio, spread, p50, p99, cpu, exp))
        print("  " + " | ".join(str(x) for x in self.rows[-1] if x != ""), file=sys.stderr,
              flush=True)

    def goal(self, text, figure, met):
        self.goals.append((text, figure, met))

    def print(self):
        def line(cells):
            first = cells[0].ljust(self.WIDTHS[0])
            rest = [str(c).rjust(w) for c, w in zip(cells[1:], self.WIDTHS[1:])]
            return (first + " " + " ".join(rest)).rstrip()

        print(line(self.COLUMNS))
        print("-" * (sum(self.WIDTHS) + len(self.WIDTHS) - 1))
        for row in self.rows:
            print(line(row))
        if self.goals:
            print()
            print("goals")
            for text, figure, met in self.goals:
                print("  %-58s %16s  %s" % (text, figure, "met" if met else "NOT MET"))


def ms(seconds):
    return "%.1f ms" % (seconds * 1000) if seconds < 10 else "%.0f ms" % (seconds * 1000)


def ratio(value, floor_value):
    return "%.2fx" % (value / floor_value) if floor_value else ""


def spread(ratios):
    """The range of the per-round ratios, "[low..high]"."""
    return "[%.2f..%.2f]" % (min(ratios), max(ratios)) if ratios else ""


def mails_label(count):
    return "%dk" % (count // 1000) if count >= 1000 and count % 1000 == 0 else str(count)


def exponent(small, large, small_count, large_count):
    return math.log(large / small) / math.log(large_count / small_count)


def alternate(repeats, qn, floor_run):
    """qn(r) and floor_run(r) in turns, the order swapped every repeat: the
    lists of what each returned."""
    qs, fs = [], []
    for r in range(repeats):
        steps = [(qs, qn), (fs, floor_run)]
        if r % 2:
            steps.reverse()
        for out, run in steps:
            out.append(run(r))
    return qs, fs


def timed(run):
    start = time.perf_counter()
    result = run()
    return time.perf_counter() - start, result


def proc_field(pid, name):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no %s for pid %d" % (name, pid))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def set_key(path, key, value):
    """KEY=VALUE in an ini file of CRLF lines, in place."""
    with open(path, "rb") as f:
        text = f.read()
    line = ("%s=%s\r\n" % (key, value)).encode("ascii")
    pattern = re.compile(rb"^" + key.encode("ascii") + rb"=[^\r\n]*\r?\n", re.M)
    text = pattern.sub(lambda m: line, text) if pattern.search(text) else text + line
    with open(path, "wb") as f:
        f.write(text)


@contextlib.contextmanager
def ini_keys(path, **keys):
    """The ini file with KEYS set while the block runs, as it was after."""
    with open(path, "rb") as f:
        original = f.read()
    # Each version gets a time of its own, so a reader that keeps the file
    # until it changes sees both changes.
    now = time.time()
    try:
        for key, value in keys.items():
            set_key(path, key, value)
        os.utime(path, (now - 3600, now - 3600))
        yield
    finally:
        with open(path, "wb") as f:
            f.write(original)
        os.utime(path, (now, now))


class Bench:
    def __init__(self, args):
        self.a = args
        self.profiled = []
        self.traced = []
        self.table = Table()
        self.sizes = [int(x) for x in args.sizes.split(",")]
        self.growth = {}  # flow -> {count: (qn, floor)}
        self.goal_ratios = {}  # row name -> ratio

    def pop3_users(self, count):
        return ["m%d_%d" % (count, i + 1) for i in range(self.a.repeats)]

    def sized_users(self):
        return ["sized_%d" % (i + 1) for i in range(self.a.repeats)]

    def session(self, user, port=None):
        return Session(port or self.a.http, user, self.a.password, user, soak_driver.Stats())

    def logged_in(self, user):
        s = self.session(user)
        s.login()
        return s

    def log(self, text):
        print("%s %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)

    def server_port(self, protocol):
        return self.a.imap if protocol == "imap" else self.a.pop3

    # ---- floors ----------------------------------------------------------
    def user_ini(self, user):
        path = os.path.join(self.a.install, "users", user, "userinfo.ini")
        if not os.path.exists(path):
            raise RuntimeError("no settings of %s at %s" % (user, path))
        return path

    def captured(self, user, protocol, action):
        """The sessions qnhttpd holds with the mail server while ACTION runs,
        its command lines each: the user's server port points at a logging
        relay for that while."""
        with DialogueCapture(self.server_port(protocol)) as relay:
            with ini_keys(self.user_ini(user), RcvPortNumber=relay.port):
                action()
        sessions = relay.sessions()
        if not sessions:
            raise RuntimeError("%s: qnhttpd said nothing to the mail server" % user)
        self.log("  captured: " + " | ".join("; ".join(mask(line) for line in lines)
                                             for lines in sessions))
        return sessions

    def floor_time(self, protocol, sessions, rounds=FLOOR_ROUNDS):
        return floor.run_floor_client(self.a.floor_client, protocol, self.server_port(protocol),
                                      sessions, rounds=rounds)["median"]

    def floor_rate(self, protocol, sessions, connections):
        return floor.run_floor_client(self.a.floor_client, protocol, self.server_port(protocol),
                                      sessions, connections=connections,
                                      seconds=self.a.seconds)["rate"]

    def time_row(self, flow, count, qs, fs):
        """A row of times: medians, the ratio and the range of the rounds' ratios."""
        q, f = statistics.median(qs), statistics.median(fs)
        self.growth.setdefault(flow, {})[count] = (q, f)
        exp = ""
        if count != self.a.small and self.a.small in self.growth[flow]:
            q0, f0 = self.growth[flow][self.a.small]
            exp = "%.2f/%.2f" % (exponent(q0, q, self.a.small, count),
                                 exponent(f0, f, self.a.small, count))
        self.table.add(flow, mails_label(count) if count else "", ms(q), ms(f), ratio(q, f),
                       spread([x / y for x, y in zip(qs, fs)]), exp=exp)
        return q / f

    # ---- mailbox flows ---------------------------------------------------
    def warm_pop3(self, users, count):
        """One RETR pass per user: the mail server's index and the page
        cache warm, as for a mailbox in daily use."""
        for user in users:
            floor.run_floor_client(self.a.floor_client, "pop3", self.a.pop3,
                                   floor.pop3_retr_script(user, self.a.password, count))

    def first_login(self, user):
        s = self.session(user)
        seconds, rows = timed(lambda: (s.login(), s.listed("list", "inbox", 1))[1])
        if not rows:
            raise RuntimeError("%s: first list shows no messages" % user)
        s.logout()
        return seconds

    def later_flows(self, protocol, count, user):
        """Login later, MailList saved and refresh against their own sessions."""
        label = protocol.upper().replace("IMAP", "IMAP4") + " "

        def later(action=lambda run: run()):
            """Login and list, through ACTION; the logout after is no part
            of it."""
            s = self.session(user)
            result = action(lambda: (s.login(), s.listed("list", "inbox", 1)))
            s.logout()
            return result

        self.log("%s%d: later logins" % (label, count))
        later()
        sessions = later(lambda run: self.captured(user, protocol, run))
        qs, fs = alternate(self.a.repeats, lambda r: later(lambda run: timed(run)[0]),
                           lambda r: self.floor_time(protocol, sessions))
        self.time_row(label + "login later", count, qs, fs)

        self.log("%s%d: MailList" % (label, count))
        s = self.logged_in(user)
        results = {}
        for name, refresh in (("MailList saved", 0), ("MailList refresh", 1)):
            s.listed("list", "inbox", refresh)
            sessions = self.captured(user, protocol, lambda: s.listed("list", "inbox", refresh))
            qs, fs = alternate(self.a.repeats, lambda r: timed(
                lambda: s.listed("list", "inbox", refresh))[0],
                lambda r: self.floor_time(protocol, sessions))
            results[name] = qs
            self.time_row(label + name, count, qs, fs)
        s.logout()
        return results

    def pop3_flows(self, count):
        users = self.pop3_users(count)
        self.log("POP3 %d: warming the mail server" % count)
        self.warm_pop3(users, count)
        self.log("POP3 %d: first logins" % count)
        qs, fs = alternate(self.a.repeats, lambda r: self.first_login(users[r]),
                           lambda r: self.floor_time("pop3", floor.pop3_retr_script(
                               users[r], self.a.password, count), rounds=1))
        self.time_row("POP3 login first (vs RETR all)", count, qs, fs)
        self.goal("POP3 first login of %s within %.0fx C RETR" % (mails_label(count), TIME_GOAL),
                  qs, fs, lambda x: x <= TIME_GOAL)
        self.later_flows("pop3", count, users[0])

    def imap_flows(self, count):
        user = "i%d_1" % count
        self.log("IMAP4 %d: warming the mail server, first login" % count)
        floor.imap_last_uid(self.a.imap, user, self.a.password)
        # A new user takes the system's settings: over IMAP4 for these.
        with ini_keys(self.a.system_ini, RcvProtocol="IMAP4", RcvAuthType="NONE",
                      RcvPortNumber=self.a.imap):
            seconds = self.first_login(user)
        self.table.add("IMAP4 login first", mails_label(count), ms(seconds))
        results = self.later_flows("imap", count, user)
        if count < self.a.large:
            return
        last = floor.imap_last_uid(self.a.imap, user, self.a.password)
        new_uids = floor.imap_new_uids_script(user, self.a.password, last)
        fs = [self.floor_time("imap", new_uids) for _ in range(self.a.repeats)]
        qs = results["MailList refresh"]
        self.time_row("IMAP4 refresh vs new UIDs only", count, qs, fs)
        self.goal("IMAP4 refresh, nothing new, %s, within %.0fx new UIDs only"
                  % (mails_label(count), TIME_GOAL), qs, fs, lambda x: x <= TIME_GOAL)

    def goal(self, text, qs, fs, met):
        """A goal on the median ratio, with the range of the rounds."""
        ratios = [q / f for q, f in zip(qs, fs)]
        r = statistics.median(qs) / statistics.median(fs)
        self.table.goal(text, "%.2fx %s" % (r, spread(ratios)), met(r))

    # ---- single messages -------------------------------------------------
    def sized_rows(self, session):
        """(seq, uid) of each sized message, smallest first: the list shows
        the server's ids, so they match its UIDL."""
        rows = session.listed("list", "inbox", 1)
        pop = floor.poplib.POP3("127.0.0.1", self.a.pop3, timeout=floor.TIMEOUT)
        try:
            pop.user(session.user)
            pop.pass_(self.a.password)
            _, listing, _ = pop.uidl()
        finally:
            pop.quit()
        by_uid = {line.split()[1].decode(): int(line.split()[0]) for line in listing}
        found = {}
        for seq, uid in rows:
            if uid in by_uid:
                found[by_uid[uid]] = (seq, uid)
        if sorted(found) != list(range(1, len(self.sizes) + 1)):
            raise RuntimeError("list rows %r do not match the server's ids %r" % (rows, by_uid))
        return [found[n] for n in sorted(found)]

    @contextlib.contextmanager
    def fresh_qnhttpd(self, name, build=None, options=()):
        """A qnhttpd of its own on the same installation: (pid, port). BUILD:
        (binary, modules folder), this build's when None."""
        qnhttpd, modules = build or (self.a.qnhttpd, self.a.modules)
        out_path = os.path.join(self.a.work, name + ".out")
        with open(out_path, "w") as out, open(os.path.join(self.a.work, name + ".log"),
                                               "w") as log:
            process = subprocess.Popen(
                [qnhttpd, "--install", self.a.install, "--listen", "127.0.0.1:0",
                 "--modules", modules] + list(options), stdout=out, stderr=log,
                env=dict(os.environ, QUORVANE_REGISTRY=os.path.join(self.a.work,
                                                                    "no-registry.ini")))
        try:
            port = None
            for _ in range(100):
                with open(out_path) as f:
                    m = re.search(r"http://127\.0\.0\.1:(\d+)", f.read())
                if m or process.poll() is not None:
                    break
                time.sleep(0.1)
            if not m:
                raise RuntimeError("a fresh qnhttpd did not start; see %s" % out_path)
            port = int(m.group(1))
            yield process.pid, port
        finally:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def peak_growth(self, name, run):
        """The peak resident growth of RUN(port) in a fresh qnhttpd: VmHWM
        after it less the resident size before, so what an earlier row left
        in the heap hides nothing."""
        with self.fresh_qnhttpd(name) as (pid, port):
            # A page first, so the modules' start-up is neither timed nor
            # counted as the row's growth.
            self.get_times(self.a.generate_url, port, 1)
            before = proc_field(pid, "VmRSS")
            run(port)
            return proc_field(pid, "VmHWM") - before

    def message_flows(self):
        a = self.a
        users = self.sized_users()
        self.log("single messages: warming the mail server")
        self.warm_pop3(users, len(self.sizes))
        first = {n: [] for n in self.sizes}
        cached = {n: [] for n in self.sizes}
        floors = {n: [] for n in self.sizes}
        download, download_floor = [], []
        fetch, fetch_floor, fetch_growth, open_growth = [], [], [], []
        big = max(self.sizes)
        download_size = min(self.sizes, key=lambda n: abs(n - 1024 * 1024))

        def qn(r):
            s = self.session(users[r])
            rows = []

            def first_login(port):
                s.port = port
                start = time.perf_counter()
                s.login()
                rows.extend(self.sized_rows(s))
                fetch.append(time.perf_counter() - start)
                s.close()

            fetch_growth.append(self.peak_growth("fresh-login", first_login))
            for size, row in zip(self.sizes, rows):
                if size != big:
                    s.close()
                    s.port = a.http
                    first[size].append(timed(lambda: s.open_mail(*row))[0])
                    continue

                def open_big(port):
                    s.close()
                    s.port = port
                    first[size].append(timed(lambda: s.open_mail(*row))[0])
                    s.close()

                open_growth.append(self.peak_growth("fresh-open", open_big))
            s.close()
            s.port = a.http
            for size, row in zip(self.sizes, rows):
                cached[size].append(statistics.median(
                    timed(lambda: s.open_mail(*row))[0] for _ in range(CACHED_OPENS)))
            row = rows[self.sizes.index(download_size)]
            seconds, body = timed(lambda: s.download(*row))
            if len(body) < download_size * 0.9:
                raise RuntimeError("Download gave %d bytes" % len(body))
            download.append(seconds)
            s.logout()

        def floor_run(r):
            for number, size in enumerate(self.sizes, 1):
                one = [["USER " + users[r], "PASS " + a.password, "RETR %d" % number, "QUIT"]]
                floors[size].append(self.floor_time("pop3", one))
            download_floor.append(floors[download_size][-1])
            fetch_floor.append(self.floor_time(
                "pop3", floor.pop3_retr_script(users[r], a.password, len(self.sizes))))

        self.log("single messages: OpenMail and Download")
        alternate(a.repeats, qn, floor_run)
        self.time_row("login first, sized messages", 0, fetch, fetch_floor)
        total = sum(self.sizes)
        self.growth_row("  its peak growth, fresh qnhttpd", fetch_growth, total)
        for size in self.sizes:
            for name, values in (("first", first[size]), ("cached", cached[size])):
                self.time_row("OpenMail %s %s (vs RETR)" % (size_label(size), name), 0, values,
                              floors[size])
        self.time_row("Download %s (vs RETR)" % size_label(download_size), 0, download,
                      download_floor)
        self.growth_row("OpenMail %s first peak growth" % size_label(big), open_growth, big)

    def growth_row(self, flow, growths, octets):
        g = statistics.median(growths)
        self.table.add(flow, "", mb(g), mb(octets), ratio(g, octets),
                       spread([x / octets for x in growths]))

    # ---- sending and pages -----------------------------------------------
    def send_flow(self):
        a = self.a
        self.log("SendMailNoAttach")
        s = self.logged_in(self.pop3_users(a.small)[0])
        subject = "見積書の送付について"
        body = "".join(send_body_lines())
        message = japanese_message(subject, body)

        def qn(r):
            return timed(lambda: s.send_text("peer@example.com", subject, body))[0]

        def floor_run(r):
            return floor.smtp_send(a.smtp, "bench@example.com", "peer@example.com", message)

        qs, fs = alternate(SEND_REPEATS, qn, floor_run)
        s.logout()
        self.time_row("SendMailNoAttach (vs smtplib)", 0, qs, fs)

    def get_times(self, path, port=None, requests=SINGLE_REQUESTS):
        conn = http.client.HTTPConnection("127.0.0.1", port or self.a.http, timeout=60)
        times = []
        try:
            for _ in range(requests):
                start = time.perf_counter()
                conn.request("GET", path, headers={"User-Agent": soak_driver.AGENT})
                reply = conn.getresponse()
                body = reply.read()
                times.append(time.perf_counter() - start)
                if reply.status != 200 or b"[E_" in body:
                    raise RuntimeError("GET %s: status %d" % (path, reply.status))
        finally:
            conn.close()
        return statistics.median(times)

    def page_flows(self):
        self.log("GenerateHtml and the static file")
        self.table.add("GenerateHtml login.kpx", "", ms(self.get_times(self.a.generate_url)))
        self.table.add("static file", "", ms(self.get_times(self.a.static_url)))

    # ---- rates -----------------------------------------------------------
    def wrk(self, path, conns, env, server=None):
        """wrk on PATH of SERVER ((port, pid): qnhttpd unless given)."""
        port, pid = server or (self.a.http, self.a.pid)
        threads = min(conns, 4)
        command = ["wrk", "-t%d" % threads, "-c%d" % conns, "-d%ss" % self.a.seconds,
                   "--timeout", "30s", "--latency", "-s", WRK_LUA,
                   "http://127.0.0.1:%d%s" % (port, path)]
        before = cpu_seconds(pid)
        perf = self.perf_record(path, conns, pid, env)
        trace = self.trace_calls(path, conns, pid, env)
        out = subprocess.run(command, env=dict(os.environ, **env), capture_output=True,
                             text=True, timeout=self.a.seconds + 120, check=True).stdout
        cpu = cpu_seconds(pid) - before
        if perf:
            perf.wait(timeout=60)
        requests = int(re.search(r"(\d+) requests in", out).group(1))
        if trace:
            self.write_calls_per_request(trace, requests)
        bad = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
        errors = re.search(r"Socket errors: (.*)", out)
        if bad or errors:
            raise RuntimeError("wrk %s at %d: %s" % (path, conns, out))
        return dict(rps=float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)),
                    p50=latency_ms(re.search(r"\s50%\s+(\S+)", out).group(1)),
                    p99=latency_ms(re.search(r"\s99%\s+(\S+)", out).group(1)),
                    requests=requests, cpu=cpu)

    @staticmethod
    def first_run_name(seen, variable, path, conns, pid, env):
        """The file name (in the folder the environment VARIABLE names) for
        the first wrk run of a flow (path and session) at conns, numbered in
        the order the flows run; None without the variable or after that run."""
        folder = os.environ.get(variable)
        key = (path, conns, pid, env.get("QN_DIGEST"))
        if not folder or key in seen:
            return None
        seen.append(key)
        return os.path.join(folder, "%02d-%s-%d-%d" % (
            len(seen), re.sub(r"[^A-Za-z0-9]+", "_", path).strip("_"), conns, pid))

    def perf_record(self, path, conns, pid, env):
        """With PERF=DIR, perf records the server during the first wrk run of
        each flow into DIR (perf report -i FILE)."""
        name = self.first_run_name(self.profiled, "PERF", path, conns, pid, env)
        if not name:
            return None
        return subprocess.Popen(["perf", "record", "-q", "-F", "1999", "-g", "-p", str(pid),
                                 "-o", name + ".data", "--", "sleep", str(self.a.seconds)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def trace_calls(self, path, conns, pid, env):
        """With STRACE=DIR, strace counts the system calls of every thread of
        the server during the first wrk run of each flow (named as
        perf_record names them); the run is slowed, so its rates say nothing."""
        name = self.first_run_name(self.traced, "STRACE", path, conns, pid, env)
        if not name:
            return None
        out = name + ".strace"
        proc = subprocess.Popen(["strace", "-f", "-c", "-o", out, "-p", str(pid)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)  # attached to every thread before the first request
        return proc, out

    @staticmethod
    def write_calls_per_request(trace, requests):
        """Stops the count and writes beside it the calls per request, by kind."""
        proc, out = trace
        proc.send_signal(signal.SIGINT)
        proc.wait(timeout=60)
        counts = {}
        with open(out) as table:
            for line in table:
                cells = line.split()
                if len(cells) in (5, 6) and cells[3].isdigit() and cells[-1] != "total":
                    counts[cells[-1]] = int(cells[3])
        with open(out + ".per-request", "w") as summary:
            summary.write("requests %d, calls per request %.1f\n" %
                          (requests, sum(counts.values()) / max(requests, 1)))
            for call, n in sorted(counts.items(), key=lambda kv: -kv[1]):
                summary.write("%-20s %8.2f\n" % (call, n / max(requests, 1)))

    def rate_row(self, name, conns, mails, runs, rates):
        rps = [x["rps"] for x in runs]
        q, f = statistics.median(rps), statistics.median(rates) if rates else 0
        cpu = sum(x["cpu"] for x in runs) / sum(x["requests"] for x in runs) * 1000
        self.table.add(
            "%s @%d" % (name, conns), mails, "%.0f /s" % q, "%.0f /s" % f if f else "",
            ratio(q, f), spread([x / y for x, y in zip(rps, rates)]) if f else "",
            "%.2f" % statistics.median(x["p50"] for x in runs),
            "%.2f" % statistics.median(x["p99"] for x in runs), "%.2f" % cpu)
        return rps, cpu

    def rate_flows(self):
        a = self.a
        self.log("rates: sessions for the cookies and their dialogues")
        small = mails_label(a.small)
        pop3_user, imap_user = self.pop3_users(a.small)[0], "i%d_1" % a.small
        # Rates measured alone: the users' first logins, as their sections
        # would have made them.
        if not os.path.exists(os.path.join(a.install, "users", pop3_user)):
            self.first_login(pop3_user)
        if not os.path.exists(os.path.join(a.install, "users", imap_user)):
            with ini_keys(a.system_ini, RcvProtocol="IMAP4", RcvAuthType="NONE",
                          RcvPortNumber=a.imap):
                self.first_login(imap_user)
        pop3_lister = self.logged_in(pop3_user)
        pop3_lister.listed("list", "inbox", 0)
        imap_lister = self.logged_in(imap_user)
        imap_lister.listed("list", "inbox", 0)
        reader = self.logged_in(self.sized_users()[0])
        rows = self.sized_rows(reader)
        one_mb = min(range(len(self.sizes)), key=lambda i: abs(self.sizes[i] - 1024 * 1024))
        seq, uid = rows[one_mb]
        reader.open_mail(seq, uid)

        def form(s, **fields):
            return dict(QN_DIGEST=s.digest, QN_AGENT=soak_driver.AGENT,
                        QN_FORM=urllib.parse.urlencode(s.fields(**fields), encoding="cp932"))

        listing = dict(Mailbox="inbox", Refresh="0", SortType="0")
        plain = dict(QN_FORM="", QN_DIGEST="", QN_AGENT=soak_driver.AGENT)
        # name, mails, path, wrk environment, the check after, floor protocol and session
        flows = [
            ("POP3 MailList saved", small, "/bin/qnpull?MailList",
             form(pop3_lister, **listing), lambda: pop3_lister.listed("list", "inbox", 0),
             "pop3", self.captured(pop3_user, "pop3",
                                   lambda: pop3_lister.listed("list", "inbox", 0))),
            ("IMAP4 MailList saved", small, "/bin/qnpull?MailList",
             form(imap_lister, **listing), lambda: imap_lister.listed("list", "inbox", 0),
             "imap", self.captured(imap_user, "imap",
                                   lambda: imap_lister.listed("list", "inbox", 0))),
            ("OpenMail cached %s" % size_label(self.sizes[one_mb]), "", "/bin/qnpull?OpenMail",
             form(reader, Mailbox="inbox", SeqNo=seq, UID=uid),
             lambda: reader.open_mail(seq, uid), "pop3",
             self.captured(reader.user, "pop3", lambda: reader.open_mail(seq, uid))),
            ("Default page", "", a.default_url, plain, lambda: None, None, None),
            ("static file", "", a.static_url, plain, lambda: None, None, None),
        ]
        # With an earlier build beside it, each flow runs in turns on both
        # and on the floor.
        servers = [(a.http, a.pid)] + ([(a.before_http, a.before_pid)] if a.before_http else [])
        for conns in [int(x) for x in a.rate_conns.split(",")]:
            self.log("rates at %d connections" % conns)
            for name, mails, path, env, check, protocol, sessions in flows:
                runs = [[] for _ in servers]
                rates = []
                steps = [lambda s=s, out=out: out.append(self.wrk(path, conns, env, s))
                         for s, out in zip(servers, runs)]
                if protocol:
                    steps.append(lambda: rates.append(self.floor_rate(protocol, sessions, conns)))
                for r in range(a.repeats):
                    for step in steps[r % len(steps):] + steps[:r % len(steps)]:
                        step()
                rps, cpu = self.rate_row(name, conns, mails, runs[0], rates)
                if len(servers) > 1:
                    self.rate_row("  before: " + name, conns, mails, runs[1], rates)
                if conns == 8 and protocol:
                    self.goal("%s @8 at least %.1fx its floor" % (name, RATE_GOAL), rps, rates,
                              lambda x: x >= RATE_GOAL)
                if conns == 8 and name.startswith("POP3 MailList"):
                    self.table.goal("MailList saved %s: qnhttpd CPU per page at most %.0f ms"
                                    % (small, CPU_GOAL_MS), "%.2f ms" % cpu, cpu <= CPU_GOAL_MS)
                # The sessions still answer as they should after the load, on
                # new connections: the server may have closed the idle ones.
                for s in (pop3_lister, imap_lister, reader):
                    s.close()
                check()
        for s in (pop3_lister, imap_lister, reader):
            s.logout()

    def crowd_flows(self):
        """What a fresh qnhttpd holds under crowds of real sessions, for this
        build and the earlier one in turns: 50 concurrent Downloads of the
        10 MB message (an attachment makes up nearly all of it), read slowly,
        as resident growth; and 600 slow connections from 600 addresses,
        reopened as they are cut, while a normal client logs in and lists
        its saved mailbox again and again, as the share of those that
        succeed (with the default limits and with the connections held to
        512)."""
        a = self.a
        user = self.sized_users()[0]
        reader = self.logged_in(user)
        rows = self.sized_rows(reader)
        big = self.sizes.index(max(self.sizes))
        seq, uid = rows[big]
        # The message is fetched and kept once, as after its first opening.
        body = reader.download(seq, uid)
        if len(body) < max(self.sizes) * 0.9:
            raise RuntimeError("Download gave %d bytes" % len(body))
        fields = urllib.parse.urlencode(
            reader.fields(Mailbox="inbox", SeqNo=seq, UID=uid), encoding="cp932").encode()
        ask = ("POST /bin/qnpull?Download HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Connection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "User-Agent: %s\r\nCookie: Digest=%s\r\nContent-Length: %d\r\n\r\n"
               % (soak_driver.AGENT, reader.digest, len(fields))).encode() + fields
        lister = self.pop3_users(a.small)[0]
        if not os.path.exists(os.path.join(a.install, "users", lister)):
            self.first_login(lister)

        class Quick(Session):
            timeout = 10

        def login_and_list(port):
            s = Quick(port, lister, a.password, lister, soak_driver.Stats())
            try:
                s.login()
                s.listed("list", "inbox", 0)
                return 1, 1
            except soak_driver.PageError:
                return 0, 1
            finally:
                s.close()

        builds = [("", (a.qnhttpd, a.modules))]
        if a.before_qnhttpd:
            builds.append(("  before: ", (a.before_qnhttpd, a.before_modules)))
        for label, build in builds:
            self.log("%scrowds: 50 downloads of %s" % (label, size_label(max(self.sizes))))
            with self.fresh_qnhttpd("crowd", build) as (pid, port):
                self.get_times(a.generate_url, port, 1)
                growth, least = capacity.downloads(port, pid, 50, "", ask)
            if least < max(self.sizes) * 0.9:
                raise RuntimeError("a Download gave %d bytes" % least)
            self.table.add("%s50 Downloads %s growth" % (label, size_label(max(self.sizes))),
                           "", "%.0f MB" % growth, "64 MB", ratio(growth, 64))
            if not label:
                self.table.goal("50 concurrent Downloads of %s: resident growth under 64 MB"
                                % size_label(max(self.sizes)), "%.0f MB" % growth, growth < 64)
            for limit in ((), ("--max-connections", "512")):
                name = "600 slow%s: login+list" % ("/512" if limit else "")
                self.log("%scrowds: %s" % (label, name))
                with self.fresh_qnhttpd("crowd", build, limit) as (pid, port):
                    self.get_times(a.generate_url, port, 1)
                    success, tried = capacity.slow(port, pid, 600, 20, login_and_list)
                self.table.add(label + name, "", "%.1f%%" % success, "95%",
                               ratio(success, 95), "%d tries" % tried)
                if not label:
                    self.table.goal("%s ok at least 95%%" % name, "%.1f%%" % success,
                                    success >= 95)
        reader.logout()

    def floor_check(self):
        """The C client against poplib on the session of a saved list: a
        floor the client itself slows would flatter qnhttpd."""
        a = self.a
        user = self.pop3_users(a.small)[0]
        s = self.logged_in(user)
        s.listed("list", "inbox", 0)
        sessions = self.captured(user, "pop3", lambda: s.listed("list", "inbox", 0))
        s.logout()
        for conns in (1, 8):
            self.log("floor client check at %d" % conns)
            cs, ps = alternate(
                a.repeats, lambda r: floor.run_floor_client(
                    a.floor_client, "pop3", a.pop3, sessions, connections=conns,
                    seconds=a.seconds),
                lambda r: floor.poplib_rate(a.pop3, sessions, conns, a.seconds))
            c_rates, py_rates = [x["rate"] for x in cs], [x["rate"] for x in ps]
            c, p = statistics.median(c_rates), statistics.median(py_rates)
            self.table.add("floor client vs poplib @%d" % conns, "", "%.0f /s" % c,
                           "%.0f /s" % p, ratio(c, p),
                           spread([x / y for x, y in zip(c_rates, py_rates)]))
            # On a busy machine the mail server's time hides the client's
            # own: the CPU each spends on a session shows it.
            c_cpu = statistics.median(x["cpu"] for x in cs)
            p_cpu = statistics.median(x["cpu"] for x in ps)
            self.table.add("  client CPU a session @%d" % conns, "", "%.3f ms" % (c_cpu * 1000),
                           "%.3f ms" % (p_cpu * 1000), ratio(c_cpu, p_cpu))
        # Where the client reads much, its reading shows.
        retr_all = floor.pop3_retr_script(user, a.password, a.small)
        cs, ps = alternate(a.repeats, lambda r: self.floor_time("pop3", retr_all, rounds=1),
                           lambda r: timed(lambda: floor.poplib_round(a.pop3, retr_all))[0])
        self.time_row("floor client vs poplib, RETR all", a.small, cs, ps)

    def run(self):
        started = time.monotonic()
        print("qnhttpd pid %d; mailboxes of %s; %d repeats, wrk %s s a run; load %s"
              % (self.a.pid, ", ".join(str(n) for n in self.counts()), self.a.repeats,
                 self.a.seconds, load()))
        sections = [("POP3 %s" % mails_label(n), lambda n=n: self.pop3_flows(n))
                    for n in (self.a.small, self.a.large)]
        sections += [("IMAP4 %s" % mails_label(n), lambda n=n: self.imap_flows(n))
                     for n in self.counts()]
        sections += [("sized messages", self.message_flows), ("sending", self.send_flow),
                     ("pages", self.page_flows), ("rates", self.rate_flows),
                     ("crowds", self.crowd_flows),
                     ("floor check", self.floor_check)]
        if self.a.only:
            keys = [x.strip().lower() for x in self.a.only.split(",")]
            sections = [(n, f) for n, f in sections if any(n.lower().startswith(k) for k in keys)]
        failed = 0
        for name, section in sections:
            # A section qnhttpd fails (a time-out, an error page) is a row of
            # the table, and the others still run.
            try:
                section()
            except (soak_driver.PageError, RuntimeError, OSError) as e:
                failed += 1
                self.log("%s failed: %s" % (name, e))
                self.table.add("%s FAILED: %s" % (name, str(e)[:120]))
        print()
        self.table.print()
        print()
        print("value: qnhttpd (median); floor: the mail server alone, the dialogue qnhttpd "
              "holds for the page replayed by the C floor client unless the row names another; "
              "ratio: value/floor (times: lower is better; rates: higher is better); range: "
              "lowest..highest ratio of the rounds; exp: growth exponent qnhttpd/floor from %d "
              "messages" % self.a.small)
        print("measured in %.0f s; load at the end %s" % (time.monotonic() - started, load()))
        return 1 if failed else 0

    def counts(self):
        return [n for n in (self.a.small, self.a.large, self.a.huge) if n]


def mask(line):
    """A captured command line with its password hidden in the progress log."""
    return re.sub(r"^(PASS |\S+ LOGIN \S+ ).*", r"\1***", line)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def size_label(size):
    if size >= 1024 * 1024:
        return "%d MB" % round(size / (1024 * 1024))
    return "%d KB" % round(size / 1024)


def mb(octets):
    return "%.1f MB" % (octets / (1024 * 1024))


def latency_ms(text):
    m = re.match(r"([\d.]+)(us|ms|s|m)$", text)
    if not m:
        raise RuntimeError("latency %r" % text)
    scale = {"us": 0.001, "ms": 1, "s": 1000, "m": 60000}[m.group(2)]
    return float(m.group(1)) * scale


def send_body_lines():
    sentences = ["いつもお世話になっております。\r\n", "見積書をお送りいたします。\r\n",
                 "ご確認のほど、よろしくお願いいたします。\r\n"]
    return sentences * 10


def japanese_message(subject, body):
    """SUBJECT and BODY as a plain ISO-2022-JP message, as a mail program
    sends it."""
    import email.header
    head = [
        "From: bench@example.com",
        "To: peer@example.com",
        "Subject: " + email.header.Header(subject, "iso-2022-jp").encode(),
        "Date: " + time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime()),
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=ISO-2022-JP",
        "Content-Transfer-Encoding: 7bit",
    ]
    return ("\r\n".join(head) + "\r\n\r\n").encode("ascii") + body.encode("iso-2022-jp")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--http", type=int, required=True, help="qnhttpd's port")
    parser.add_argument("--pid", type=int, required=True, help="qnhttpd's process id")
    parser.add_argument("--qnhttpd", required=True, help="its binary, for fresh processes")
    parser.add_argument("--install", required=True, help="its installation folder")
    parser.add_argument("--modules", required=True, help="its modules folder")
    parser.add_argument("--work", required=True, help="a folder for the fresh ones' logs")
    parser.add_argument("--floor-client", required=True, help="bench/mail_floor_client")
    parser.add_argument("--pop3", type=int, required=True)
    parser.add_argument("--imap", type=int, required=True)
    parser.add_argument("--smtp", type=int, required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--small", type=int, default=1000)
    parser.add_argument("--large", type=int, default=10000)
    parser.add_argument("--huge", type=int, default=0, help="an IMAP4 mailbox this large too")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--sizes", default="10240,1048576,10485760")
    parser.add_argument("--seconds", type=int, default=3, help="seconds of each wrk run")
    parser.add_argument("--default-url", default="/bin/qnpull")
    parser.add_argument("--generate-url", default="/bin/qnshare?GenerateHtml&FileName=login.kpx")
    parser.add_argument("--static-url", required=True)
    parser.add_argument("--only", default="", help="the sections whose names start so, by commas")
    parser.add_argument("--rate-conns", default="1,8,64", help="connections of the rate rows")
    parser.add_argument("--before-http", type=int, default=0,
                        help="the port of an earlier build's qnhttpd, rated beside it")
    parser.add_argument("--before-pid", type=int, default=0, help="its process id")
    parser.add_argument("--before-qnhttpd", default="", help="its binary, for fresh processes")
    parser.add_argument("--before-modules", default="", help="its modules folder")
    args = parser.parse_args()
    args.system_ini = os.path.join(args.install, "_default", "_system", "userinfo.ini")
    sys.exit(Bench(args).run())


if __name__ == "__main__":
    main()
