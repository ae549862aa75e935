/*
 * Checks ProfileFile on texts in memory first and on real files last. The reading tests look up
 * tables of sections and keys, and the writing tests compare the whole text after a run of writes.
 * LinesParsed() shows that the index is built once and kept through writes. Another test parses
 * the text afresh after each write and compares answers with the live object, which guards the
 * line numbers that writes adjust. The disk tests work in a folder of their own and include a
 * missing file and a read-only one.
 */
#include "platform/os/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/files.h"

namespace fs = std::filesystem;

namespace {

// Holds a case for each reading rule: blanks around names, a key and a section repeated in other
// case, paired and unpaired quotes, a comment that looks like a key, and a line without '='. The
// CRLF endings also show which ending added lines take.
const char kSample[] =
    "; shipped settings\r\n"
    "[Other]\r\n"
    "Volume=7\r\n"
    "\r\n"
    "[ Velmira Data ]\r\n"
    "  CDDrive = D: \r\n"
    "cddrive=E:\r\n"
    "; Commented=1\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"x\r\n"
    "Twice=\"\"x\"\"\r\n"
    "Empty=\r\n"
    "Mystery line\r\n"
    "\r\n"
    "[velmira data]\r\n"
    "OnlyInSecond=1\r\n";

// Sets no path, so these objects serve lookups and Text() but have no file to save to.
platform::ProfileFile FromText(std::string_view text) {
  platform::ProfileFile file;
  file.SetText(text);
  return file;
}

struct StringCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(ProfileFileTest, ReadsStringsLikeTheWindowsProfileFunctions) {
  platform::ProfileFile file = FromText(kSample);
  const StringCase cases[] = {
      {"Velmira Data", "CDDrive", "D:"},       // trimmed; first duplicate wins over "cddrive"
      {"VELMIRA DATA", "cddrive", "D:"},       // names without regard to case
      {"Velmira Data", "Quoted", "  spaced  "},  // one pair of quotes removed, inside kept
      {"Velmira Data", "Single", "x"},
      {"Velmira Data", "Unbalanced", "\"x"},
      {"Velmira Data", "Twice", "\"x\""},
      {"Velmira Data", "Empty", ""},
      {"Velmira Data", "Commented", "default"},  // a comment is no key
      {"Velmira Data", "Mystery line", "default"},
      {"Velmira Data", "Volume", "default"},       // belongs to another section
      {"Other", "Volume", "7"},
      {"Velmira Data", "OnlyInSecond", "default"},  // the first of duplicate sections wins
      {"Missing", "CDDrive", "default"},
  };
  // The fallback "default" tells a missing key from an empty one: "Empty" must give "" and not the
  // fallback.
  for (const StringCase& c : cases)
    EXPECT_EQ(file.GetString(c.section, c.key, "default"), c.expected) << c.section << " / " << c.key;
}

// Lines before any section, a byte-order mark, a key that a write adds:
// each lookup still finds what the first matching line says.
TEST(ProfileFileTest, LookupsKeepTheirAnswersAcrossWrites) {
  // The first header is recognised only if the byte-order mark is skipped. "[a]" and the last
  // "[A]" repeat the first section's name, so y and z must give the fallback.
  platform::ProfileFile file = FromText("\xEF\xBB\xBF[A]\nLoose=0\n[B]\nx=1\n[a]\ny=2\n[A]\nz=3\n");
  const StringCase before[] = {{"A", "Loose", "0"}, {"b", "X", "1"}, {"A", "y", "-"}, {"A", "z", "-"}};
  for (const StringCase& c : before) EXPECT_EQ(file.GetString(c.section, c.key, "-"), c.expected) << c.key;
  // The new line goes in at 2, after Loose. That moves "[B]" from 2 to 3 and its x from 3 to 4,
  // where the next write must find it.
  ASSERT_TRUE(file.WriteString("A", "added", "4"));
  ASSERT_TRUE(file.WriteString("B", "x", "5"));
  ASSERT_TRUE(file.WriteString("C", "w", "6"));
  const StringCase after[] = {{"A", "Loose", "0"}, {"A", "ADDED", "4"}, {"B", "x", "5"},
                              {"c", "W", "6"},     {"A", "y", "-"},     {"B", "added", "-"}};
  for (const StringCase& c : after) EXPECT_EQ(file.GetString(c.section, c.key, "-"), c.expected) << c.key;
  EXPECT_EQ(file.Text(), "\xEF\xBB\xBF[A]\nLoose=0\nadded=4\n[B]\nx=5\n[a]\ny=2\n[A]\nz=3\n[C]\nw=6\n");
}

// A settings file of a million keys, or with a line of many megabytes, is
// read once, not once for every key the engine asks for.
TEST(ProfileFileTest, LookupsReadEachLineOnce) {
  constexpr size_t kKeys = 200000;
  std::string text = "[Velmira Data]\nLong=" + std::string(8 << 20, 'x') + "\n";
  for (size_t i = 0; i < kKeys; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  platform::ProfileFile file = FromText(text);
  // The keys plus the header and the Long line, 200002 in all.
  const size_t lines = kKeys + 2;
  for (int round = 0; round < 3; ++round) {
    // Present and absent keys are mixed, since a miss must not cause another pass over the lines
    // either.
    for (const char* key : {"Key0", "Key199999", "Missing", "AdapterNum", "LONG"})
      EXPECT_NE(file.GetString("Velmira Data", key, "-"), "") << key;
    EXPECT_EQ(file.GetInt("velmira data", "KEY123456", 0), 123456);
    EXPECT_EQ(file.GetString("Other", "Key0", "-"), "-");
  }
  // Three rounds of lookups leave the count at one pass. It covers the lines parsed for the index,
  // not the single line a getter parses for its value.
  EXPECT_EQ(file.LinesParsed(), lines);
  // A write reads no line again, whether it changes a value in place or adds
  // a line (or a section) and so moves the lines after it.
  ASSERT_TRUE(file.WriteString("Velmira Data", "Key5", "five"));
  EXPECT_EQ(file.GetString("Velmira Data", "Key5", "-"), "five");
  EXPECT_EQ(file.LinesParsed(), lines);
  // Each key added to the first section moves the "New" sections behind it, so their numbers are
  // shifted again and again without a rebuild.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(file.WriteString("Velmira Data", "Added" + std::to_string(i), "1"));
    ASSERT_TRUE(file.WriteString("New" + std::to_string(i), "Key", "2"));
  }
  EXPECT_EQ(file.GetString("Velmira Data", "Added9", "-"), "1");
  EXPECT_EQ(file.GetString("New9", "Key", "-"), "2");
  EXPECT_EQ(file.GetString("Velmira Data", "Key7", "-"), "7");
  EXPECT_EQ(file.LinesParsed(), lines);
}

// Writes move the lines after the one they add; every lookup afterwards
// answers what the text, read afresh, says.
TEST(ProfileFileTest, WritesKeepEveryLookupTrueToTheText) {
  // The first "[B]" has no keys, so b1 must go right after its header. "dup" stands under the
  // repeated "[b]" and "second" under the repeated "[A]", where lookups do not see them. The last
  // line has no ending, which the write of d2 must add.
  const char* const text =
      "Loose=0\n"
      "[A]\n"
      "a1=1\n"
      "; note\n"
      "[B]\n"
      "[b]\n"
      "dup=1\n"
      "[C]\n"
      "c1=1\n"
      "\n"
      "[A]\n"
      "second=1\n"
      "[D]\n"
      "d1=1";
  // Mixes keys added in the middle, values changed in place (d1, C1), new sections (E, F) and
  // names that exist only in a repeated section. Writing b/DUP therefore adds a line to the first
  // "[B]" and leaves "dup=1" alone.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } writes[] = {
      {"A", "a2", "2"},    {"B", "b1", "3"},   {"C", "c2", "4"},  {"D", "d2", "5"},     {"D", "d1", "6"},
      {"E", "e1", "7"},    {"A", "a3", "8"},   {"E", "e2", "9"},  {"b", "DUP", "10"},   {"c", "C1", "11"},
      {"A", "second", "12"}, {"F", "f1", "13"}, {"D", "d3", "14"}, {"B", "b2", "15"},
  };
  const char* const probes[][2] = {{"A", "a1"}, {"A", "a2"}, {"A", "a3"}, {"A", "second"}, {"B", "b1"},
                                   {"B", "b2"}, {"B", "dup"},  {"C", "c1"}, {"C", "c2"},     {"D", "d1"},
                                   {"D", "d2"}, {"D", "d3"},   {"E", "e1"}, {"E", "e2"},     {"F", "f1"},
                                   {"A", "Loose"}};
  platform::ProfileFile file = FromText(text);
  for (const auto& write : writes) {
    SCOPED_TRACE(std::string(write.section) + "/" + write.key);
    ASSERT_TRUE(file.WriteString(write.section, write.key, write.value));
    // Builds its index from the text alone, so a number that a write failed to shift shows up as a
    // different answer.
    const platform::ProfileFile fresh = FromText(file.Text());
    for (const auto& probe : probes)
      EXPECT_EQ(file.GetString(probe[0], probe[1], "-"), fresh.GetString(probe[0], probe[1], "-"))
          << probe[0] << "/" << probe[1];
    EXPECT_EQ(file.GetString(write.section, write.key, "-"), write.value);
  }
  // New keys stand in the order they were written, because each follows the section's last key:
  // b1, DUP, b2.
  EXPECT_EQ(file.Text(),
            "Loose=0\n[A]\na1=1\na2=2\na3=8\nsecond=12\n; note\n[B]\nb1=3\nDUP=10\nb2=15\n[b]\ndup=1\n"
            "[C]\nc1=11\nc2=4\n\n[A]\nsecond=1\n[D]\nd1=6\nd2=5\nd3=14\n[E]\ne1=7\ne2=9\n[F]\nf1=13\n");
}

