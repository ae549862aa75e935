/*
 * Checks the chunk store from four sides: dirty marks, key folding, the byte layout of a chunk
 * list, and its use as the archive's source of saved data. The tests build buffers with Chunk and
 * compare content through Bytes and Text. Layout is compared with bytes spelled out by hand, not
 * only by a round trip, so a matching mistake in writer and reader would still show. Int and Key
 * assemble broken lists that AppendChunkList would not produce.
 */
#include "save/savable_chunk_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/mem_iterator.h"

namespace {

std::unique_ptr<OutputBuffer> Chunk(const std::string& bytes, const std::string& name = "chunk") {
  auto b = std::make_unique<OutputBuffer>(name);
  b->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return b;
}

std::string Bytes(const OutputBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Length()); }

// Gives null a visible marker, so an absent chunk differs from an empty one and fails a comparison
// instead of being dereferenced.
std::string Text(const OutputBuffer* b) { return b ? Bytes(*b) : "<none>"; }

TEST(SavableChunkStore, DirtyMarksFollowChanges) {
  SavableChunkStore store;
  EXPECT_FALSE(store.IsDirty());
  store.SetChunk(Chunk("abc"), "Progress");
  EXPECT_TRUE(store.IsDirty());  // a new key
  store.ClearDirtyMarks();

  // Only the buffer's own name differs here, which shows that the comparison looks at the bytes
  // and not at the name.
  store.SetChunk(Chunk("abc", "other name"), "PROGRESS");
  EXPECT_FALSE(store.IsDirty()) << "the same bytes again";
  EXPECT_EQ(store.Size(), 1u) << "keys differing only in case are one chunk";

  store.SetChunk(Chunk("abd"), "progress");
  EXPECT_TRUE(store.IsDirty()) << "a changed byte";
  EXPECT_EQ(Text(store.GetChunk("Progress")), "abd");
  store.SetChunk(Chunk("abc"), "progress");  // back to the written bytes: still unsaved
  EXPECT_TRUE(store.IsDirty());

  store.ClearDirtyMarks();
  store.SetChunk(nullptr, "PROGRESS");  // a null buffer removes
  EXPECT_EQ(store.GetChunk("PROGRESS"), nullptr);
  EXPECT_TRUE(store.IsDirty()) << "a removal must reach the next write";
  store.ClearDirtyMarks();
  store.RemoveChunk("absent");
  EXPECT_FALSE(store.IsDirty());

  store.SetChunk(Chunk("x"), "A");
  store.Clear();
  EXPECT_EQ(store.Size(), 0u);
  EXPECT_FALSE(store.IsDirty());
}

TEST(SavableChunkStore, LongKeysAreCutWhenStored) {
  SavableChunkStore store;
  // 80 characters in all. The store keeps 63 of them: the K and 62 of the 79 x's, upper-cased.
  const std::string longKey = "k" + std::string(79, 'x');
  store.SetChunk(Chunk("value"), longKey);
  ASSERT_EQ(store.Keys().size(), 1u);
  EXPECT_EQ(store.Keys()[0], "K" + std::string(62, 'X'));
  EXPECT_EQ(Text(store.GetChunk(longKey)), "value");

  // The same lookup works after a round trip through a chunk list.
  OutputBuffer list("list");
  store.AppendChunkList(list);
  SavableChunkStore read;
  std::string error;
  ASSERT_TRUE(read.ReadChunkList(Bytes(list), error)) << error;
  EXPECT_EQ(Text(read.GetChunk(longKey)), "value");
}

