/*
 * Checks CByteBuffer's sizes: capacity starts at 4096, grows in whole steps of 8192 bytes, never
 * shrinks, and a size beyond an int fails leaving bytes and capacity alone.
 */
#include "base/byte_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

TEST(ByteBufferTest, GrowsByWholeStepsKeepingTheBytes) {
  CByteBuffer buffer;
  EXPECT_EQ(buffer.GetCapacity(), 4096);
  for (int i = 0; i < 4096; ++i) ASSERT_TRUE(buffer.AppendByte(BYTE(i)));
  EXPECT_EQ(buffer.GetCapacity(), 4096);
  ASSERT_TRUE(buffer.AppendByte(0xAA));
  // 4097 bytes need one step: 4096 + 8192.
  EXPECT_EQ(buffer.GetCapacity(), 12288);
  ASSERT_TRUE(buffer.Reserve(12289));
  EXPECT_EQ(buffer.GetCapacity(), 20480);
  ASSERT_TRUE(buffer.Reserve(100));  // never shrinks
  EXPECT_EQ(buffer.GetCapacity(), 20480);
  // Two more steps give only 36864, short of 40000, so three are taken.
  ASSERT_TRUE(buffer.Reserve(40000));  // 20480 + 24576
  EXPECT_EQ(buffer.GetCapacity(), 45056);
  ASSERT_EQ(buffer.GetLength(), 4097);
  EXPECT_EQ(buffer.GetData()[4095], BYTE(4095));
  EXPECT_EQ(buffer.GetData()[4096], 0xAA);
}

TEST(ByteBufferTest, AppendAndClear) {
  CByteBuffer buffer;
  std::string chunk(10000, 'q');
  ASSERT_TRUE(buffer.Append("ab", 2));
  ASSERT_TRUE(buffer.Append(chunk.data(), int(chunk.size())));
  // A zero or negative length succeeds and adds nothing.
  ASSERT_TRUE(buffer.Append("zz", 0));
  ASSERT_TRUE(buffer.Append("zz", -5));
  EXPECT_EQ(buffer.GetLength(), 10002);
  // 10002 bytes need one step past 4096.
  EXPECT_EQ(buffer.GetCapacity(), 12288);
  EXPECT_EQ(0, std::memcmp(buffer.GetData(), "abqq", 4));
  buffer.Clear();
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_EQ(buffer.GetCapacity(), 12288);
}

TEST(ByteBufferTest, SizesBeyondAnIntFailWithoutChange) {
  CByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  // The rule would round INT_MAX up past the int range.
  EXPECT_FALSE(buffer.Reserve(INT_MAX));
  // 3 + INT_MAX - 1 passes INT_MAX, so the append fails before any byte is taken.
  EXPECT_FALSE(buffer.Append("x", INT_MAX - 1));
  EXPECT_EQ(buffer.GetCapacity(), 4096);
  EXPECT_EQ(buffer.GetLength(), 3);
  EXPECT_EQ(0, std::memcmp(buffer.GetData(), "abc", 3));
}
