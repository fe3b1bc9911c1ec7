#!/usr/bin/python3
"""The whole service against the mail server alone, as one table.

bench/run.sh starts the peers and calls this with their ports. Every flow
runs REPEATS times in turns with its floor (the order swapped each time) and
shows the medians:

  login first      login and list of a new user: every message fetched
                   (floor: POP3 RETR of every message)
  login later      the same user again, nothing new (floor: a whole
                   USER/PASS/UIDL/QUIT session)
  MailList         the saved list, and a refresh finding nothing new
                   (floor: that UIDL session)
  OpenMail         a message of each --sizes, first and cached
                   (floor: RETR of that message)
  Download         the raw 1 MB message (floor: its RETR)
  SendMailNoAttach a Japanese message through the SMTP server
                   (floor: smtplib sending the same bytes)
  GenerateHtml, static file: one request on a kept connection
  rates            wrk at 1, 8 and 64 connections: requests/s, p50, p99 and
                   qnhttpd's CPU per request (floor: USER/PASS/UIDL/QUIT
                   sessions/s at as many clients)

Dovecot users: m<SMALL>_<i> and m<LARGE>_<i> (1 <= i <= REPEATS) hold the
same SMALL or LARGE messages; sized_<i> holds one message of each size.
Standard library only, besides wrk.
"""
import argparse
import http.client
import math
import os
import re
import statistics
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mail_server_floor as floor  # noqa: E402
import soak_driver  # noqa: E402

# A first login of 10,000 messages takes a minute or more.
HTTP_TIMEOUT = 900
WRK_LUA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wrk_session.lua")
CACHED_OPENS = 3
SINGLE_REQUESTS = 20
SEND_REPEATS = 5


class Session(soak_driver.Session):
    """The soak client with a timeout long enough for a first login."""

    def post(self, kind, target, fields, check):
        if self.conn is None:
            self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=HTTP_TIMEOUT)
        return super().post(kind, target, fields, check)

    def open_mail(self, seq, uid):
        return self.post("open", "qnpull?OpenMail",
                         self.fields(Mailbox="inbox", SeqNo=seq, UID=uid),
                         lambda r, p: b"qnpost?OpenForward" in p)

    def download(self, seq, uid):
        return self.post("download", "qnpull?Download",
                         self.fields(Mailbox="inbox", SeqNo=seq, UID=uid), lambda r, p: True)

    def send_text(self, to, subject, body):
        self.post("send", "qnpost?SendMailNoAttach",
                  self.fields(Next="sent.kpx", txToAddress=to, txSubject=subject,
                              taMessageBody=body),
                  lambda r, p: soak_driver.SENT_TITLE in p)


class Table:
    COLUMNS = ("flow", "mails", "value", "floor", "ratio", "p50 ms", "p99 ms", "cpu ms/req",
               "exp")
    WIDTHS = (28, 6, 11, 11, 7, 8, 8, 10, 9)

    def __init__(self):
        self.rows = []

    def add(self, flow, mails="", value="", floor_value="", ratio="", p50="", p99="", cpu="",
            exp=""):
        self.rows.append((flow, mails, value, floor_value, ratio, p50, p99, cpu, exp))
        print("  " + " | ".join(str(x) for x in self.rows[-1] if x != ""), file=sys.stderr,
              flush=True)

    def print(self):
        def line(cells):
            first = cells[0].ljust(self.WIDTHS[0])
            rest = [str(c).rjust(w) for c, w in zip(cells[1:], self.WIDTHS[1:])]
            return (first + " " + " ".join(rest)).rstrip()

        print(line(self.COLUMNS))
        print("-" * (sum(self.WIDTHS) + len(self.WIDTHS) - 1))
        for row in self.rows:
            print(line(row))


def ms(seconds):
    return "%.1f ms" % (seconds * 1000) if seconds < 10 else "%.0f ms" % (seconds * 1000)


def ratio(value, floor_value):
    return "%.2fx" % (value / floor_value) if floor_value else ""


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


def reset_peak(pid):
    """Lets VmHWM start again from the present resident size."""
    with open("/proc/%d/clear_refs" % pid, "w") as f:
        f.write("5")


