// Sound sources that cannot read their data say so in their codec's words.
#include "sound/sound_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "temp_folder.h"

namespace {

TEST(SoundSource, AReadErrorIsDescribedInItsCodecsWords) {
  TempFolder folder{"sound_source"};
  const std::string path = (folder / "sound.bws").string();

  // PCM: a file the source cannot read from (open for writing only).
  const BwsHeader pcm = MakeBwsHeader(1, 22050, 8, 4000, kBwsCodecPcm);
  std::unique_ptr<SoundSource> source = OpenSoundSource(std::fopen(path.c_str(), "wb"), pcm, nullptr);
  ASSERT_TRUE(source);
  std::vector<uint8_t> out(4000);
  EXPECT_EQ(source->Read(out.data(), 4000), -1);
  EXPECT_EQ(source->Corruption(path), "Sound file " + path + " is corrupted.  Try re-creating the Bws file.");

  source.reset();

  // Ogg Vorbis: a stream damaged after its start fails to decode there.
  const std::string bws = DamagedOggBws();
  ASSERT_FALSE(bws.empty());
  std::ofstream(path, std::ios::binary).write(bws.data(), static_cast<std::streamsize>(bws.size()));
  std::array<uint8_t, kBwsHeaderSize> head{};
  std::copy(bws.begin(), bws.begin() + kBwsHeaderSize, head.begin());
  source = OpenSoundSource(std::fopen(path.c_str(), "rb"), ParseBwsHeader(head), nullptr);
  ASSERT_TRUE(source);
  out.resize(4096);
  int64_t got = 0;
  for (int reads = 0; reads < 1000 && (got = source->Read(out.data(), 4096)) > 0; ++reads) {
  }
  ASSERT_EQ(got, -1) << "the damage was not met";
  EXPECT_EQ(source->Corruption(path), "Sound file " + path + " is corrupted: error # " +
                                          std::to_string(source->ErrorNumber()) + ".  Try re-creating the Bws file.");
}

}  // namespace
