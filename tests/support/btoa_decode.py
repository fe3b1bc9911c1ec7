#!/usr/bin/python3
"""A reference decoder for btoa text, the classic form and version 5.

Usage: btoa_decode.py INPUT OUTPUT

Decodes the first btoa block of INPUT into OUTPUT and checks everything the
block carries: the byte count N (decimal and hexadecimal must agree), the
Eor, Sum and Rot checksums of the end line (over the decoded bytes in the
classic form, over the data characters in version 5), and in version 5 the
check character that ends every line. Exit status 0 when all holds; 1 with
the reason on stderr otherwise.
"""
import re
import sys

MASK = 0xFFFFFFFF
END = re.compile(rb"^xbtoa End N (\d+) ([0-9a-f]+) E ([0-9a-f]+) S ([0-9a-f]+) R ([0-9a-f]+)$")


class Fail(Exception):
    pass


class Checksums:
    def __init__(self):
        self.eor = self.sum = self.rot = 0

    def update(self, x):
        self.eor ^= x
        self.sum = (self.sum + x + 1) & MASK
        self.rot = (((self.rot << 1) | (self.rot >> 31)) + x) & MASK


class Decoder:
    def __init__(self, version5):
        self.version5 = version5
        self.sums = Checksums()
        self.digits = []
        self.out = bytearray()

    def word(self, value):
        data = value.to_bytes(4, "big")
        if not self.version5:
            for b in data:
                self.sums.update(b)
        self.out += data

    def char(self, c):
        if self.version5:
            self.sums.update(c)
        if c in b"zy":
            if self.digits:
                raise Fail("'%c' inside a group" % c)
            if c == ord("y") and not self.version5:
                raise Fail("'y' in the classic form")
            self.word(0 if c == ord("z") else 0x20202020)
        elif ord("!") <= c <= ord("u"):
            self.digits.append(c - 33)
            if len(self.digits) == 5:
                value = 0
                for d in self.digits:
                    value = value * 85 + d
                if value > MASK:
                    raise Fail("group beyond 32 bits")
                self.digits = []
                self.word(value)
        else:
            raise Fail("character %r outside the alphabet" % chr(c))

    def line(self, text, number):
        if self.version5:
            if not text:
                raise Fail("line %d is empty" % number)
            text, check = text[:-1], text[-1]
        for c in text:
            self.char(c)
        if self.version5 and check != self.sums.sum % 85 + 33:
            raise Fail("line %d: check character %r, %r expected"
                       % (number, chr(check), chr(self.sums.sum % 85 + 33)))

    def end(self, match):
        n, nhex, e, s, r = match.groups()
        n = int(n)
        if n != int(nhex, 16):
            raise Fail("N %d and %s disagree" % (n, nhex.decode()))
        if self.digits:
            raise Fail("unfinished group")
        if not len(self.out) - 3 <= n <= len(self.out):
            raise Fail("N %d for %d decoded bytes" % (n, len(self.out)))
        got = (self.sums.eor, self.sums.sum, self.sums.rot)
        want = (int(e, 16), int(s, 16), int(r, 16))
        if got != want:
            raise Fail("checksums E S R %x %x %x, %x %x %x expected" % (got + want))
        return bytes(self.out[:n])


def decode(data):
    lines = data.replace(b"\r\n", b"\n").split(b"\n")
    for i, line in enumerate(lines):
        if line == b"xbtoa Begin":
            decoder = Decoder(False)
            break
        if line.startswith(b"xbtoa5 ") and line.endswith(b" Begin"):
            decoder = Decoder(True)
            break
    else:
        raise Fail("no start line")
    for number, line in enumerate(lines[i + 1:], i + 2):
        match = END.match(line)
        if match:
            return decoder.end(match)
        decoder.line(line, number)
    raise Fail("no end line")


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        decoded = decode(data)
    except Fail as e:
        sys.stderr.write("btoa_decode: %s\n" % e)
        return 1
    with open(sys.argv[2], "wb") as f:
        f.write(decoded)
    return 0


if __name__ == "__main__":
    sys.exit(main())