class Bench:
    def __init__(self, args):
        self.a = args
        self.table = Table()
        self.small_users = ["m%d_%d" % (args.small, i + 1) for i in range(args.repeats)]
        self.large_users = ["m%d_%d" % (args.large, i + 1) for i in range(args.repeats)]
        self.sized_users = ["sized_%d" % (i + 1) for i in range(args.repeats)]
        self.sizes = [int(x) for x in args.sizes.split(",")]
        self.growth = {}  # flow -> {count: (qn, floor)}

    def session(self, user):
        return Session(self.a.http, user, self.a.password, user, soak_driver.Stats())

    def logged_in(self, user):
        s = self.session(user)
        s.login()
        return s

    def log(self, text):
        print("%s %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)

    # ---- mailbox flows -------------------------------------------------
    def warm(self, users):
        """One RETR pass per user: the mail server's index and the page
        cache warm, as for a mailbox in daily use."""
        for user in users:
            floor.retr_all(self.a.pop3, user, self.a.password)

    def mailbox_flows(self, count, users):
        a, label = self.a, mails_label(count)
        self.log("mailbox of %d: warming the mail server" % count)
        self.warm(users)
        self.log("mailbox of %d: first logins" % count)

        def first(r):
            s = self.session(users[r])
            seconds, rows = timed(lambda: (s.login(), s.listed("list", "inbox", 1))[1])
            if not rows:
                raise RuntimeError("%s: first list shows no messages" % users[r])
            s.logout()
            return seconds

        qs, fs = alternate(a.repeats, first,
                           lambda r: floor.retr_all(a.pop3, users[r], a.password)[1])
        self.time_row("login first", count, qs, fs)

        self.log("mailbox of %d: later logins" % count)

        def later(r):
            s = self.session(users[r])
            seconds, _ = timed(lambda: (s.login(), s.listed("list", "inbox", 1)))
            s.logout()
            return seconds

        uidl = lambda r: floor.uidl_session(a.pop3, users[r], a.password)  # noqa: E731
        qs, fs = alternate(a.repeats, later, uidl)
        self.time_row("login later", count, qs, fs)

        self.log("mailbox of %d: MailList" % count)
        s = self.logged_in(users[0])
        for name, refresh in (("MailList saved", 0), ("MailList refresh", 1)):
            qs, fs = alternate(a.repeats, lambda r: timed(
                lambda: s.listed("list", "inbox", refresh))[0], lambda r: uidl(0))
            self.time_row(name, count, qs, fs)
        s.logout()

        if a.imap:
            floor.imap_times(a.imap, users[0], a.password)
            runs = [floor.imap_times(a.imap, users[0], a.password) for _ in range(a.repeats)]
            fetch = statistics.median(x[0] for x in runs)
            listing = statistics.median(x[1] for x in runs)
            self.table.add("IMAP4 UID FETCH all (floor)", label, floor_value=ms(fetch))
            self.table.add("IMAP4 UID FETCH list (floor)", label, floor_value=ms(listing))

    def time_row(self, flow, count, qs, fs):
        q, f = statistics.median(qs), statistics.median(fs)
        self.growth.setdefault(flow, {})[count] = (q, f)
        exp = ""
        if count == self.a.large and self.a.small in self.growth[flow]:
            q0, f0 = self.growth[flow][self.a.small]
            exp = "%.2f/%.2f" % (exponent(q0, q, self.a.small, count),
                                 exponent(f0, f, self.a.small, count))
        self.table.add(flow, mails_label(count), ms(q), ms(f), ratio(q, f), exp=exp)

    # ---- single messages -----------------------------------------------
    def sized_rows(self, session):
        """(seq, uid) of each sized message, smallest first: the list shows
        the server's ids, so they match its UIDL."""
        rows = session.listed("list", "inbox", 1)
        pop = floor.login(self.a.pop3, session.user, self.a.password)
        try:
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

    def message_flows(self):
        a = self.a
        self.log("single messages: warming the mail server")
        self.warm(self.sized_users)
        first = {n: [] for n in self.sizes}
        cached = {n: [] for n in self.sizes}
        floors = {n: [] for n in self.sizes}
        download, download_floor, growth = [], [], []
        fetch, fetch_floor, fetch_growth = [], [], []
        big = max(self.sizes)
        download_size = min(self.sizes, key=lambda n: abs(n - 1024 * 1024))

        def qn(r):
            reset_peak(a.pid)
            before = proc_field(a.pid, "VmRSS")
            start = time.perf_counter()
            s = self.logged_in(self.sized_users[r])
            rows = self.sized_rows(s)
            fetch.append(time.perf_counter() - start)
            fetch_growth.append(proc_field(a.pid, "VmHWM") - before)
            for size, row in zip(self.sizes, rows):
                if size == big:
                    reset_peak(a.pid)
                    before = proc_field(a.pid, "VmRSS")
                first[size].append(timed(lambda: s.open_mail(*row))[0])
                if size == big:
                    growth.append(proc_field(a.pid, "VmHWM") - before)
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
                seconds, _ = floor.retr_one(a.pop3, self.sized_users[r], a.password, number)
                floors[size].append(seconds)
            download_floor.append(floors[download_size][-1])
            fetch_floor.append(sum(floors[size][-1] for size in self.sizes))

        self.log("single messages: OpenMail and Download")
        alternate(a.repeats, qn, floor_run)
        q, f = statistics.median(fetch), statistics.median(fetch_floor)
        total = sum(self.sizes)
        self.table.add("login first, sized messages", len(self.sizes), ms(q), ms(f), ratio(q, f))
        g = statistics.median(fetch_growth)
        self.table.add("  its peak memory growth", "", mb(g), mb(total), ratio(g, total))
        for size in self.sizes:
            f = statistics.median(floors[size])
            for name, values in (("first", first[size]), ("cached", cached[size])):
                q = statistics.median(values)
                self.table.add("OpenMail %s %s" % (size_label(size), name), "", ms(q), ms(f),
                               ratio(q, f))
        q, f = statistics.median(download), statistics.median(download_floor)
        self.table.add("Download %s" % size_label(download_size), "", ms(q), ms(f), ratio(q, f))
        g = statistics.median(growth)
        self.table.add("OpenMail %s first peak growth" % size_label(big), "", mb(g), mb(big),
                       ratio(g, big))

    # ---- sending and pages ---------------------------------------------
    def send_flow(self):
        a = self.a
        self.log("SendMailNoAttach")
        s = self.logged_in(self.small_users[0])
        subject = "見積書の送付について"
        body = "".join(send_body_lines())
        message = japanese_message(subject, body)

        def qn(r):
            return timed(lambda: s.send_text("peer@example.com", subject, body))[0]

        def floor_run(r):
            return floor.smtp_send(a.smtp, "bench@example.com", "peer@example.com", message)

        qs, fs = alternate(SEND_REPEATS, qn, floor_run)
        s.logout()
        q, f = statistics.median(qs), statistics.median(fs)
        self.table.add("SendMailNoAttach", "", ms(q), ms(f), ratio(q, f))

    def get_times(self, path):
        conn = http.client.HTTPConnection("127.0.0.1", self.a.http, timeout=60)
        times = []
        try:
            for _ in range(SINGLE_REQUESTS):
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

    # ---- rates ---------------------------------------------------------
    def wrk(self, path, conns, env):
        threads = min(conns, 4)
        command = ["wrk", "-t%d" % threads, "-c%d" % conns, "-d%ss" % self.a.seconds,
                   "--timeout", "30s", "--latency", "-s", WRK_LUA,
                   "http://127.0.0.1:%d%s" % (self.a.http, path)]
        before = cpu_seconds(self.a.pid)
        out = subprocess.run(command, env=dict(os.environ, **env), capture_output=True,
                             text=True, timeout=self.a.seconds + 120, check=True).stdout
        cpu = cpu_seconds(self.a.pid) - before
        requests = int(re.search(r"(\d+) requests in", out).group(1))
        bad = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
        errors = re.search(r"Socket errors: (.*)", out)
        if bad or errors:
            raise RuntimeError("wrk %s at %d: %s" % (path, conns, out))
        return dict(rps=float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)),
                    p50=latency_ms(re.search(r"\s50%\s+(\S+)", out).group(1)),
                    p99=latency_ms(re.search(r"\s99%\s+(\S+)", out).group(1)),
                    requests=requests, cpu=cpu)

    def rate_flows(self):
        a = self.a
        self.log("rates: sessions for the cookies")
        lister = self.logged_in(self.small_users[0])
        lister.listed("list", "inbox", 0)
        reader = self.logged_in(self.sized_users[0])
        rows = self.sized_rows(reader)
        one_mb = min(range(len(self.sizes)), key=lambda i: abs(self.sizes[i] - 1024 * 1024))
        seq, uid = rows[one_mb]
        reader.open_mail(seq, uid)

        def form(s, **fields):
            return dict(QN_DIGEST=s.digest, QN_AGENT=soak_driver.AGENT,
                        QN_FORM=urllib.parse.urlencode(s.fields(**fields), encoding="cp932"))

        plain = dict(QN_FORM="", QN_DIGEST="", QN_AGENT=soak_driver.AGENT)
        flows = [
            ("MailList saved", "/bin/qnpull?MailList",
             form(lister, Mailbox="inbox", Refresh="0", SortType="0"),
             lambda: lister.listed("list", "inbox", 0)),
            ("OpenMail cached %s" % size_label(self.sizes[one_mb]), "/bin/qnpull?OpenMail",
             form(reader, Mailbox="inbox", SeqNo=seq, UID=uid),
             lambda: reader.open_mail(seq, uid)),
            ("Default page", a.default_url, plain, lambda: None),
            ("static file", a.static_url, plain, lambda: None),
        ]
        for conns in (1, 8, 64):
            self.log("rates at %d connections" % conns)
            results = {name: [] for name, _, _, _ in flows}

            def qn(r):
                for name, path, env, _ in flows:
                    results[name].append(self.wrk(path, conns, env))

            def floor_run(r):
                return floor.session_rate(a.pop3, self.small_users[0], a.password, conns,
                                          a.seconds)

            _, rates = alternate(a.repeats, qn, floor_run)
            f = statistics.median(rates)
            for name, _, _, _ in flows:
                runs = results[name]
                rps = statistics.median(x["rps"] for x in runs)
                cpu = sum(x["cpu"] for x in runs) / sum(x["requests"] for x in runs)
                self.table.add(
                    "%s @%d" % (name, conns), mails_label(a.small) if "MailList" in name else "",
                    "%.0f /s" % rps, "%.0f /s" % f, ratio(rps, f),
                    "%.2f" % statistics.median(x["p50"] for x in runs),
                    "%.2f" % statistics.median(x["p99"] for x in runs), "%.2f" % (cpu * 1000))
            # The sessions still answer as they should after the load, on new
            # connections: the server may have closed the idle ones.
            lister.close()
            reader.close()
            for _, _, _, check in flows:
                check()
        lister.logout()
        reader.logout()

    def run(self):
        started = time.monotonic()
        print("qnhttpd pid %d; mailboxes of %d and %d; %d repeats, wrk %s s a run; load %s"
              % (self.a.pid, self.a.small, self.a.large, self.a.repeats, self.a.seconds,
                 load()))
        self.mailbox_flows(self.a.small, self.small_users)
        self.mailbox_flows(self.a.large, self.large_users)
        self.message_flows()
        self.send_flow()
        self.page_flows()
        self.rate_flows()
        self.table.add("peak memory at the end", "", mb(proc_field(self.a.pid, "VmHWM")))
        print()
        self.table.print()
        print()
        print("value: qnhttpd (median); floor: the mail server alone; ratio: value/floor "
              "(times: lower is better; rates: higher is better); exp: growth exponent "
              "qnhttpd/floor from %d to %d messages" % (self.a.small, self.a.large))
        print("measured in %.0f s; load at the end %s" % (time.monotonic() - started, load()))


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
    parser.add_argument("--pop3", type=int, required=True)
    parser.add_argument("--imap", type=int)
    parser.add_argument("--smtp", type=int, required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--small", type=int, default=1000)
    parser.add_argument("--large", type=int, default=10000)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--sizes", default="10240,1048576,10485760")
    parser.add_argument("--seconds", type=int, default=3, help="seconds of each wrk run")
    parser.add_argument("--default-url", default="/bin/qnpull")
    parser.add_argument("--generate-url", default="/bin/qnshare?GenerateHtml&FileName=login.kpx")
    parser.add_argument("--static-url", required=True)
    Bench(parser.parse_args()).run()


if __name__ == "__main__":
    main()
