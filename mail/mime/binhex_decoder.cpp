/*
 * Decodes BinHex 4.0 body lines into the bytes of the data fork. DecodeLine runs a line state
 * machine, and DecodeChars turns characters into 24-bit groups. Expand undoes the run-length code,
 * and Produce walks the header fields in Field order through HeaderByte and NextField. Data-fork
 * bytes go to DataBytes, which batches them in m_out until Flush passes them to WriteData after
 * each line and in DecodePending.
 */
#include "mail/mime/binhex_decoder.h"

#include <algorithm>
#include <cstring>

#include "mail/mime/binhex_format.h"
#include "platform/sjis.h"

namespace {

// The same sentence in Japanese, as Shift_JIS bytes.
const char kStartLineJapanese[] =
    "\x81i\x82\xB1\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xCD BinHex4.0 "
    "\x82\xC5\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xE9\x95K\x97v\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7\x81"
    "B\x81j";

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
// The byte length of each Field, in order; it is 0 for the name and the forks, whose lengths come
// from the header.
const DWORD kFieldLength[] = {1, 0, 1, 4, 4, 2, 4, 4, 2, 0, 2, 0, 2, 0};

struct BinHexTable {
  signed char value[256];
  BinHexTable() {
    // Any byte outside the alphabet maps to -1.
    memset(value, -1, sizeof value);
    for (int i = 0; i < 64; ++i) value[BYTE(kBinHexAlphabet[i])] = char(i);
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
  switch (m_lineState) {
    case 0:
      if (IsStartLine(line, length)) m_lineState = 1;
      return;
    case 1:
      // Data begins only on a line whose first character is ':'.
      if (length == 0 || line[0] != ':') return;
      m_lineState = 2;
      ++line;
      break;
    case 2:
      break;
    default:
      return;  // the closing ':' ends the data: what follows is not ours
  }
  // A second ':' closes the data: the characters after it are left out, and state 3 ignores every
  // later line.
  const char* colon = static_cast<const char*>(memchr(line, ':', size_t(end - line)));
  if (colon) m_lineState = 3;
  DecodeChars(line, colon ? colon : end);
  Flush();
}

bool CBinHexDecoder::IsStartLine(const char* line, size_t length) {
  return StartsWith(line, length, kBinHexStartLine, true) ||
         StartsWith(line, length, kStartLineJapanese, false);
}

void CBinHexDecoder::DecodePending() {
  // A final short group: two characters give one byte, three give two.
  if (m_pendingCount >= 2) {
    int bytes = m_pendingCount - 1;
    // Shifting the short group up to a full 24 bits lets DecodeGroup take its leading bytes: two
    // characters hold 12 bits, which are shifted up by 12 and give one byte.
    DecodeGroup(m_pendingBits << (6 * (4 - m_pendingCount)), bytes);
  }
  m_pendingCount = 0;
  Flush();
}

void CBinHexDecoder::DecodeChars(const char* p, const char* end) {
  for (; p < end; ++p) {
    BYTE c = BYTE(*p);
    if (c <= ' ') continue;  // blanks and control bytes are never data
    int v = kBinHex.value[c];
    // A character outside the alphabet still takes a place, as the value 0.
    m_pendingBits = (m_pendingBits << 6) | DWORD(v < 0 ? 0 : v);
    if (++m_pendingCount == 4) {
      DecodeGroup(m_pendingBits, 3);
      m_pendingBits = 0;
      m_pendingCount = 0;
    }
  }
}

void CBinHexDecoder::DecodeGroup(DWORD value, int bytes) {
  for (int i = 0; i < bytes && m_field != kFieldDone; ++i) Expand(BYTE(value >> (16 - 8 * i)));
}

// The run-length stage: 0x90 n repeats the last byte n - 1 more times; 0x90 0
// stands for 0x90 itself.
void CBinHexDecoder::Expand(BYTE b) {
  if (m_marker) {
    m_marker = false;
    if (b == 0) {
      // The escaped marker becomes the last byte, so a run that follows it repeats 0x90.
      Produce(kBinHexRunMarker, 1);
      m_last = kBinHexRunMarker;
    } else {
      // n counts the copies in all and one is already out: 0x90 5 after 'A' adds four more, and a
      // count of 1 adds none.
      Produce(m_last, DWORD(b) - 1);
    }
  } else if (b == kBinHexRunMarker) {
    m_marker = true;
  } else {
    Produce(b, 1);
    m_last = b;
  }
}

// The byte stage: count copies of b walk the header and the forks.
void CBinHexDecoder::Produce(BYTE b, DWORD count) {
  while (count > 0 && m_field != kFieldDone) {
    if (m_field == kDataFork || m_field == kResourceFork) {
      // Fork bytes are taken in bulk, up to what the field still expects; resource-fork bytes are
      // counted but not kept.
      DWORD n = std::min(count, m_remaining);
      if (m_field == kDataFork) DataBytes(b, n);
      count -= n;
      m_remaining -= n;
      if (m_remaining == 0) NextField(m_field + 1);
    } else {
      HeaderByte(b);
      --count;
    }
  }
}

void CBinHexDecoder::NextField(int field) {
  m_field = field;
  m_remaining = kFieldLength[field];
  m_value = 0;
  // Empty name and forks are passed over at once.
  if (field == kDataFork) {
    m_remaining = m_dataLength;
    if (m_remaining == 0) NextField(kDataCrc);
  } else if (field == kResourceFork) {
    m_remaining = m_resourceLength;
    if (m_remaining == 0) NextField(kResourceCrc);
  }
}

void CBinHexDecoder::HeaderByte(BYTE b) {
  // m_value gathers the field big-endian: the data-length bytes 00 00 01 00 give 256 when the
  // fourth byte arrives.
  m_value = (m_value << 8) | b;
  switch (m_field) {
    case kNameLength:
      if (b == 0) {
        NextField(kVersion);
      } else {
        // m_field is set without NextField, so m_remaining becomes the name's length; the return
        // skips the decrement below.
        m_field = kName;
        m_remaining = b;
      }
      return;
    case kName:
      // Name bytes past 63 are read but dropped.
      if (m_name.size() < kMaxName) m_name += char(b);
      break;
    case kType:
      // m_remaining counts down from 4, so the type's bytes fill indexes 0 to 3.
      m_type[4 - m_remaining] = char(b);
      if (m_remaining == 1) m_text = sjis::CompareNoCase(m_type, 4, "TEXT", 4) == 0;
      break;
    case kDataLength:
      if (m_remaining == 1) m_dataLength = m_value;
      break;
    case kResourceLength:
      if (m_remaining == 1) m_resourceLength = m_value;
      break;
    default:
      break;  // version, creator, flags and the CRCs are read past
  }
  if (--m_remaining == 0) NextField(m_field + 1);
}

void CBinHexDecoder::DataBytes(BYTE b, DWORD count) {
  // A TEXT file gets a LF after every CR.
  const size_t each = (m_text && b == '\r') ? 2 : 1;
  while (count > 0) {
    // Flush when not even one unit fits, a unit being one byte or a CR LF pair.
    if (m_outLength + each > sizeof m_out) Flush();
    // room counts whole units, so a run of CRs is written as pairs and never splits one.
    size_t room = (sizeof m_out - m_outLength) / each;
    size_t n = std::min<size_t>(count, room);
    BYTE* o = m_out + m_outLength;
    if (each == 1) {
      memset(o, b, n);
    } else {
      for (size_t i = 0; i < n; ++i) o[2 * i] = '\r', o[2 * i + 1] = '\n';
    }
    m_outLength += n * each;
    count -= DWORD(n);
  }
}

void CBinHexDecoder::Flush() {
  if (m_outLength) WriteData(m_out, m_outLength);
  m_outLength = 0;
}

bool CBinHexDecodeFilter::Finish() {
  DecodePending();
  return true;
}

COutputFilter* CBinHexDecodeFilter::WriteText(const char* text) {
  if (text) DecodeLine(text, strlen(text));
  return this;
}

void CBinHexDecodeFilter::WriteData(const BYTE* bytes, size_t count) {
  COutputFilter::WriteBytes(bytes, int(count));
}
