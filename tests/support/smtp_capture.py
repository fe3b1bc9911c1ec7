"""Handler for the test SMTP server: saves every accepted message.

Each message becomes a folder msg-NNNNNN under the capture folder, holding
"from" (the MAIL FROM address), "rcpt" (one RCPT TO address a line) and
"data" (the message as received: CR LF lines, dot-stuffing removed). The
folder is written under a temporary name and renamed, so a reader never sees
half a message.
"""

import itertools
import os


class Capture:
    def __init__(self, folder):
        self.folder = folder
        self.numbers = itertools.count(1)

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error("smtp_capture.Capture takes the capture folder")
        return cls(args[0])

    async def handle_DATA(self, server, session, envelope):
        number = next(self.numbers)
        partial = os.path.join(self.folder, "partial-%06d" % number)
        os.mkdir(partial)
        self._write(partial, "from", envelope.mail_from.encode("utf-8", "surrogateescape"))
        rcpts = "".join(rcpt + "\n" for rcpt in envelope.rcpt_tos)
        self._write(partial, "rcpt", rcpts.encode("utf-8", "surrogateescape"))
        self._write(partial, "data", envelope.original_content)
        os.rename(partial, os.path.join(self.folder, "msg-%06d" % number))
        return "250 OK"

    @staticmethod
    def _write(folder, name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