struct IntCase {
  const char* value;
  uint32_t expectedUnsigned;
};

TEST(ProfileFileTest, ReadsIntegersLikeTheWindowsProfileFunctions) {
  // Quotes come off before the digits are read, so "'24'" is 24. "abc" and "0x" hold no digits to
  // read and give 0, while an empty value gives the fallback 77.
  const IntCase cases[] = {
      {"4294967295", 4294967295u},
      {"4278190080", 0xFF000000u},
      {"0xFF000000", 0xFF000000u},
      {"-1", 0xFFFFFFFFu},
      {"+12abc", 12},
      {"'24'", 24},
      {"abc", 0},
      {"0x", 0},
      {"99999999999", static_cast<uint32_t>(99999999999ull & 0xFFFFFFFFull)},  // wraps, never overflows
      {"", 77},  // an empty value takes the default
  };
  for (const IntCase& c : cases) {
    platform::ProfileFile file = FromText(std::string("[S]\nK=") + c.value + "\n");
    EXPECT_EQ(file.GetUnsigned("s", "k", 77), c.expectedUnsigned) << c.value;
    EXPECT_EQ(file.GetInt("s", "k", 77), static_cast<int32_t>(c.expectedUnsigned)) << c.value;
  }
  // A negative fallback must come back unchanged although GetInt passes it through the unsigned
  // reader.
  EXPECT_EQ(FromText("[S]\n").GetInt("S", "K", -1), -1);
}