TEST(SavableChunkStore, ChunkListLayoutAndRoundTrip) {
  SavableChunkStore store;
  store.SetChunk(Chunk("bb"), "beta");
  store.SetChunk(Chunk(""), "alpha");
  OutputBuffer list("list");
  store.AppendChunkList(list);

  // The explicit length is needed because the text holds NULs; as a plain C string it would end
  // after the first byte.
  std::string expected("\x02\0\0\0", 4);
  // ALPHA comes first although it was stored second, since the list follows key order. Its 5
  // letters and 59 NULs fill the 64-byte field, and its zero length is followed by no data.
  expected += "ALPHA" + std::string(59, '\0') + std::string("\0\0\0\0", 4);
  expected += "BETA" + std::string(60, '\0') + std::string("\x02\0\0\0", 4) + "bb";
  EXPECT_EQ(Bytes(list), expected);

  SavableChunkStore read;
  // This chunk must be gone after the read, which proves that a list replaces the content and is
  // not merged into it.
  read.SetChunk(Chunk("old"), "stale");
  std::string error;
  ASSERT_TRUE(read.ReadChunkList(Bytes(list), error)) << error;
  EXPECT_EQ(read.Keys(), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_EQ(Text(read.GetChunk("alpha")), "");
  // The buffer was made under the name "chunk"; ReadChunkList names the new one after the stored
  // key.
  EXPECT_EQ(read.GetChunk("alpha")->Name(), "ALPHA");
  EXPECT_EQ(Text(read.GetChunk("beta")), "bb");
  EXPECT_FALSE(read.IsDirty());

  SavableChunkStore empty;
  OutputBuffer emptyList("empty");
  empty.AppendChunkList(emptyList);
  EXPECT_EQ(Bytes(emptyList), std::string(4, '\0'));
  ASSERT_TRUE(read.ReadChunkList(Bytes(emptyList), error)) << error;
  EXPECT_EQ(read.Size(), 0u);
}

// A chunk list made by hand, so that broken ones can be made too.
std::string Int(int32_t v) {
  std::string s(4, '\0');
  // Copies the number in the machine's own byte order, so it matches the little-endian list format
  // only on a little-endian host.
  std::memcpy(s.data(), &v, 4);
  return s;
}
// Takes keys of at most 64 characters; with a longer one the unsigned subtraction would wrap and
// the string constructor would throw.
std::string Key(const std::string& k) { return k + std::string(64 - k.size(), '\0'); }

TEST(SavableChunkStore, MalformedChunkListsAreRefused) {
  // The parts start at these offsets: count 0, key A 4, its length 68, its data 72, key B 75, its
  // length 139; the end is 143. The cases below cut at or inside these parts: 4 + 64 + 4 + 2 keeps
  // 74 bytes, which leaves 2 of the 3 data bytes.
  const std::string good = Int(2) + Key("A") + Int(3) + "abc" + Key("B") + Int(0);
  struct Case {
    const char* what;
    std::string bytes;
    const char* fragment;
  } cases[] = {
      {"empty", "", "Failed to read the count of savable chunks"},
      {"short count", good.substr(0, 3), "Failed to read the count of savable chunks"},
      {"negative count", Int(-1), "negative"},
      {"huge count", Int(INT32_MAX) + Key("A") + Int(0), "Failed to read an OutputBuffer key"},
      {"no key", Int(1), "Failed to read an OutputBuffer key"},
      {"cut key", good.substr(0, 4 + 30), "Failed to read an OutputBuffer key"},
      {"no length", good.substr(0, 4 + 64), "byte count of chunk 'A' is missing"},
      {"cut length", good.substr(0, 4 + 64 + 2), "byte count of chunk 'A' is missing"},
      {"cut data", good.substr(0, 4 + 64 + 4 + 2), "chunk 'A' names 3 bytes but 2 remain"},
      {"second chunk cut", good.substr(0, good.size() - 1), "byte count of chunk 'B' is missing"},
      {"negative length", Int(1) + Key("A") + Int(-4) + "abcd", "chunk 'A' names -4 bytes"},
      {"huge length", Int(1) + Key("A") + Int(INT32_MAX) + "abcd", "names 2147483647 bytes but 4 remain"},
      {"duplicate key", Int(2) + Key("A") + Int(0) + Key("A") + Int(0), "the key 'A' appears twice"},
      {"duplicate after upper-casing", Int(2) + Key("a") + Int(0) + Key("A") + Int(0), "the key 'A' appears twice"},
      {"trailing bytes", good + "x", "1 bytes follow the last chunk"},
  };
  // A fresh store with one known chunk for each case, so that a change made by one refused list
  // cannot hide behind another.
  for (const Case& c : cases) {
    SavableChunkStore store;
    store.SetChunk(Chunk("kept"), "KEEP");
    std::string error;
    EXPECT_FALSE(store.ReadChunkList(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(Text(store.GetChunk("KEEP")), "kept") << c.what << ": a refused list changes nothing";
    EXPECT_EQ(store.Size(), 1u) << c.what;
  }
  // The unbroken list must be accepted; otherwise the refusals above could come from a mistake in
  // the base list itself.
  SavableChunkStore store;
  std::string error;
  EXPECT_TRUE(store.ReadChunkList(good, error)) << error;
}

TEST(SavableChunkStore, ServesTheArchiveSavedDataTree) {
  SavableChunkStore store;
  auto picture = std::make_unique<OutputBuffer>("picture");
  *picture << uint32_t(2) << uint32_t(4) << uint32_t(3) << uint32_t(1) << uint32_t(3);
  // These three bytes must come back as the file's content, while the second number above, 4, must
  // come back as the header's width.
  picture->AppendBytes("png", 3);
  store.SetChunk(std::move(picture), "Shot_SSPIC");
  Cif cif;
  cif.SetChunkSource(&store);
  Cif::FileHeader header;
  EXPECT_EQ(cif.ExtractFile("LOADSAVE", "shot_sspic", &header), "png");
  EXPECT_EQ(header.width, 4u);
  // A name without a chunk must give a result that tests false.
  EXPECT_FALSE(cif.ExtractFile("LOADSAVE", "other"));
}

}  // namespace
