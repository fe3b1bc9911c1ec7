#!/usr/bin/python3
"""Lays N Japanese messages as files straight into a user's Maildir (new/),
the same messages for the same seed.

Subjects and bodies are ISO-2022-JP or UTF-8 (base64 or 8bit); about a third
are multipart/alternative or multipart/mixed; every tenth carries a
200 KB attachment in base64. The mean size is about 42 KB, like a working
inbox. Standard library only.

  fill_mailbox.py MAILDIR COUNT [--seed 1] [--owner nobody:nogroup] [--cur]
  fill_mailbox.py MAILDIR 0 --sizes 10240,1048576 [--cur]

--cur lays the messages in cur/ as already seen: the mail server lists a
huge new/ folder slowly, moving each file. --sizes adds one message of about
each size in bytes (a Japanese text part, and above 32 KB a base64
attachment making up the rest), oldest first.

Prints the count, the total bytes and the mean size.
"""
import argparse
import base64
import email.header
import os
import random
import shutil
import sys

SENDERS = ["佐藤 花子", "鈴木 一郎", "高橋 健太", "田中 美咲", "伊藤 翔", "渡辺 直美",
           "山本 さくら", "中村 大輔", "小林 由美", "加藤 誠"]
TOPICS = ["会議の議事録", "見積書の送付", "来週の予定", "請求書について", "出張報告",
          "新製品のご案内", "打ち合わせ日程の調整", "システム障害のお知らせ",
          "年末年始の営業について", "契約書の確認依頼"]
SENTENCES = [
    "いつもお世話になっております。",
    "先日の打ち合わせでは貴重なお時間をいただき、誠にありがとうございました。",
    "添付の資料をご確認のうえ、ご不明な点がございましたらお知らせください。",
    "来週の水曜日までにご返信いただけますと幸いです。",
    "なお、当日は会議室Ｂにて十時より開始いたします。",
    "今後ともよろしくお願い申し上げます。",
    "取り急ぎ、ご報告まで。",
    "価格は税抜きで一式１２０，０００円となります。",
    "詳細につきましては担当の者から改めてご連絡いたします。",
    "ご多忙のところ恐縮ですが、ご検討のほどよろしくお願いいたします。",
]
ATTACHMENT_BYTES = 200 * 1024
# Every tenth message, so every mailbox size has the same share.
ATTACHMENT_EVERY = 10
# Text sizes spread round the mean that, with the attachments, gives ~42 KB.
TEXT_BYTES = (2500, 22000)


def encoded_word(text, charset):
    return email.header.Header(text, charset).encode(maxlinelen=76)


def body_text(rng, target):
    """Japanese paragraphs of about TARGET characters' worth of bytes."""
    lines, size = [], 0
    while size < target:
        line = "".join(rng.choice(SENTENCES) for _ in range(rng.randint(1, 3)))
        lines.append(line)
        size += len(line.encode("utf-8"))
        if rng.random() < 0.2:
            lines.append("")
    return "\r\n".join(lines) + "\r\n"


def text_part(rng, text, charset):
    """Headers and body of one text/plain part, in CRLF lines."""
    if charset == "iso-2022-jp":
        head = ["Content-Type: text/plain; charset=ISO-2022-JP",
                "Content-Transfer-Encoding: 7bit"]
        return head, text.encode("iso-2022-jp")
    if rng.random() < 0.5:
        head = ["Content-Type: text/plain; charset=UTF-8",
                "Content-Transfer-Encoding: base64"]
        return head, base64.encodebytes(text.encode("utf-8")).replace(b"\n", b"\r\n")
    head = ["Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: 8bit"]
    return head, text.encode("utf-8")


def html_part(text):
    html = "<html><body>" + "".join(
        "<p>%s</p>\r\n" % line for line in text.split("\r\n") if line) + "</body></html>\r\n"
    head = ["Content-Type: text/html; charset=UTF-8", "Content-Transfer-Encoding: base64"]
    return head, base64.encodebytes(html.encode("utf-8")).replace(b"\n", b"\r\n")


def attachment_part(rng, n, size=ATTACHMENT_BYTES):
    data = rng.getrandbits(size * 8).to_bytes(size, "little")
    name = encoded_word("資料%d.pdf" % n, "utf-8")
    head = ["Content-Type: application/pdf; name=\"%s\"" % name,
            "Content-Transfer-Encoding: base64",
            "Content-Disposition: attachment; filename=\"%s\"" % name]
    return head, base64.encodebytes(data).replace(b"\n", b"\r\n")


def join_part(head, body):
    return ("\r\n".join(head) + "\r\n\r\n").encode("ascii") + body


def multipart(kind, boundary, parts):
    out = b"This is a multi-part message in MIME format.\r\n"
    for head, body in parts:
        out += b"\r\n--" + boundary.encode() + b"\r\n" + join_part(head, body)
    out += b"\r\n--" + boundary.encode() + b"--\r\n"
    head = ['Content-Type: multipart/%s; boundary="%s"' % (kind, boundary)]
    return head, out


