#include "base/scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Scramble(const std::string& text, WORD seed) {
  CByteBuffer out;
  return ScrambleTextWithSeed(out, text.c_str(), seed);
}

std::string Unscramble(const std::string& scrambled) {
  CByteBuffer out;
  return ScrambleText(out, scrambled.c_str(), false);
}

// Characters of a scrambled text: 16 seed bits and 8 bits per byte (at least 8 bytes),
// then the closing 1-bits, which add a whole character when the bits fill characters.
size_t ExpectedLength(size_t textLength) {
  size_t bits = 16 + 8 * std::max<size_t>(textLength, 8);
  return bits / 6 + 1;
}

const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

TEST(ScramblerTest, StoredFormIsStable) {
  // Texts in access.ini, caches and address books were written in this form; a change to
  // the alphabet, the generator or the bit order breaks them all.
  EXPECT_EQ("4ziqByZ9wF4af_", Scramble("", 0x1234));
  EXPECT_EQ("4zjGZRMWZvVUm_", Scramble("password", 0x1234));
  EXPECT_EQ("password", Unscramble("4zjGZRMWZvVUm_"));
}

TEST(ScramblerTest, RoundTripsEveryByteValue) {
  for (int b = 1; b < 256; ++b) {
    const std::string text(3, char(b));
    EXPECT_EQ(text, Unscramble(Scramble(text, WORD(b * 257)))) << "byte " << b;
  }
  std::string all;
  for (int b = 1; b < 256; ++b) all += char(b);
  for (WORD seed : {0, 1, 0x7fff, 0x8000, 0xffff}) EXPECT_EQ(all, Unscramble(Scramble(all, seed)));
}

TEST(ScramblerTest, RoundTripsEveryLengthWithPrintableOutput) {
  std::mt19937 random(7);
  for (size_t length = 0; length <= 300; ++length) {
    std::string text(length, ' ');
    for (char& c : text) c = char(1 + random() % 255);
    const std::string scrambled = Scramble(text, WORD(random()));
    EXPECT_EQ(ExpectedLength(length), scrambled.size()) << length;
    EXPECT_EQ(std::string::npos, scrambled.find_first_not_of(kAlphabet)) << scrambled;
    EXPECT_EQ(text, Unscramble(scrambled)) << length;
  }
}

TEST(ScramblerTest, ShortTextsArePaddedToEightBytes) {
  EXPECT_EQ(14u, Scramble("", 99).size());
  EXPECT_EQ(Scramble("1234567", 99).size(), Scramble("12345678", 99).size());

  CByteBuffer out;
  ScrambleText(out, Scramble("1234567", 99).c_str(), false);
  // The seven bytes, then NUL padding to eight, then the terminating NUL.
  ASSERT_EQ(9, out.GetLength());
  EXPECT_EQ(0, memcmp(out.GetData(), "1234567\0\0", 9));
}

TEST(ScramblerTest, ClockSeedDiffersBetweenSecondsAndTravelsInTheText) {
  const time_t now = 1700000000;
  EXPECT_NE(ScrambleSeedFromTime(now), ScrambleSeedFromTime(now + 1));
  const std::string first = Scramble("secret", ScrambleSeedFromTime(now));
  const std::string second = Scramble("secret", ScrambleSeedFromTime(now + 1));
  EXPECT_NE(first, second);
  EXPECT_EQ("secret", Unscramble(first));
  EXPECT_EQ("secret", Unscramble(second));

  CByteBuffer out;
  const std::string clock = ScrambleText(out, "secret", true);
  EXPECT_EQ("secret", Unscramble(clock));
}

TEST(ScramblerTest, CutOrForeignTextYieldsOnlyCompleteBytes) {
  const std::string text = "abcdefghij";
  const std::string scrambled = Scramble(text, 4242);
  // 16 seed bits then 8 per byte: a cut after c characters keeps (6c - 16) / 8 bytes.
  for (size_t cut = 0; cut < scrambled.size(); ++cut) {
    size_t complete = cut * 6 < 16 ? 0 : (cut * 6 - 16) / 8;
    EXPECT_EQ(text.substr(0, complete), Unscramble(scrambled.substr(0, cut))) << cut;
  }
  // A character outside the alphabet ends the text as its NUL would.
  EXPECT_EQ(text.substr(0, 4), Unscramble(scrambled.substr(0, 8) + "\r\n" + scrambled.substr(8)));
}

TEST(ScramblerTest, ReusedBufferHoldsOnlyTheLatestResult) {
  CByteBuffer out;
  std::string longer(5000, 'L');
  ScrambleTextWithSeed(out, longer.c_str(), 1);
  const std::string scrambled = ScrambleTextWithSeed(out, "short", 2);
  EXPECT_EQ(ExpectedLength(5), scrambled.size());
  EXPECT_STREQ("short", ScrambleText(out, scrambled.c_str(), FALSE));
}

TEST(ScramblerTest, ConcurrentCallsDoNotDisturbEachOther) {
  const int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      std::mt19937 random(t);
      CByteBuffer scrambled, plain;
      for (int i = 0; i < 3000; ++i) {
        std::string text(1 + random() % 64, ' ');
        for (char& c : text) c = char(1 + random() % 255);
        // The clock seed makes threads share seeds; also give each its own.
        const char* s = i % 2 ? ScrambleText(scrambled, text.c_str(), true)
                              : ScrambleTextWithSeed(scrambled, text.c_str(), WORD(random()));
        if (text != ScrambleText(plain, s, false)) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, mismatches[t]) << "thread " << t;
}

}  // namespace