TEST(ProfileFileTest, WritingEditsInPlaceAndKeepsEverythingElse) {
  platform::ProfileFile file = FromText(kSample);
  // The line is cut at the start of its value, so the indent and the blanks around '=' stay while
  // the blank after "D:" goes. The duplicate "cddrive=E:" is not touched.
  ASSERT_TRUE(file.WriteString("velmira data", "cddrive", "F:"));
  // Goes after "Empty=", the section's last key, and so before "Mystery line", which is not a key.
  ASSERT_TRUE(file.WriteString("Velmira Data", "FontScale", "1250"));
  ASSERT_TRUE(file.WriteString("Other", "Volume", "8"));
  ASSERT_TRUE(file.WriteString("New", "Key", "v"));
  EXPECT_EQ(file.Text(),
            "; shipped settings\r\n"
            "[Other]\r\n"
            "Volume=8\r\n"
            "\r\n"
            "[ Velmira Data ]\r\n"
            "  CDDrive = F:\r\n"
            "cddrive=E:\r\n"
            "; Commented=1\r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Single='x'\r\n"
            "Unbalanced=\"x\r\n"
            "Twice=\"\"x\"\"\r\n"
            "Empty=\r\n"
            "FontScale=1250\r\n"
            "Mystery line\r\n"
            "\r\n"
            "[velmira data]\r\n"
            "OnlyInSecond=1\r\n"
            "[New]\r\n"
            "Key=v\r\n");
  EXPECT_EQ(file.GetString("Velmira Data", "FontScale", ""), "1250");
}

