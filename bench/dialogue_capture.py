"""What a client really says to the mail server: a logging TCP relay.

    with DialogueCapture(server_port) as relay:
        ... point the client at relay.port and let it work ...
    relay.sessions()   # [[command line, ...] per connection, in order]

Only the client's side is kept, line by line without CRLF: the floor client
(bench/mail_floor_client) replays it against the server itself. The relay
serves the capture only; no figure is ever timed through it.
"""
import socket
import threading

TIMEOUT = 120


class DialogueCapture:
    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.sent = []  # bytearray per connection, in the order they came
        self.threads = []
        self.acceptor = threading.Thread(target=self._accept, daemon=True)

    def __enter__(self):
        self.acceptor.start()
        return self

    def __exit__(self, *exc):
        # shutdown wakes the accept that close alone leaves waiting.
        self.listener.shutdown(socket.SHUT_RDWR)
        self.acceptor.join(TIMEOUT)
        self.listener.close()
        for thread in self.threads:
            thread.join(TIMEOUT)

    def sessions(self):
        with self.lock:
            return [bytes(data).decode("latin-1").split("\r\n")[:-1] for data in self.sent]

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.server_port), TIMEOUT)
            with self.lock:
                record = bytearray()
                self.sent.append(record)
            thread = threading.Thread(target=self._relay, args=(client, server, record))
            thread.start()
            self.threads.append(thread)

    def _relay(self, client, server, record):
        upward = threading.Thread(target=self._pump, args=(client, server, record))
        upward.start()
        self._pump(server, client, None)
        # Once the server has closed, nothing more the client says matters.
        try:
            client.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        upward.join()
        client.close()
        server.close()

    def _pump(self, source, target, record):
        try:
            while True:
                data = source.recv(1 << 16)
                if not data:
                    break
                if record is not None:
                    with self.lock:
                        record.extend(data)
                target.sendall(data)
        except OSError:
            pass
        finally:
            try:
                target.shutdown(socket.SHUT_WR)
            except OSError:
                pass
