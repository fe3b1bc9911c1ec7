#!/usr/bin/python3
"""What one qnhttpd process holds under crowds of clients, read from its /proc
entry while they run. One row per call, on a server started for that row
only, so a peak is never left over from an earlier row:

  idle PORT PID N            N idle keep-alive connections (each has had one
                             answer): resident MB and threads while they are
                             open, and resident MB a while after they close
  downloads PORT PID N PATH  N clients fetch PATH at once, reading slowly:
                             the largest growth of resident memory
  posts PORT PID N MB        N clients post MB megabytes each to the login:
                             the largest growth of resident memory
  slow PORT PID N SECONDS    N connections from N addresses (127.x.y.z) send
                             their heads a byte at a time and reopen when cut,
                             while one client asks for the login page and the
                             Default page: the share of its answers that came

downloads and slow are also called from bench/service_bench.py, with a
real session's Download and login and list.

Prints one line of "name=value" figures.
"""
import errno
import selectors
import socket
import sys
import threading
import time


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def rss_mb(pid):
    return status(pid, "VmRSS") / 1024.0


class PeakWatch:
    """Samples the resident size every few milliseconds until stopped."""

    def __init__(self, pid):
        self.pid = pid
        self.peak = rss_mb(pid)
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.wait(0.01):
            self.peak = max(self.peak, rss_mb(self.pid))

    def stop(self):
        self.done.set()
        self.thread.join()
        return self.peak


def request(path, host="127.0.0.1", extra=""):
    return (f"GET {path} HTTP/1.1\r\nHost: {host}\r\n{extra}\r\n").encode()


def read_answer(sock):
    """Reads one answer with a Content-Length; its status, or 0."""
    data = b""
    while b"\r\n\r\n" not in data:
        got = sock.recv(65536)
        if not got:
            return 0
        data += got
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        got = sock.recv(min(1 << 20, length - len(body)))
        if not got:
            return 0
        body += got
    return int(head.split()[1])


def idle(port, pid, count):
    start = rss_mb(pid)
    socks = []
    answered = 0
    for i in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", port))
            s.sendall(request("/_default/_system/htmlform/bench-page.htm"))
            socks.append(s)
        except OSError:
            continue
        # Answers are read in batches, so the server sees many at once.
        if len(socks) % 200 == 0 or i == count - 1:
            for t in socks[-200:]:
                t.settimeout(10)
                try:
                    answered += read_answer(t) == 200
                except OSError:
                    pass
    time.sleep(2)
    held = rss_mb(pid)
    threads = status(pid, "Threads")
    for s in socks:
        s.close()
    time.sleep(8)
    after = rss_mb(pid)
    print(f"idle={count} answered={answered} start_mb={start:.0f} held_mb={held:.0f} "
          f"threads={threads} after_mb={after:.0f} after_growth_mb={after - start:.0f}")


def run_together(work, count):
    """Runs work on count threads at once and waits for them all."""
    threads = [threading.Thread(target=work) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def downloads(port, pid, count, path, ask=None):
    """ASK: the raw request each client sends (a GET of PATH when None); it
    must end the connection after the answer."""
    ask = ask or request(path, extra="Connection: close\r\n")
    start = rss_mb(pid)
    watch = PeakWatch(pid)
    results = []

    def fetch():
        s = socket.create_connection(("127.0.0.1", port))
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
        s.sendall(ask)
        total = 0
        while True:
            got = s.recv(65536)
            if not got:
                break
            total += len(got)
            time.sleep(0.002)  # a client slower than the server
        results.append(total)
        s.close()

    run_together(fetch, count)
    peak = max(watch.stop(), status(pid, "VmHWM") / 1024.0)
    print(f"downloads={count} each_mb={min(results) / 1e6:.1f} start_mb={start:.0f} "
          f"peak_mb={peak:.0f} growth_mb={peak - start:.0f}")
    return peak - start, min(results)


def posts(port, pid, count, megabytes):
    start = rss_mb(pid)
    watch = PeakWatch(pid)
    size = megabytes << 20
    block = b"x" * (1 << 20)
    statuses = []

    def post():
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(("POST /bin/qnentry HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\n"
                   f"Content-Length: {size}\r\n\r\n").encode())
        s.sendall(b"Login&UserName=nobody&Password=")
        sent = len(b"Login&UserName=nobody&Password=")
        try:
            while sent < size:
                n = min(len(block), size - sent)
                s.sendall(block[:n])
                sent += n
            statuses.append(read_answer(s))
        except OSError:
            statuses.append(0)
        s.close()

    run_together(post, count)
    peak = watch.stop()
    answered = sum(1 for st in statuses if st)
    print(f"posts={count} each_mb={megabytes} answered={answered} start_mb={start:.0f} "
          f"peak_mb={peak:.0f} growth_mb={peak - start:.0f}")


def pages(port):
    """The normal client's attempt: the login page and the Default page, each
    on a connection of its own; how many of the two came."""
    ok = 0
    for path in ("/bin/qnshare?GenerateHtml&FileName=login.kpx", "/bin/qnpull"):
        try:
            c = socket.create_connection(("127.0.0.1", port), timeout=5)
            c.settimeout(5)
            c.sendall(request(path, extra="Connection: close\r\n"))
            if read_answer(c) == 200:
                ok += 1
            c.close()
        except OSError:
            pass
    return ok, 2


def slow(port, pid, count, seconds, attempt=pages):
    """ATTEMPT(port): the normal client's try, (answers that came, answers
    asked for)."""
    sel = selectors.DefaultSelector()
    addresses = [f"127.{1 + i // 250}.{i % 250}.{1 + i % 7}" for i in range(count)]
    head = b"GET /bin/qnshare HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 4000

    def open_slow(address):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.bind((address, 0))
        except OSError:
            s.close()
            return
        err = s.connect_ex(("127.0.0.1", port))
        if err not in (0, errno.EINPROGRESS):
            s.close()
            return
        sel.register(s, selectors.EVENT_READ, [address, 0])

    for a in addresses:
        open_slow(a)
    stop = time.time() + seconds
    tried = ok = 0
    reopened = 0
    next_drip = next_try = time.time()
    while time.time() < stop:
        for key, _ in sel.select(timeout=0.05):
            # Readable: the server cut it (or answered); reopen it.
            try:
                key.fileobj.recv(65536)
            except OSError:
                pass
            sel.unregister(key.fileobj)
            key.fileobj.close()
            reopened += 1
            open_slow(key.data[0])
        now = time.time()
        if now >= next_drip:
            next_drip = now + 0.5
            for key in list(sel.get_map().values()):
                sent = key.data[1]
                try:
                    key.fileobj.send(head[sent:sent + 1])
                    key.data[1] = min(sent + 1, len(head) - 1)
                except OSError:
                    pass
        if now >= next_try:
            next_try = now + 0.2
            came, asked = attempt(port)
            ok += came
            tried += asked
    for key in list(sel.get_map().values()):
        key.fileobj.close()
    success = 100.0 * ok / max(tried, 1)
    print(f"slow={count} reopened={reopened} tried={tried} ok={ok} success={success:.1f}%")
    return success, tried


def main():
    kind, port, pid = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rest = sys.argv[4:]
    if kind == "idle":
        idle(port, pid, int(rest[0]))
    elif kind == "downloads":
        downloads(port, pid, int(rest[0]), rest[1])
    elif kind == "posts":
        posts(port, pid, int(rest[0]), int(rest[1]))
    elif kind == "slow":
        slow(port, pid, int(rest[0]), float(rest[1]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