TEST(ProfileFileTest, WritingKeepsLineFeedFilesAndCompletesALastLine) {
  platform::ProfileFile file = FromText("[A]\nx=1");
  // "x=1" has no ending; it must get the "\n" of the line above before y follows it.
  ASSERT_TRUE(file.WriteString("A", "y", "2"));
  EXPECT_EQ(file.Text(), "[A]\nx=1\ny=2\n");

  platform::ProfileFile empty;
  // With no lines there is no ending to copy, so "\n" is used, and the section is created along
  // with the key.
  ASSERT_TRUE(empty.WriteString("A", "x", "1"));
  EXPECT_EQ(empty.Text(), "[A]\nx=1\n");
}

TEST(ProfileFileTest, WritingRefusesWhatWouldNotStayOneLine) {
  platform::ProfileFile file = FromText("[A]\nx=1\n");
  // Written as it stands, this value would start a new section on the next read.
  EXPECT_FALSE(file.WriteString("A", "x", "1\r\n[Injected]"));
  EXPECT_FALSE(file.WriteString("A", "x=y", "1"));
  EXPECT_FALSE(file.WriteString("A]", "x", "1"));
  EXPECT_FALSE(file.WriteString("A", "", "1"));
  EXPECT_FALSE(file.WriteString("A", ";x", "1"));
  // A refused write must leave the text alone, not just return false.
  EXPECT_EQ(file.Text(), "[A]\nx=1\n");
}

class ProfileFileDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in separate folders.
    dir = fs::temp_directory_path() / ("qv_profile_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "game.INI").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Read() {
    std::string s;
    EXPECT_TRUE(platform::ReadWholeFile(path, s));
    return s;
  }
  fs::path dir;
  std::string path;
};

TEST_F(ProfileFileDiskTest, LoadEditSave) {
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // Load reads it.
  std::ofstream(path, std::ios::binary) << "[A]\r\n; keep\r\nx=1\r\n";
  platform::ProfileFile file;
  ASSERT_TRUE(file.Load(path));
  ASSERT_TRUE(file.WriteString("A", "x", "2"));
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(Read(), "[A]\r\n; keep\r\nx=2\r\n");
}

TEST_F(ProfileFileDiskTest, MissingFileIsReportedAndCanBeCreated) {
  platform::ProfileFile file;
  // The failed Load still keeps the path, which is where the Save below creates the file.
  EXPECT_FALSE(file.Load(path));
  EXPECT_EQ(file.GetInt("A", "x", 5), 5);
  ASSERT_TRUE(file.WriteString("A", "x", "1"));
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(Read(), "[A]\nx=1\n");
}

TEST_F(ProfileFileDiskTest, ReadOnlyFileIsReadButNotReplaced) {
  std::ofstream(path, std::ios::binary) << "[A]\nx=1\n";
  // Mode 0444 has no write bit, so Save refuses even when the test runs as root, for whom access()
  // would succeed.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  platform::ProfileFile file;
  ASSERT_TRUE(file.Load(path));
  EXPECT_EQ(file.GetInt("A", "x", 0), 1);
  // The write changes just the lines in memory; the refusal comes from Save.
  ASSERT_TRUE(file.WriteString("A", "x", "2"));
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(Read(), "[A]\nx=1\n");
}

}  // namespace
