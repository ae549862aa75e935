// The movie-sheet reader: a written sheet reads back, also without layers or
// with bytes after its frames; a sheet spoiled at any field, cut at any length
// or scrambled anywhere is refused with a reason or read within its bounds,
// never read past its end.
#include "scene/objects/xsheet_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Each entry tells its own place, frame * 10 + column, so a wrong stride or offset shows up as a
// wrong number. The first two rectangles are both 32 by 16.
Xsheet TwoLayers(int32_t frames) {
  Xsheet sheet;
  sheet.frameCount = frames;
  sheet.layerCount = 2;
  sheet.names = {"Sea", "Boat", "", ""};
  sheet.rects = {platform::IntRect{0, 0, 32, 16}, platform::IntRect{10, 20, 42, 36}, {}, {}};
  sheet.rate = 24;
  for (int32_t f = 0; f < frames; ++f)
    for (int32_t i = 0; i < Xsheet::kEntriesPerFrame; ++i) sheet.entries.push_back(f * 10 + i);
  return sheet;
}

// Writes in the machine's own byte order, which matches the file on a little-endian machine.
void Put32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void Put16(std::string& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); }

TEST(XsheetFile, AWrittenSheetReadsBack) {
  const Xsheet written = TwoLayers(3);
  const std::string bytes = WriteXsheet(written);
  // The header and three frames make 312 bytes, the size that the cases below count from.
  ASSERT_EQ(bytes.size(), 240u + 24u * 3);
  std::string reason;
  const std::optional<Xsheet> read = ParseXsheet(bytes, reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_EQ(read->frameCount, 3);
  EXPECT_EQ(read->layerCount, 2);
  EXPECT_EQ(read->names[0], "Sea");
  EXPECT_EQ(read->names[1], "Boat");
  EXPECT_EQ(read->rects[1], (platform::IntRect{10, 20, 42, 36}));
  EXPECT_EQ(read->rate, 24u);
  // Frame 2, column 1: 2 * 10 + 1, found at index 2 * 6 + 1 = 13.
  EXPECT_EQ(read->Entry(2, 1), 21);
  EXPECT_EQ(read->entries, written.entries);
}

// Every case damages a good three-frame sheet in one way, so the reason that comes back belongs to
// that damage alone.
TEST(XsheetFile, ASpoiledFieldIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    void (*spoil)(std::string&);
    const char* reason;
  };
  // The offsets are spelled out as numbers rather than taken from the reader. Layer 2's name
  // starts at 38 + 33 = 71, and its right edge lies at 172 + 16 + 8 = 196; setting that edge to
  // 10, equal to its left edge, leaves no width. Claiming 4 frames asks for 240 + 96 = 336 bytes
  // where only 312 exist.
  const Case cases[] = {
      {"frame count 0", [](std::string& b) { Put16(b, 34, 0); }, "frame count 0 is not positive"},
      {"frame count negative", [](std::string& b) { Put16(b, 34, 0x8000); }, "frame count -32768 is not positive"},
      {"frame count beyond the data", [](std::string& b) { Put16(b, 34, 4); }, "but 4 frames make 336"},
      {"layer count 5", [](std::string& b) { Put16(b, 36, 5); }, "layer count 5 is not between 0 and 4"},
      {"layer count negative", [](std::string& b) { Put16(b, 36, 0xFFFF); }, "layer count -1"},
      {"a name without its zero", [](std::string& b) { std::memset(&b[38 + 33], 'x', 33); },
       "layer 2's movie name has no terminating zero"},
      {"an empty name", [](std::string& b) { b[38] = '\0'; }, "layer 1 names no movie"},
      {"a third layer without a name", [](std::string& b) { Put16(b, 36, 3); }, "layer 3 names no movie"},
      {"the same movie twice", [](std::string& b) { std::memcpy(&b[38 + 33], "SEA", 4); },
       "layers 1 and 2 name the same movie SEA"},
      {"an empty rectangle", [](std::string& b) { Put32(b, 172 + 16 + 8, 10); }, "layer 2's rectangle"},
      {"an upside-down rectangle", [](std::string& b) { Put32(b, 172 + 12, uint32_t(-5)); }, "layer 1's rectangle"},
      {"a rectangle too wide for 32 bits",
       [](std::string& b) {
         // The left edge becomes the lowest 32-bit value and the right edge the highest. Their
         // distance, 4294967295, would wrap to -1 in 32 bits, so the case needs the 64-bit
         // subtraction.
         Put32(b, 172, 0x80000000u);
         Put32(b, 172 + 8, 0x7FFFFFFFu);
       },
       "has no size"},
      {"frame rate 0", [](std::string& b) { Put32(b, 236, 0); }, "its frame rate is 0"},
      {"a byte too few", [](std::string& b) { b.pop_back(); }, "the file is 311 bytes"},
      {"only the header's start", [](std::string& b) { b.resize(100); },
       "the file is 100 bytes, shorter than its header of 240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written afresh for each case, so no damage carries over to the next.
    std::string bytes = WriteXsheet(TwoLayers(3));
    c.spoil(bytes);
    std::string reason;
    EXPECT_FALSE(ParseXsheet(bytes, reason));
    // Only part of the message is compared, which leaves its wording around that part free to
    // change.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(XsheetFile, ASheetWithoutLayersOrWithBytesAfterItsFramesIsRead) {
  struct Case {
    const char* what;
    void (*change)(std::string&);
    int32_t layers;
  };
  // With the layer count at 0, the names and rectangles still in the file are not looked at, but
  // the frames are read as before.
  const Case cases[] = {
      {"no layers", [](std::string& b) { Put16(b, 36, 0); }, 0},
      {"a byte after the last frame", [](std::string& b) { b.push_back('\x7f'); }, 2},
      {"a frame's worth after the last frame", [](std::string& b) { b.append(24, '\xff'); }, 2},
      {"no layers and bytes after the frames",
       [](std::string& b) {
         Put16(b, 36, 0);
         b.append(5, '\0');
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = WriteXsheet(TwoLayers(3));
    c.change(bytes);
    std::string reason;
    const std::optional<Xsheet> read = ParseXsheet(bytes, reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(read->layerCount, c.layers);
    EXPECT_EQ(read->frameCount, 3);
    // The bytes added are not zero in two of the cases, so reading them as entries would make the
    // lists differ.
    EXPECT_EQ(read->entries, TwoLayers(3).entries) << "the frames, and nothing after them";
    EXPECT_EQ(read->rate, 24u);
  }
}

TEST(XsheetFile, EveryCutAndScrambledSheetIsReadWithinItsBytes) {
  // Five frames make 240 + 24 * 5 = 360 bytes.
  const std::string good = WriteXsheet(TwoLayers(5));
  std::string reason;
  // Cut at every length: only the whole file is a sheet. Each cut is a copy
  // of its own, so that the sanitizers see any read past its end.
  for (size_t length = 0; length < good.size(); ++length) {
    const std::string cut = good.substr(0, length);
    EXPECT_FALSE(ParseXsheet(cut, reason)) << length;
  }
  // Random bytes over random places: refused, or read with every count and
  // rectangle in bounds.
  std::mt19937 random(2024);
  // The generator has a fixed seed, so a failing round comes back on the next run.
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good;
    const int changes = 1 + int(random() % 8);
    // One to eight bytes change, all in the 240-byte header, where the counts, names, rectangles
    // and rate lie. The same place may be hit twice.
    for (int i = 0; i < changes; ++i) bytes[random() % 240] = static_cast<char>(random());
    // About one round in four also gets a new length from 0 to 409 bytes, so that damaged counts
    // meet files both shorter and longer than the original 360.
    if (random() % 4 == 0) bytes.resize(random() % (good.size() + 50), '\x7f');
    const std::optional<Xsheet> sheet = ParseXsheet(bytes, reason);
    // A refusal is a good outcome here; only the sheets that were accepted have rules to keep.
    if (!sheet) continue;
    ASSERT_GE(sheet->layerCount, 0);
    ASSERT_LE(sheet->layerCount, 4);
    ASSERT_EQ(sheet->entries.size(), size_t(sheet->frameCount) * 6);
    // The frame count may have been changed too, so the file must hold as many frames as the
    // accepted count claims.
    ASSERT_GE(bytes.size(), 240 + 24 * size_t(sheet->frameCount));
    // Only layers below the count were checked by the parser; the others keep empty names and
    // rectangles.
    for (int i = 0; i < sheet->layerCount; ++i) {
      ASSERT_FALSE(sheet->names[size_t(i)].empty());
      ASSERT_GT(sheet->rects[size_t(i)].Width(), 0);
      ASSERT_GT(sheet->rects[size_t(i)].Height(), 0);
    }
  }
}

}  // namespace
