"""Soak driver: SESSIONS browser sessions against one qnhttpd, each in a loop
of login, inbox list, open a message, send one, move one (two while the
inbox holds more than a few) to another mailbox (trimming that mailbox to a
few messages), logout, until the time is up.
Prints the requests, the errors, latency percentiles per request kind, the
server's resident memory sampled every 10 s and its growth over the last five
minutes; exits 1 on any error or when that growth is not flat.

  soak_driver.py PORT SECONDS SESSIONS USER_PREFIX PASSWORD SERVER_PID

Session i logs in as USER_PREFIXii and sends to the next session's user, so
mail keeps flowing round the ring. Every answer is checked: a status that is
not 2xx or 3xx, a page showing an error, a page that is not the one the
request leads to, or a connection that fails counts as an error.
Standard library only.
"""

import http.client
import re
import sys
import threading
import time
import urllib.parse

AGENT = "Mozilla/5.0 (X11; Linux) soak"
SENT_TITLE = "送信しました".encode("cp932")
ROW = re.compile(rb'name="ck(\d+)" value="([^"]+)"')


def offers(page, module, command):
    """PAGE leads to COMMAND of MODULE: by a link or by a form that names
    the command in a hidden field."""
    return (b"%s?%s" % (module, command) in page or
            b'name="MfcISAPICommand" value="%s"' % command in page)
# How many messages the inbox and the filing mailbox keep. A round files the
# newest message, and the next one too while the inbox holds more than
# KEEP_INBOX: mail comes at the pace the previous session sends it, and a
# round that finds the inbox empty files nothing, so with one move a round
# the inbox would wander ever higher. What the filing mailbox holds above
# KEEP_FILED goes to the trash (two at the most), which logout empties.
KEEP_INBOX = 3
KEEP_FILED = 3
SAMPLE_SECONDS = 10
# Memory is flat when the resident size grows less than this over the last
# five minutes of the run, the first minute (caches filling, every worker's
# heap reaching its working size) left out.
FLAT_MB_PER_MINUTE = 0.2
WARM_UP_SECONDS = 60
GROWTH_WINDOW_SECONDS = 300
# A few examples of each kind of error are kept for the report.
EXAMPLES_PER_KIND = 3


class Stats:
    def __init__(self):
        self.lock = threading.Lock()
        self.latency = {}  # kind -> [seconds]
        self.errors = {}  # kind -> count
        self.examples = []
        self.sent = 0
        self.opened = 0
        self.moved = 0

    def record(self, kind, seconds):
        with self.lock:
            self.latency.setdefault(kind, []).append(seconds)

    def error(self, kind, what):
        with self.lock:
            self.errors[kind] = self.errors.get(kind, 0) + 1
            if sum(1 for k, _ in self.examples if k == kind) < EXAMPLES_PER_KIND:
                self.examples.append((kind, what))

    def count(self, name):
        with self.lock:
            setattr(self, name, getattr(self, name) + 1)


class PageError(Exception):
    pass


