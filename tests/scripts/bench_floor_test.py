#!/usr/bin/python3
"""The benchmark's floor: the C client reads every reply whole however the
server cuts it, and fails a refusal or a cut, never counting skipped work;
the relay hands over the client's dialogue as it was sent.

  bench_floor_test.py MAIL_FLOOR_CLIENT
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from dialogue_capture import DialogueCapture  # noqa: E402

CLIENT = sys.argv.pop(1) if len(sys.argv) > 1 else None
TIMEOUT = 20


class ScriptedServer:
    """Answers each connection from a list of (expected command, reply
    bytes); the reply goes out in CHUNK-byte pieces. Keeps what came."""

    def __init__(self, greeting, dialogues, chunk=1 << 16):
        self.greeting = greeting
        self.dialogues = list(dialogues)  # one list per connection
        self.chunk = chunk
        self.received = []
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        for dialogue in self.dialogues:
            conn, _ = self.listener.accept()
            conn.settimeout(TIMEOUT)
            with conn, conn.makefile("rb") as lines:
                self.send(conn, self.greeting)
                for _, reply in dialogue:
                    line = lines.readline()
                    if not line:
                        break
                    self.received.append(line.decode().rstrip("\r\n"))
                    self.send(conn, reply)
        self.listener.close()

    def send(self, conn, data):
        for i in range(0, len(data), self.chunk):
            conn.sendall(data[i:i + self.chunk])


def run_client(protocol, server, script):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write(script)
        f.flush()
        return subprocess.run([CLIENT, "--port", str(server.port), "--protocol", protocol,
                               "--script", f.name, "--rounds", "1"],
                              capture_output=True, text=True, timeout=TIMEOUT)


# A message whose body holds what ends a reply early if read wrongly.
BODY = b"Subject: x\r\n\r\n..\r\n.. a3 OK\r\n.x\r\n" + b"y" * 70000 + b"\r\n"
LITERAL = b"a3 NO inside the literal\r\n* 2 FETCH (BODY[] {5}\r\n" + b"z" * 3000 + b"\r\n"

POP3_LOGIN = [("USER u", b"+OK\r\n"), ("PASS p", b"+OK logged in\r\n")]
POP3_QUIT = [("QUIT", b"+OK bye\r\n")]
IMAP_LOGIN = [("a1 LOGIN u p", b"a1 OK in\r\n")]
IMAP_LOGOUT = [("a9 LOGOUT", b"* BYE\r\na9 OK out\r\n")]


def imap_fetch_reply(tag):
    return (b"* 1 FETCH (UID 7 BODY[] {%d}\r\n" % len(LITERAL) + LITERAL + b")\r\n" +
            tag + b" OK done\r\n")


class WholeReplies(unittest.TestCase):
    # (name, protocol, dialogues per connection)
    CASES = [
        ("POP3 multi-line replies", "pop3", [POP3_LOGIN + [
            ("UIDL", b"+OK\r\n1 a\r\n2 b\r\n.\r\n"),
            ("RETR 1", b"+OK %d octets\r\n" % len(BODY) + BODY + b".\r\n"),
            ("TOP 2 0", b"+OK\r\nSubject: y\r\n\r\n.\r\n"),
            ("LIST 2", b"+OK 2 120\r\n"),
            ("CAPA", b"+OK\r\nUIDL\r\nTOP\r\n.\r\n"),
        ] + POP3_QUIT]),
        ("IMAP4 literals", "imap", [IMAP_LOGIN + [
            ("a2 SELECT INBOX", b"* 1 EXISTS\r\n* OK [UIDNEXT 8] next\r\na2 OK [READ-WRITE] in\r\n"),
            ("a3 UID FETCH 1:* (BODY.PEEK[])", imap_fetch_reply(b"a3")),
        ] + IMAP_LOGOUT]),
        ("two sessions a round", "pop3", [POP3_LOGIN + POP3_QUIT, POP3_LOGIN + [
            ("UIDL", b"+OK\r\n1 a\r\n.\r\n")] + POP3_QUIT]),
    ]

    def test_every_command_gets_its_whole_reply(self):
        for name, protocol, dialogues in self.CASES:
            for chunk in (1, 7, 1 << 16):
                with self.subTest(name, chunk=chunk):
                    greeting = b"+OK ready\r\n" if protocol == "pop3" else b"* OK ready\r\n"
                    server = ScriptedServer(greeting, dialogues, chunk)
                    script = "\n--\n".join("\n".join(c for c, _ in d) for d in dialogues)
                    done = run_client(protocol, server, script + "\n")
                    server.thread.join(TIMEOUT)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertRegex(done.stdout, r"^rounds 1 ")
                    self.assertEqual(server.received,
                                     [c for d in dialogues for c, _ in d])


class Failures(unittest.TestCase):
    # (name, protocol, dialogue, the command named in the failure)
    CASES = [
        ("POP3 password refused", "pop3",
         [("USER u", b"+OK\r\n"), ("PASS p", b"-ERR no\r\n"), ("QUIT", b"+OK\r\n")], "PASS p"),
        # The server closes the connection after the last reply here.
        ("POP3 cut inside RETR", "pop3",
         POP3_LOGIN + [("RETR 1", b"+OK\r\nSubject: x\r\n\r\nhalf")], "RETR 1"),
        ("IMAP4 NO", "imap", IMAP_LOGIN + [("a2 SELECT INBOX", b"a2 NO gone\r\n")]
         + IMAP_LOGOUT, "a2 SELECT"),
        ("IMAP4 cut inside a literal", "imap", IMAP_LOGIN + [
            ("a2 UID FETCH 1 (BODY.PEEK[])", b"* 1 FETCH (BODY[] {100}\r\nshort")],
         "a2 UID FETCH"),
    ]

    def test_a_refusal_or_a_cut_fails_the_run(self):
        for name, protocol, dialogue, command in self.CASES:
            with self.subTest(name):
                greeting = b"+OK ready\r\n" if protocol == "pop3" else b"* OK ready\r\n"
                server = ScriptedServer(greeting, [dialogue])
                done = run_client(protocol, server, "\n".join(c for c, _ in dialogue) + "\n")
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(command, done.stderr)
                self.assertNotIn("rounds", done.stdout)


class Relay(unittest.TestCase):
    def test_the_client_side_of_each_connection_in_order(self):
        server = ScriptedServer(b"+OK\r\n", [[("USER u", b"+OK\r\n"), ("QUIT", b"+OK\r\n")],
                                             [("USER v", b"+OK\r\n"), ("QUIT", b"+OK\r\n")]])
        with DialogueCapture(server.port) as relay:
            for user in (b"u", b"v"):
                with socket.create_connection(("127.0.0.1", relay.port), TIMEOUT) as conn:
                    replies = conn.makefile("rb")
                    replies.readline()
                    # A command cut between two sends is still one line.
                    conn.sendall(b"USE")
                    conn.sendall(b"R " + user + b"\r\n")
                    replies.readline()
                    conn.sendall(b"QUIT\r\n")
                    self.assertEqual(replies.readline(), b"+OK\r\n")
        self.assertEqual(relay.sessions(), [["USER u", "QUIT"], ["USER v", "QUIT"]])


if __name__ == "__main__":
    if not CLIENT:
        sys.exit("usage: bench_floor_test.py MAIL_FLOOR_CLIENT")
    unittest.main()
