#include "mail/mime/binhex_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/sjis.h"

namespace {

const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
const char kStartLine[] = "(This file must be converted with BinHex 4.0)";
// The same sentence in Japanese, as Shift_JIS bytes.
const char kStartLineJapanese[] =
    "\x81i\x82\xB1\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xCD BinHex4.0 "
    "\x82\xC5\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xE9\x95K\x97v\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7\x81"
    "B\x81j";

const BYTE kRunMarker = 0x90;
const size_t kMaxName = 63;

enum Field {
  kNameLength,
  kName,
  kVersion,
  kType,
  kCreator,
  kFlags,
  kDataLength,
  kResourceLength,
  kHeaderCrc,
  kDataFork,
  kDataCrc,
  kResourceFork,
  kResourceCrc,
  kFieldDone
};
const DWORD kFieldLength[] = {1, 0, 1, 4, 4, 2, 4, 4, 2, 0, 2, 0, 2, 0};

struct BinHexTable {
  signed char value[256];
  BinHexTable() {
    memset(value, -1, sizeof value);
    for (int i = 0; i < 64; ++i) value[BYTE(kAlphabet[i])] = char(i);
  }
};
const BinHexTable kBinHex;

bool StartsWith(const char* line, size_t length, const char* start, bool ignoreCase) {
  size_t n = strlen(start);
  if (length < n) return false;
  return ignoreCase ? sjis::CompareNoCase(line, n, start, n) == 0 : memcmp(line, start, n) == 0;
}

}  // namespace

void CBinHexDecoder::DecodeLine(const char* line, size_t length) {
  const char* end = line + length;
  switch (lineState_) {
    case 0:
      if (IsStartLine(line, length)) lineState_ = 1;
      return;
    case 1:
      if (length == 0 || line[0] != ':') return;
      lineState_ = 2;
      ++line;
      break;
    case 2:
      break;
    default:
      return;  // the closing ':' ends the data: what follows is not ours
  }
  const char* colon = static_cast<const char*>(memchr(line, ':', size_t(end - line)));
  if (colon) lineState_ = 3;
  DecodeChars(line, colon ? colon : end);
  Flush();
}

bool CBinHexDecoder::IsStartLine(const char* line, size_t length) {
  return StartsWith(line, length, kStartLine, true) ||
         StartsWith(line, length, kStartLineJapanese, false);
}

void CBinHexDecoder::Finish() {
  if (finished_) return;
  finished_ = true;
  // A final short group: two characters give one byte, three give two.
  if (pendingCount_ >= 2) {
    int bytes = pendingCount_ - 1;
    DecodeGroup(pendingBits_ << (6 * (4 - pendingCount_)), bytes);
  }
  pendingCount_ = 0;
  Flush();
}

void CBinHexDecoder::DecodeChars(const char* p, const char* end) {
  for (; p < end; ++p) {
    BYTE c = BYTE(*p);
    if (c <= ' ') continue;  // blanks and control bytes are never data
    int v = kBinHex.value[c];
    pendingBits_ = (pendingBits_ << 6) | DWORD(v < 0 ? 0 : v);
    if (++pendingCount_ == 4) {
      DecodeGroup(pendingBits_, 3);
      pendingBits_ = 0;
      pendingCount_ = 0;
    }
  }
}

void CBinHexDecoder::DecodeGroup(DWORD value, int bytes) {
  for (int i = 0; i < bytes && field_ != kFieldDone; ++i) Expand(BYTE(value >> (16 - 8 * i)));
}

// The run-length stage: 0x90 n repeats the last byte n - 1 more times; 0x90 0
// stands for 0x90 itself.
void CBinHexDecoder::Expand(BYTE b) {
  if (marker_) {
    marker_ = false;
    if (b == 0) {
      Produce(kRunMarker, 1);
      last_ = kRunMarker;
    } else {
      Produce(last_, DWORD(b) - 1);
    }
  } else if (b == kRunMarker) {
    marker_ = true;
  } else {
    Produce(b, 1);
    last_ = b;
  }
}

// The byte stage: count copies of b walk the header and the forks.
void CBinHexDecoder::Produce(BYTE b, DWORD count) {
  while (count > 0 && field_ != kFieldDone) {
    if (field_ == kDataFork || field_ == kResourceFork) {
      DWORD n = std::min(count, remaining_);
      if (field_ == kDataFork) DataBytes(b, n);
      count -= n;
      remaining_ -= n;
      if (remaining_ == 0) NextField(field_ + 1);
    } else {
      HeaderByte(b);
      --count;
    }
  }
}

void CBinHexDecoder::NextField(int field) {
  field_ = field;
  remaining_ = kFieldLength[field];
  value_ = 0;
  // Empty name and forks are passed over at once.
  if (field == kDataFork) {
    remaining_ = dataLength_;
    if (remaining_ == 0) NextField(kDataCrc);
  } else if (field == kResourceFork) {
    remaining_ = resourceLength_;
    if (remaining_ == 0) NextField(kResourceCrc);
  }
}

void CBinHexDecoder::HeaderByte(BYTE b) {
  value_ = (value_ << 8) | b;
  switch (field_) {
    case kNameLength:
      if (b == 0) {
        NextField(kVersion);
      } else {
        field_ = kName;
        remaining_ = b;
      }
      return;
    case kName:
      if (name_.size() < kMaxName) name_ += char(b);
      break;
    case kType:
      type_[4 - remaining_] = char(b);
      if (remaining_ == 1) text_ = sjis::CompareNoCase(type_, 4, "TEXT", 4) == 0;
      break;
    case kDataLength:
      if (remaining_ == 1) dataLength_ = value_;
      break;
    case kResourceLength:
      if (remaining_ == 1) resourceLength_ = value_;
      break;
    default:
      break;  // version, creator, flags and the CRCs are read past
  }
  if (--remaining_ == 0) NextField(field_ + 1);
}

void CBinHexDecoder::DataBytes(BYTE b, DWORD count) {
  // A TEXT file gets a LF after every CR.
  const size_t each = (text_ && b == '\r') ? 2 : 1;
  while (count > 0) {
    if (outLength_ + each > sizeof out_) Flush();
    size_t room = (sizeof out_ - outLength_) / each;
    size_t n = std::min<size_t>(count, room);
    BYTE* o = out_ + outLength_;
    if (each == 1) {
      memset(o, b, n);
    } else {
      for (size_t i = 0; i < n; ++i) o[2 * i] = '\r', o[2 * i + 1] = '\n';
    }
    outLength_ += n * each;
    count -= DWORD(n);
  }
}

void CBinHexDecoder::Flush() {
  if (outLength_) WriteData(out_, outLength_);
  outLength_ = 0;
}

bool CBinHexFileFilter::Finish() {
  CBinHexDecoder::Finish();
  return COstreamFilter::Finish();
}

COutputFilter* CBinHexFileFilter::WriteText(const char* text) {
  if (text) DecodeLine(text, strlen(text));
  return this;
}

void CBinHexFileFilter::WriteData(const BYTE* bytes, size_t count) {
  stream_.write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
}
