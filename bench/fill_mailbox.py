#!/usr/bin/python3
"""Lays N Japanese messages as files straight into a user's Maildir (new/),
the same messages for the same seed.

Subjects and bodies are ISO-2022-JP or UTF-8 (base64 or 8bit); about a third
are multipart/alternative or multipart/mixed; every tenth carries a
200 KB attachment in base64. The mean size is about 42 KB, like a working
inbox. Standard library only.

  fill_mailbox.py MAILDIR COUNT [--seed 1] [--owner nobody:nogroup]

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


def attachment_part(rng, n):
    data = rng.getrandbits(ATTACHMENT_BYTES * 8).to_bytes(ATTACHMENT_BYTES, "little")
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


def message_bytes(rng, n, user):
    charset = "iso-2022-jp" if rng.random() < 0.6 else "utf-8"
    sender = rng.randrange(len(SENDERS))
    subject = "Re: " * rng.randint(0, 2) + rng.choice(TOPICS) + "（%d）" % (n + 1)
    day, hour, minute = rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("maildir")
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--owner", help="user:group to own the files, as the mail server reads them")
    args = parser.parse_args()
    if args.count < 0:
        sys.exit("count must not be negative")
    rng = random.Random(args.seed)
    user = os.path.basename(os.path.dirname(os.path.abspath(args.maildir))) or "bench"
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(args.maildir, sub), exist_ok=True)
    total = 0
    for n in range(args.count):
        data = message_bytes(rng, n, user)
        # Unique and stable names: a fixed time, the number and the seed.
        name = "%d.M%dQ%d.qnfill" % (1796000000 + n, n, args.seed)
        with open(os.path.join(args.maildir, "new", name), "wb") as f:
            f.write(data)
        total += len(data)
    if args.owner:
        owner, _, group = args.owner.partition(":")
        for top, dirs, files in os.walk(args.maildir):
            for name in [top] + [os.path.join(top, x) for x in dirs + files]:
                shutil.chown(name, owner, group or None)
    mean = total / args.count if args.count else 0
    print("filled %d messages, %d bytes, mean %.1f KB" % (args.count, total, mean / 1024))


if __name__ == "__main__":
    main()