class Session:
    def __init__(self, port, user, password, peer, stats):
        self.port = port
        self.user = user
        self.password = password
        self.peer = peer
        self.stats = stats
        self.digest = None
        self.conn = None
        self.number = 0

    # One form post on the session's connection; the page's bytes.
    def post(self, kind, target, fields, check):
        body = urllib.parse.urlencode(fields, encoding="cp932")
        headers = {
            "Content-Type": "application/x-www-form-urlencoded",
            "User-Agent": AGENT,
        }
        if self.digest:
            headers["Cookie"] = "Digest=" + self.digest
        start = time.monotonic()
        try:
            if self.conn is None:
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
            self.conn.request("POST", "/bin/" + target, body, headers)
            reply = self.conn.getresponse()
            page = reply.read()
        except (OSError, http.client.HTTPException) as e:
            self.close()
            self.stats.record(kind, time.monotonic() - start)
            raise PageError("%s: connection: %r" % (kind, e))
        self.stats.record(kind, time.monotonic() - start)
        if reply.getheader("Connection", "").lower() == "close":
            self.close()
        if not 200 <= reply.status < 400:
            raise PageError("%s: status %d" % (kind, reply.status))
        for bad in (b"[E_", b"ERROR!!", b"qnentry?ForceLogout"):
            if bad in page:
                raise PageError("%s: error page: %s" % (kind, excerpt(page, bad)))
        if not check(reply, page):
            raise PageError("%s: wrong page: %s" % (kind, page[:300]))
        return page

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None

    def fields(self, **more):
        return dict(UserName=self.user, Digest="---", **more)

    def login(self):
        self.digest = None
        self.close()
        cookie = {}

        def check(reply, page):
            m = re.search(r"Digest=([0-9a-f]{32});", reply.getheader("Set-Cookie", ""))
            cookie["digest"] = m and m.group(1)
            return cookie["digest"] and b"qnpull?MailList" in page

        self.post("login", "qnentry?Login",
                  dict(txUserName=self.user, txPassword=self.password), check)
        self.digest = cookie["digest"]

    def listed(self, kind, mailbox, refresh):
        page = self.post(kind, "qnpull?MailList",
                         self.fields(Mailbox=mailbox, Refresh=str(refresh), SortType="0"),
                         lambda r, p: offers(p, b"qnpull", b"CopyMail") and
                         offers(p, b"qnpost", b"OpenSend"))
        return [(seq.decode(), uid.decode()) for seq, uid in ROW.findall(page)]

    def notice(self, kind, target, fields, wanted):
        self.post(kind, target, fields, lambda r, p: wanted.encode() in p)

    def open(self, seq, uid):
        def check(reply, page):
            return offers(page, b"qnpost", b"OpenForward") and b"soak-" in page

        self.post("open", "qnpull?OpenMail", self.fields(Mailbox="inbox", SeqNo=seq, UID=uid),
                  check)
        self.stats.count("opened")

    def send(self):
        self.number += 1
        subject = "soak-%s-%d" % (self.user, self.number)
        self.post("send", "qnpost?SendMailNoAttach",
                  self.fields(Next="sent.kpx", txToAddress=self.peer + "@example.com",
                              txSubject=subject,
                              taMessageBody="%s\r\nA short line of the soak run.\r\n" % subject),
                  lambda r, p: SENT_TITLE in p)
        self.stats.count("sent")

    def file_some(self, rows):
        moving = rows[:2 if len(rows) > KEEP_INBOX else 1]
        self.notice("move", "qnpull?MoveMail",
                    self.fields(SrcMailbox="inbox", DstMailbox="soak", Next="confirm.kpx",
                                Error="confirm.kpx", **selection(moving)),
                    "[I_MOVEMAIL]")
        for _ in moving:
            self.stats.count("moved")
        filed = self.listed("list-filed", "soak", 1)
        surplus = filed[:max(0, len(filed) - KEEP_FILED)][:2]
        if surplus:
            self.notice("remove", "qnpull?RemoveMail",
                        self.fields(Mailbox="soak", Next="confirm.kpx", Error="confirm.kpx",
                                    **selection(surplus)),
                        "[I_REMOVEMAIL]")

    def logout(self):
        self.post("logout", "qnentry?Logout", self.fields(),
                  lambda r, p: b"login.kpx" in p)
        self.digest = None
        self.close()

    def setup(self):
        self.login()
        self.post("create", "qnpull?CreateMailbox",
                  self.fields(Mailbox="soak", Next="confirm.kpx", Error="confirm.kpx"),
                  lambda r, p: b"[I_CREATEMAILBOX]" in p)
        self.logout()

    def round(self):
        self.login()
        try:
            rows = self.listed("list", "inbox", 1)
            if rows:
                self.open(*rows[0])
            self.send()
            if rows:
                self.file_some(rows)
        finally:
            if self.digest:
                self.logout()


def selection(rows):
    """The form fields naming ROWS (sequence number, UID) of one mailbox: the
    server takes lists, and counts later numbers down past the messages a
    move or removal takes away."""
    return dict(SeqNo=",".join(seq for seq, _ in rows), UID=",".join(uid for _, uid in rows))


def excerpt(page, marker):
    at = page.find(marker)
    return page[max(0, at - 40):at + 120]


def run_session(session, deadline, stats):
    try:
        session.setup()
    except PageError as e:
        stats.error(str(e).split(":")[0], str(e))
    while time.monotonic() < deadline:
        try:
            session.round()
        except PageError as e:
            stats.error(str(e).split(":")[0], str(e))
            session.close()
            session.digest = None
            time.sleep(0.5)


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def sample_memory(pid, deadline, samples):
    start = time.monotonic()
    while True:
        samples.append((time.monotonic() - start, rss_kib(pid)))
        left = deadline - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(SAMPLE_SECONDS, left))


