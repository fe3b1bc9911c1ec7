"""The demo's outgoing mail server: every message it accepts is saved into the
demo account's INBOX with doveadm, so mail a demo user sends comes back to
them at the next "check new mail", whatever its recipients.

    python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtp_deliver.Deliver DOVECOT_CONF [SUDO]
"""
import subprocess


class Deliver:
    def __init__(self, conf, sudo=""):
        self.command = ([sudo] if sudo else []) + [
            "doveadm", "-c", conf, "save", "-u", "demo", "-m", "INBOX"]

    async def handle_DATA(self, server, session, envelope):
        data = envelope.original_content or envelope.content
        done = subprocess.run(self.command, input=data, capture_output=True)
        if done.returncode != 0:
            return "451 could not store the message"
        return "250 OK"

    @classmethod
    def from_cli(cls, parser, *args):
        if not 1 <= len(args) <= 2:
            parser.error("usage: DOVECOT_CONF [SUDO]")
        return cls(*args)
