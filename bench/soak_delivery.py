"""SMTP handler of the soak run: delivers each accepted message into the
Maildir of every recipient's local part under the mail server's home folder,
so that mail sent through the pages comes back in through POP3.

Started by bench/soak.sh as
  /usr/bin/python3 -m aiosmtpd -n -l ADDR -c soak_delivery.Deliver HOME
"""

import itertools
import os
import time

# The mail server's own user (nobody:nogroup) must be able to move the file.
OWNER = 65534


class Deliver:
    def __init__(self, home):
        self.home = home
        self.numbers = itertools.count(1)

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error("soak_delivery.Deliver takes the mail server's home folder")
        return cls(args[0])

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        local = address.split("@", 1)[0]
        if not local or "/" in local or local.startswith("."):
            return "550 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        for rcpt in envelope.rcpt_tos:
            self._store(rcpt.split("@", 1)[0], envelope.original_content)
        return "250 OK"

    def _store(self, user, data):
        maildir = os.path.join(self.home, user, "Maildir")
        for sub in ("", "tmp", "new", "cur"):
            path = os.path.join(maildir, sub)
            if not os.path.isdir(path):
                os.makedirs(path, exist_ok=True)
                os.chown(path, OWNER, OWNER)
        for folder in (os.path.join(self.home, user),):
            os.chown(folder, OWNER, OWNER)
        name = "%d.soak%d_%d.localhost" % (time.time(), os.getpid(), next(self.numbers))
        partial = os.path.join(maildir, "tmp", name)
        with open(partial, "wb") as out:
            out.write(data)
        os.chown(partial, OWNER, OWNER)
        # Written under tmp/ and renamed, so the server never reads half a message.
        os.rename(partial, os.path.join(maildir, "new", name))