def percentile(sorted_values, fraction):
    if not sorted_values:
        return 0.0
    index = min(len(sorted_values) - 1, int(round(fraction * (len(sorted_values) - 1))))
    return sorted_values[index]


def memory_growth(samples, seconds):
    """The growth of the resident size over the last five minutes of a run of
    SECONDS (never the warm-up), in MB a minute: the slope of the
    least-squares line through the samples (seconds, KiB) in that window, so
    one noisy sample does not decide. Returns (first, last, slope); slope is
    None when the window is shorter than a minute, and the server gone (a
    sample None) counts as unbounded growth."""
    first = max(WARM_UP_SECONDS, seconds - GROWTH_WINDOW_SECONDS)
    points = [(at, kib) for at, kib in samples if at >= first]
    if seconds - first < 60 or len(points) < 3:
        return first, seconds, None
    if any(kib is None for _, kib in points):
        return first, seconds, float("inf")
    n = len(points)
    mean_at = sum(at for at, _ in points) / n
    mean_kib = sum(kib for _, kib in points) / n
    spread = sum((at - mean_at) ** 2 for at, _ in points)
    slope = sum((at - mean_at) * (kib - mean_kib) for at, kib in points) / spread
    return first, seconds, slope * 60 / 1024


def memory_verdict(samples, seconds):
    """The line judging the growth, and whether the memory is flat."""
    first, last, growth = memory_growth(samples, seconds)
    if growth is None:
        return "memory growth: run too short to judge (needs %d s)" % (WARM_UP_SECONDS + 60), True
    flat = growth < FLAT_MB_PER_MINUTE
    return ("memory growth %d-%d s: %.2f MB/min: %s (limit %.1f MB/min)" % (
        first, last, growth, "flat" if flat else "GROWING", FLAT_MB_PER_MINUTE), flat)


def report(stats, samples, after, seconds):
    total = sum(len(v) for v in stats.latency.values())
    errors = sum(stats.errors.values())
    print("requests: %d in %d s (%.1f/s)   errors: %d" % (total, seconds, total / seconds, errors))
    print("messages sent: %d, opened: %d, moved: %d" % (stats.sent, stats.opened, stats.moved))
    print("%-11s %8s %9s %9s %9s %9s %7s" % ("kind", "requests", "p50 ms", "p90 ms", "p99 ms",
                                            "max ms", "errors"))
    for kind in sorted(stats.latency):
        values = sorted(stats.latency[kind])
        print("%-11s %8d %9.1f %9.1f %9.1f %9.1f %7d" % (
            kind, len(values), 1000 * percentile(values, 0.5), 1000 * percentile(values, 0.9),
            1000 * percentile(values, 0.99), 1000 * values[-1], stats.errors.get(kind, 0)))
    for kind, what in stats.examples:
        print("error example: %s" % what)
    print("qnhttpd VmRSS over time:")
    for at, kib in samples:
        print("  %5.0f s  %s" % (at, "gone" if kib is None else "%d KiB" % kib))
    print("  after the run, the sessions gone: %s" % ("gone" if after is None else "%d KiB" % after))
    line, flat = memory_verdict(samples, seconds)
    print(line)
    return flat


def main():
    port, seconds, sessions = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    prefix, password, pid = sys.argv[4], sys.argv[5], int(sys.argv[6])
    stats = Stats()
    deadline = time.monotonic() + seconds
    samples = []
    sampler = threading.Thread(target=sample_memory, args=(pid, deadline, samples))
    sampler.start()
    users = ["%s%02d" % (prefix, i) for i in range(sessions)]
    threads = []
    for i, user in enumerate(users):
        session = Session(port, user, password, users[(i + 1) % sessions], stats)
        thread = threading.Thread(target=run_session, args=(session, deadline, stats))
        thread.start()
        threads.append(thread)
    for thread in threads:
        thread.join()
    sampler.join()
    # Taken once the sessions have logged out and closed their connections,
    # when the host may have handed memory back: not a sample of the load.
    after = rss_kib(pid)
    flat = report(stats, samples, after, seconds)
    return 1 if stats.errors or not flat else 0


if __name__ == "__main__":
    sys.exit(main())
