/*
 * Checks the MD5 and HMAC-MD5 routines against known digests. It also covers inputs fed in pieces
 * of many sizes, inputs longer than 65535 bytes, and HMAC keys longer than the 64-byte block.
 * Md5HexOf and HmacHexOf wrap the one-shot hex functions, while the piecewise tests drive Md5Init,
 * Md5Update and Md5Final directly. The piecewise tests then format the 16 raw bytes with
 * Md5DigestToHex.
 */
#include "base/md5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/hmac_md5.h"

namespace {

// Hashes the whole string in one call; the 33-byte buffer holds 32 hex digits and a terminator,
// and the result becomes a std::string before the buffer leaves scope.
std::string Md5HexOf(const std::string& bytes) {
  char out[33];
  return Md5Hex(out, bytes.data(), bytes.size());
}

// Message comes before key, as in HmacMd5Hex, while the reference table below lists the key first,
// so the loop swaps them when calling.
std::string HmacHexOf(const std::string& message, const std::string& key) {
  char out[33];
  return HmacMd5Hex(out, message.data(), message.size(), key.data(), key.size());
}

TEST(Md5Test, MeetsTheReferenceVectors) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The input is printed in quotes on failure so that the empty input still shows as "".
  for (const Case& c : cases) EXPECT_EQ(c.digest, Md5HexOf(c.input)) << '"' << c.input << '"';
}

TEST(Md5Test, DigestsAnInputLongerThan65535BytesWhole) {
  EXPECT_EQ("7707d6ae4e027c70eea2a935c2296f21", Md5HexOf(std::string(1000000, 'a')));
  // Bytes past the 65536th must change the digest.
  std::string longer(70000, 'x');
  // The two strings differ only in their last byte, at index 69999; if the length were cut to 16
  // bits, 70000 would become 4464 and both would hash the same prefix.
  std::string changed = longer;
  changed[69999] = 'y';
  EXPECT_NE(Md5HexOf(longer), Md5HexOf(changed));
}

TEST(Md5Test, PiecewiseUpdatesEqualOneUpdate) {
  std::string input;
  // Each byte is i*7+3 narrowed to char, so values wrap past 255; for example i=40 gives 283,
  // stored as 27.
  for (int i = 0; i < 1000; ++i) input += char(i * 7 + 3);
  const std::string whole = Md5HexOf(input);

  // Piece sizes that end inside, at, and across the 64-byte block edge.
  for (size_t piece : {1, 3, 55, 56, 63, 64, 65, 127, 999}) {
    // Each piece size gets a fresh context, initialised before its first update.
    Md5Context context;
    Md5Init(&context);
    // std::min shortens the last piece; with pieces of 999 the updates take 999 bytes at 0 and
    // then 1 byte at 999.
    for (size_t at = 0; at < input.size(); at += piece)
      Md5Update(&context, input.data() + at, std::min(piece, input.size() - at));
    BYTE digest[16];
    char hex[33];
    // Md5Final writes the 16 raw digest bytes, which Md5DigestToHex formats so they compare with
    // the one-shot result.
    Md5Final(&context, digest);
    EXPECT_EQ(whole, Md5DigestToHex(hex, digest)) << "pieces of " << piece;
  }
}

TEST(HmacMd5Test, MeetsTheReferenceVectors) {
  struct Case {
    std::string key;
    std::string message;
    const char* digest;
  } cases[] = {
      {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15"
       "\x16\x17\x18\x19",
       std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
      {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
      // Keys longer than the 64-byte block.
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "6f630fad67cda0ee1fb1f562db3aa53e"},
  };
  // The key length is printed on failure rather than the key, since most keys are non-printing
  // bytes.
  for (const Case& c : cases)
    EXPECT_EQ(c.digest, HmacHexOf(c.message, c.key)) << "key of " << c.key.size() << " bytes";
}

// Hashes each key itself to 16 bytes. HMAC with that digest as key must match HMAC with the long
// key for lengths 65 and 200, while a 64-byte key, which fits the block, must give a different
// result.
TEST(HmacMd5Test, KeyLongerThanABlockActsAsItsDigest) {
  const std::string message = "<1896.697170952@postoffice.example.net>";
  for (size_t length : {64, 65, 200}) {
    std::string key(length, 'k');
    // The first byte is set to the length so the three keys differ in content as well as in size.
    key[0] = char(length);
    Md5Context context;
    BYTE keyDigest[16];
    Md5Init(&context);
    Md5Update(&context, key.data(), key.size());
    Md5Final(&context, keyDigest);
    // The raw digest may hold zero bytes, so the string is built with an explicit length of 16.
    std::string digestKey(reinterpret_cast<const char*>(keyDigest), 16);
    if (length == 64)  // a key of exactly one block is used as it is
      EXPECT_NE(HmacHexOf(message, digestKey), HmacHexOf(message, key));
    else
      EXPECT_EQ(HmacHexOf(message, digestKey), HmacHexOf(message, key)) << length;
  }
}

}  // namespace
