#!/usr/bin/python3
"""What a mail reader makes of a message: python's email package with its
default policy reads the file named by the only argument and prints one
field a line, "name: value", the value in UTF-8 with backslashes, CR and LF
written as \\\\, \\r and \\n.

Fields: from-name, from-address, to, to-mailboxes (each To mailbox as
"display name <address>", joined by "; "), cc, bcc-count, subject, subject-lines
(header lines that begin "Subject:"), x-priority, message-id, in-reply-to, references,
date, date-zone, date-weekday (yes when the weekday named is that of the
date), date-age (seconds from the date to now), parts (content types of every
part, in order), body-charset and body (the first text/plain part, decoded
with the codec of its declared charset, its line ends LF, not looking into
attached messages) and attachments (each part with a file name as
"name=<its decoded bytes in hex>", joined by ", "). The first attached
message (message/rfc822) is described by the same fields, less
subject-lines and date-age, each with the prefix "embedded-".
"""
import datetime
import email
import email.policy
import email.utils
import sys


def header_block(raw):
    end = raw.find(b'\r\n\r\n')
    return raw[:end if end >= 0 else len(raw)].split(b'\r\n')


def own_parts(message):
    """The message and its parts, without going into attached messages."""
    yield message
    if message.is_multipart() and message.get_content_type() != 'message/rfc822':
        for part in message.iter_parts():
            yield from own_parts(part)


def describe(message):
    fields = {}
    sender = message['From']
    if sender is not None and sender.addresses:
        fields['from-name'] = sender.addresses[0].display_name
        fields['from-address'] = sender.addresses[0].addr_spec
    fields['to'] = str(message['To'] or '')
    if message['To'] is not None:
        fields['to-mailboxes'] = '; '.join('%s <%s>' % (a.display_name, a.addr_spec)
                                           for a in message['To'].addresses)
    fields['cc'] = str(message['Cc'] or '')
    fields['bcc-count'] = str(len(message.get_all('Bcc') or []))
    fields['subject'] = str(message['Subject'] or '')
    fields['x-priority'] = str(message['X-Priority'] or '')
    fields['message-id'] = str(message['Message-Id'] or '')
    fields['in-reply-to'] = str(message['In-Reply-To'] or '')
    fields['references'] = str(message['References'] or '')
    date = str(message['Date'] or '')
    fields['date'] = date
    if date:
        when = email.utils.parsedate_to_datetime(date)
        fields['date-zone'] = date.split()[-1]
        fields['date-weekday'] = 'yes' if when.strftime('%a') == date[:3] else 'no'
    fields['parts'] = ','.join(part.get_content_type() for part in message.walk())
    fields['attachments'] = ', '.join(
        '%s=%s' % (part.get_filename(), part.get_payload(decode=True).hex())
        for part in message.walk() if part.get_filename() is not None)
    for part in own_parts(message):
        if part.get_content_type() == 'text/plain':
            charset = part.get_content_charset() or 'us-ascii'
            fields['body-charset'] = charset
            fields['body'] = part.get_payload(decode=True).decode(charset).replace('\r\n', '\n')
            break
    return fields


def fields_of(raw):
    message = email.message_from_bytes(raw, policy=email.policy.default)
    fields = describe(message)
    fields['subject-lines'] = str(sum(1 for line in header_block(raw)
                                      if line.lower().startswith(b'subject:')))
    date = fields['date']
    if date:
        when = email.utils.parsedate_to_datetime(date)
        now = datetime.datetime.now(datetime.timezone.utc)
        fields['date-age'] = str(int((now - when).total_seconds()))
    for part in message.walk():
        if part.get_content_type() == 'message/rfc822':
            for name, value in describe(part.get_payload(0)).items():
                fields['embedded-' + name] = value
            break
    return fields


def escape(value):
    return value.replace('\\', '\\\\').replace('\r', '\\r').replace('\n', '\\n')


def main():
    with open(sys.argv[1], 'rb') as f:
        fields = fields_of(f.read())
    for name, value in fields.items():
        sys.stdout.buffer.write(('%s: %s\n' % (name, escape(value))).encode('utf-8'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