def message_bytes(rng, n, user, size=None):
    """Message number N; of about SIZE bytes when given."""
    charset = "iso-2022-jp" if rng.random() < 0.6 else "utf-8"
    sender = rng.randrange(len(SENDERS))
    subject = "Re: " * rng.randint(0, 2) + rng.choice(TOPICS) + "（%d）" % (n + 1)
    day, hour, minute = rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59)
    if size is not None:
        part = sized_part(rng, n, size, "----=_qnfill_%08x_%d" % (rng.getrandbits(32), n))
    else:
        text = body_text(rng, rng.randint(*TEXT_BYTES))
        part = text_part(rng, text, charset)
        boundary = "----=_qnfill_%08x_%d" % (rng.getrandbits(32), n)
        if n % ATTACHMENT_EVERY == ATTACHMENT_EVERY - 1:
            part = multipart("mixed", boundary, [part, attachment_part(rng, n)])
        elif rng.random() < 0.25:
            part = multipart("alternative", boundary, [part, html_part(text)])
    head = [
        "Return-Path: <user%d@example.jp>" % sender,
        "Received: from mail.example.jp (mail.example.jp [192.0.2.%d])" % (sender + 1),
        "\tby mx.example.jp with ESMTP id %08X for <%s@example.jp>;" % (n, user),
        "\tMon, %d Dec 2026 %02d:%02d:00 +0900" % (day, hour, minute),
        "From: %s <user%d@example.jp>" % (encoded_word(SENDERS[sender], charset), sender),
        "To: %s@example.jp" % user,
        "Subject: %s" % encoded_word(subject, charset),
        "Date: Mon, %d Dec 2026 %02d:%02d:%02d +0900" % (day, hour, minute, n % 60),
        "Message-Id: <qnfill-%d-%d@example.jp>" % (n, rng.getrandbits(32)),
        "MIME-Version: 1.0",
    ] + part[0]
    return join_part(head, part[1])


# Headers of a sized message, and of its text part, take about this much.
SIZED_OVERHEAD = 1200
SIZED_TEXT_MAX = 32 * 1024
SIZED_ATTACHED_TEXT = 8 * 1024


def sized_part(rng, n, size, boundary):
    """The body of a message of about SIZE bytes: ISO-2022-JP text alone up to
    SIZED_TEXT_MAX, above it a short text and an attachment for the rest."""
    if size <= SIZED_TEXT_MAX:
        text = body_text(rng, max(0, size - SIZED_OVERHEAD) * 3 // 2)
        encoded = text.encode("iso-2022-jp")
        # ISO-2022-JP packs a character in about 2/3 of its UTF-8 bytes; trim
        # whole lines to the size.
        while len(encoded) > size - SIZED_OVERHEAD and "\r\n" in text.rstrip("\r\n"):
            text = text.rstrip("\r\n").rsplit("\r\n", 1)[0] + "\r\n"
            encoded = text.encode("iso-2022-jp")
        return text_part(rng, text, "iso-2022-jp")
    text = text_part(rng, body_text(rng, SIZED_ATTACHED_TEXT * 3 // 2), "iso-2022-jp")
    # base64 with CRLF every 76 characters: 78 bytes for every 57 raw.
    raw = (size - SIZED_OVERHEAD - len(text[1])) * 57 // 78
    return multipart("mixed", boundary, [text, attachment_part(rng, n, max(0, raw))])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("maildir")
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--owner", help="user:group to own the files, as the mail server reads them")
    parser.add_argument("--cur", action="store_true", help="lay the messages in cur/, as seen")
    parser.add_argument("--sizes", default="", help="comma-separated sizes of extra messages")
    args = parser.parse_args()
    if args.count < 0:
        sys.exit("count must not be negative")
    sizes = [int(x) for x in args.sizes.split(",") if x]
    rng = random.Random(args.seed)
    user = os.path.basename(os.path.dirname(os.path.abspath(args.maildir))) or "bench"
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(args.maildir, sub), exist_ok=True)
    total = 0
    folder, flags = ("cur", ":2,S") if args.cur else ("new", "")
    for n, size in enumerate([None] * args.count + sizes):
        data = message_bytes(rng, n, user, size)
        # Unique and stable names: a fixed time, the number and the seed.
        name = "%d.M%dQ%d.qnfill%s" % (1796000000 + n, n, args.seed, flags)
        with open(os.path.join(args.maildir, folder, name), "wb") as f:
            f.write(data)
        total += len(data)
        if size is not None:
            print("message %d: %d bytes" % (n + 1, len(data)))
    if args.owner:
        owner, _, group = args.owner.partition(":")
        for top, dirs, files in os.walk(args.maildir):
            for name in [top] + [os.path.join(top, x) for x in dirs + files]:
                shutil.chown(name, owner, group or None)
    count = args.count + len(sizes)
    mean = total / count if count else 0
    print("filled %d messages, %d bytes, mean %.1f KB" % (count, total, mean / 1024))


if __name__ == "__main__":
    main()
