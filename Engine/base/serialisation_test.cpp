/*
 * Checks that OutputBuffer and MemIterator agree on the saved byte format, and that damaged data
 * ends in the right fatal error. Tables of cases fix the encoding of each type, the key field and
 * the bad counts, while round trips show that a reader stays in step with the writer. The file
 * tests use a temporary file made by their fixture. A last test covers the upper-casing of names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/mem_iterator.h"
#include "base/names.h"
#include "base/output_buffer.h"
#include "fatal_trap.h"

namespace {

std::vector<uint8_t> Bytes(const OutputBuffer& b) { return {b.Data(), b.Data() + b.Length()}; }

TEST(OutputBuffer, EncodingTable) {
  // Expected bytes are spelled out instead of read back, so a mistake shared by writer and reader
  // would still show. For example, -300 is 0xFED4 in 16 bits and is stored as D4 FE.
  struct Case {
    const char* what;
    void (*write)(OutputBuffer&);
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"int", [](OutputBuffer& b) { b << int32_t(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"unsigned", [](OutputBuffer& b) { b << uint32_t(0xFF102030); }, {0x30, 0x20, 0x10, 0xFF}},
      {"short", [](OutputBuffer& b) { b << int16_t(-300); }, {0xD4, 0xFE}},
      {"byte", [](OutputBuffer& b) { b << char('A'); }, {0x41}},
      {"flag", [](OutputBuffer& b) { b << true << false; }, {1, 0}},
      {"double", [](OutputBuffer& b) { b << 1.5; }, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"empty string", [](OutputBuffer& b) { b << std::string(); }, {0, 0, 0, 0}},
      {"string", [](OutputBuffer& b) { b << std::string("ab"); }, {2, 0, 0, 0, 'a', 'b'}},
      {"fixed, short text", [](OutputBuffer& b) { b.AppendFixedString("ab", 4); }, {'a', 'b', 0, 0}},
      {"fixed, text fills it", [](OutputBuffer& b) { b.AppendFixedString("abcdef", 4); }, {'a', 'b', 'c', 'd'}},
  };
  for (const Case& c : cases) {
    OutputBuffer b("t");
    c.write(b);
    EXPECT_EQ(Bytes(b), c.bytes) << c.what;
  }
}

TEST(OutputBuffer, KeyFieldAlwaysEndsWithNul) {
  // The lengths sit on both sides of the limit: 63 characters fit whole, while 64 and 200 are both
  // cut to 63.
  struct Case {
    std::string key;
    size_t kept;
  } cases[] = {{"TEN_CHARS_", 10}, {std::string(63, 'K'), 63}, {std::string(64, 'K'), 63}, {std::string(200, 'K'), 63}};
  for (const Case& c : cases) {
    OutputBuffer b("keys");
    b.AppendFixedKey(c.key);
    ASSERT_EQ(b.Length(), 64u);
    auto bytes = Bytes(b);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + c.kept), c.key.substr(0, c.kept));
    for (size_t i = c.kept; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << c.key.size() << " at " << i;
    MemIterator in(b, "keys");
    EXPECT_EQ(in.ReadFixedKey(), c.key.substr(0, c.kept));
  }
}

TEST(OutputBuffer, CapacityDoublesOnlyWhenNeeded) {
  OutputBuffer b("grow");
  EXPECT_EQ(b.Capacity(), 64u);
  // Sixty-four single bytes fill the first block exactly, which must not yet cause growth; the
  // 65th byte does.
  for (int i = 0; i < 64; ++i) b << char(i);
  EXPECT_EQ(b.Capacity(), 64u);
  b << char(64);
  EXPECT_EQ(b.Capacity(), 128u);
  // 65 + 1000 = 1065 bytes are needed, so 128 doubles through 256, 512 and 1024 to 2048 in one
  // call.
  b.AppendFixedString("", 1000);
  EXPECT_EQ(b.Capacity(), 2048u);
  // The block has been replaced twice by now, so this shows that the earlier bytes were carried
  // over each time.
  for (int i = 0; i < 65; ++i) EXPECT_EQ(b.Data()[i], i);
}

TEST(OutputBuffer, EqualsComparesBytesNotNames) {
  OutputBuffer a("first"), b("second"), c("third");
  a << int32_t(5) << std::string("x");
  b << int32_t(5) << std::string("x");
  c << int32_t(5) << std::string("y");
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(c));
  // The lengths now differ too, which Equals settles before it compares a single byte.
  c << char(0);
  EXPECT_FALSE(a.Equals(c));
}

TEST(MemIterator, RoundTripOfEveryType) {
  OutputBuffer b("all");
  // Values sit at the edges of their types, and the text holds a byte above 0x7F, which must pass
  // through unconverted.
  b << int32_t(INT32_MIN) << uint32_t(4294967295u) << int16_t(-7) << char('z') << true << -0.0 << std::nan("")
    << std::string("text\xE9") << std::string();
  MemIterator in(b, "all");
  int32_t i;
  uint32_t u;
  int16_t s;
  char c;
  bool f;
  double d1, d2;
  std::string t1, t2;
  in >> i >> u >> s >> c >> f >> d1 >> d2 >> t1 >> t2;
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(s, -7);
  EXPECT_EQ(c, 'z');
  EXPECT_TRUE(f);
  // -0.0 compares equal to 0.0 and NaN is unequal even to itself, so the sign bit and isnan are
  // tested instead of the values.
  EXPECT_TRUE(std::signbit(d1));
  EXPECT_TRUE(std::isnan(d2));
  EXPECT_EQ(t1, "text\xE9");
  EXPECT_EQ(t2, "");
  EXPECT_TRUE(in.AtEnd());
}

TEST(MemIterator, FlagIsAnyNonZeroByte) {
  const uint8_t data[] = {0, 1, 2, 0xFF};
  MemIterator in(data, 4, "flags");
  bool f[4];
  in >> f[0] >> f[1] >> f[2] >> f[3];
  EXPECT_FALSE(f[0]);
  EXPECT_TRUE(f[1] && f[2] && f[3]);
}

TEST(MemIterator, StringWithNulLosesTheRestButKeepsTheNextValue) {
  OutputBuffer b("nul");
  // The explicit length 5 matters: without it the string would be built only up to the NUL and the
  // case would test nothing.
  b << std::string("ab\0cd", 5) << int32_t(77);
  MemIterator in(b, "nul");
  EXPECT_EQ(in.ReadString(), "ab");
  EXPECT_EQ(in.ReadInt(), 77);
}

TEST(MemIterator, ExactReadSucceedsAndOneMoreIsFatal) {
  FatalTrap trap;
  // Seven bytes hold one whole int and leave three, one too few for a second.
  const uint8_t data[] = {1, 0, 0, 0, 9, 9, 9};
  MemIterator in(data, 7, "PlayerData");
  EXPECT_EQ(in.ReadInt(), 1);
  EXPECT_EQ(in.Remaining(), 3u);
  EXPECT_FATAL(in.ReadInt(), "MemIterator::operator>>", "Incorrect AR size: PlayerData");
  EXPECT_EQ(in.Position(), 4u);  // nothing was consumed
  // The same first four bytes with nothing behind them: a read that ends exactly at the limit must
  // succeed.
  MemIterator exact(data, 4, "exact");
  EXPECT_EQ(exact.ReadInt(), 1);
  EXPECT_TRUE(exact.AtEnd());
}

TEST(MemIterator, BadStringCountsAreShortReads) {
  FatalTrap trap;
  // The last case fails while reading the count itself and the others when the count is judged,
  // yet all report the same module and message.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* module;
    const char* message;
  } cases[] = {
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "MemIterator::operator>>", "Incorrect AR size: s"},
      {"count beyond the data", {5, 0, 0, 0, 'a', 'b'}, "MemIterator::operator>>", "Incorrect AR size: s"},
      {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}, "MemIterator::operator>>", "Incorrect AR size: s"},
      {"no count", {1, 0}, "MemIterator::operator>>", "Incorrect AR size: s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemIterator in(c.data.data(), static_cast<uint32_t>(c.data.size()), "s");
    EXPECT_FATAL(in.ReadString(), c.module, c.message);
  }
  // Called directly, Load reports under its own module name and with a different message from the
  // count checks.
  const uint8_t field[] = {'a', 'b'};
  MemIterator in(field, 2, "field");
  std::string text;
  EXPECT_FATAL(in.Load(text, 3), "MemIterator::Load", "Unexpected data in AR field");
}

TEST(MemIterator, LuaReaderServesTheWholeBlockOnce) {
  FatalTrap trap;
  const char script[] = "return 1";
  // The size 8 leaves out the literal's closing NUL, which is not part of the script.
  MemIterator in(script, 8, "script");
  size_t size = 0;
  // The reader ignores its Lua state, so null will do here.
  const char* block = MemIteratorLuaReader(nullptr, &in, &size);
  // Compares addresses: the block is handed out in place, not copied, so the bytes must outlive
  // the Lua load.
  EXPECT_EQ(block, script);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(MemIteratorLuaReader(nullptr, &in, &size), nullptr);
  EXPECT_EQ(size, 0u);
  MemIterator partway(script, 8, "partway");
  // Six bytes remain, but the reader serves only from position 0 and fails instead of handing out
  // the rest.
  partway.Seek(2);
  EXPECT_FATAL(MemIteratorLuaReader(nullptr, &partway, &size), "MemIterator::Seek", "Unexpected data in AR partway");
}

// Gives each test a temporary path and removes the file afterwards, also when an ASSERT leaves the
// test early. The process id in the name keeps test processes running at the same time apart.
class BufferFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (std::filesystem::temp_directory_path() / ("qv_buffer_" + std::to_string(::getpid()))).string();
  }
  void TearDown() override { std::filesystem::remove(path); }
  void WriteRaw(const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string path;
};

TEST_F(BufferFileTest, WriteToFileAndReadBack) {
  OutputBuffer out("attic");
  // 400 bytes exceed the initial 64, so both the writer and the constructor that reads the file
  // have to grow.
  for (int i = 0; i < 100; ++i) out << int32_t(i);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out.WriteToFile(f));
  // Written straight after the buffer, so reading it back correctly shows that the constructor
  // consumed its own bytes and no more.
  ASSERT_TRUE(WriteFixedKey("FLAGS", f));
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  OutputBuffer in(f, "attic again");
  char key[64];
  ASSERT_EQ(std::fread(key, 1, 64, f), 64u);
  std::fclose(f);
  EXPECT_TRUE(in.Equals(out));
  // Reading key as a C string relies on the NULs that fill the field after "FLAGS".
  EXPECT_STREQ(key, "FLAGS");
}

TEST_F(BufferFileTest, ShortFilesAreFatalBeforeAnyAllocation) {
  FatalTrap trap;
  struct Case {
    const char* what;
    // The second case names five bytes and has two; the third names 4294967295 and has one.
    std::vector<uint8_t> bytes;
    const char* module;
  } cases[] = {
      {"no count", {1, 0}, "OutputBuffer constructor byte count"},
      {"fewer bytes than the count", {5, 0, 0, 0, 1, 2}, "OutputBuffer constructor buffer"},
      {"a count of four gigabytes", {0xFF, 0xFF, 0xFF, 0xFF, 1}, "OutputBuffer constructor buffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.bytes);
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_FATAL(OutputBuffer(f, "ChunkList"), c.module, "ChunkList");
    // The buffer never closes the file it reads from, so that stays with the caller.
    std::fclose(f);
  }
}

TEST(Names, MakeUpperCopyTouchesAsciiLettersOnly) {
  EXPECT_EQ(MakeUpperCopy("door_Open_fl"), "DOOR_OPEN_FL");
  // 0xE9 has a capital form, 0xC9, in code page 1252; it must stay as it is, or lookups by that
  // name would change.
  EXPECT_EQ(MakeUpperCopy("caf\xE9"), "CAF\xE9");
}

}  // namespace
