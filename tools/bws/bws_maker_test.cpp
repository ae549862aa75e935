/*
 * Tests the .bws maker both by calling its functions and by running the built program through a
 * shell. Sounds are made in memory by Tone, WriteWav and EncodeOggVorbis, then converted and
 * compared with what vorbisfile or the engine's own reader gives. The failure tests patch single
 * fields of a good file and look for the matching message or exit code. Tests that need files on
 * disk each work in a TempFolder of their own.
 */
#include "bws_maker.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sound/sound_source.h"
#include "temp_folder.h"

namespace {

// Interleaved samples. Each channel has its own pitch, 0.03 and 0.05 radians per frame for the
// first two, so swapped or doubled channels would change the result.
std::vector<int16_t> Tone(int frames, int channels) {
  std::vector<int16_t> out;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(9000 * std::sin(i * (0.03 + 0.02 * c))));
  return out;
}

// The Ogg stream decoded by vorbisfile from a file of its own.
std::string DecodeOggFile(const std::string& path) {
  // Uses the same sample format as BwsFromOgg, 16-bit signed little-endian, so lengths and bytes
  // can be compared directly. The loop ends at the end of the stream and at a decoding error
  // alike, and an error shows up as a shorter result.
  OggVorbis_File vf;
  EXPECT_EQ(ov_fopen(path.c_str(), &vf), 0);
  std::string pcm;
  char buffer[4096];
  int section = 0;
  for (long n; (n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) pcm.append(buffer, n);
  ov_clear(&vf);
  return pcm;
}

// A file that cannot be opened gives an empty string, so callers check the size before they use
// the bytes.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs the program with its error output joined to its normal output, so that a test can search
// both in one string. Returns the exit code.
int RunTool(const std::string& arguments, std::string* output = nullptr) {
  std::string command = std::string(BWS_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  // Called only after the pipe is read to its end; closing it earlier could cut the program off
  // while it still writes.
  int status = ::pclose(pipe);
  if (output) *output = text;
  return WEXITSTATUS(status);
}

// The tool wraps an Ogg file; the engine's reader of the .bws gives the
// very samples vorbisfile decodes from the Ogg file, and as many as the
// header says.
TEST(BwsTool, OggFileDecodesToTheSameSamples) {
  TempFolder folder("bws");
  std::string ogg;
  // 30000 frames of 2 channels make 60000 samples.
  ASSERT_TRUE(EncodeOggVorbis(Tone(30000, 2), 2, 32000, 0.3f, ogg));
  std::string oggPath = (folder / "tone.ogg").string(), bwsPath = (folder / "tone.bws").string();
  WriteAll(oggPath, ogg);
  ASSERT_EQ(RunTool(oggPath + " " + bwsPath), 0);
  std::string expected = DecodeOggFile(oggPath);

  std::string bws = ReadAll(bwsPath);
  // Guards the copy below, which would run past the end of a shorter file.
  ASSERT_GT(bws.size(), kBwsHeaderSize);
  std::array<uint8_t, kBwsHeaderSize> bytes{};
  std::copy(bws.begin(), bws.begin() + kBwsHeaderSize, bytes.begin());
  BwsHeader header = ParseBwsHeader(bytes);
  EXPECT_TRUE(header.HasSignature());
  EXPECT_TRUE(header.HasPlayableFormat());
  EXPECT_EQ(header.codec, kBwsCodecOgg);
  EXPECT_EQ(header.channels, 2);
  EXPECT_EQ(header.samplesPerSecond, 32000u);
  // The header gives the length of the decoded PCM, not that of the Ogg stream behind it.
  EXPECT_EQ(header.dataLength, static_cast<int32_t>(expected.size()));

  SourceOpenError error;
  std::unique_ptr<SoundSource> source = OpenSoundSource(std::fopen(bwsPath.c_str(), "rb"), header, &error);
  ASSERT_TRUE(source);
  std::string decoded;
  uint8_t buffer[5000];
  for (int64_t n; (n = source->Read(buffer, sizeof buffer)) > 0;) decoded.append(reinterpret_cast<char*>(buffer), n);
  // Compared as a bool so that a failure prints the two sizes and not the whole sound.
  EXPECT_TRUE(decoded == expected) << decoded.size() << " bytes against " << expected.size();
  // Rewound, it starts again from the first sample.
  ASSERT_TRUE(source->Rewind());
  // 64 bytes are the first 16 stereo frames.
  ASSERT_EQ(source->Read(buffer, 64), 64);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 64), expected.substr(0, 64));

  std::string printed;
  ASSERT_EQ(RunTool("--print " + bwsPath, &printed), 0);
  EXPECT_NE(printed.find("codec Ogg Vorbis, format tag 1, 2 channel(s), 32000 Hz, 16 bits"), std::string::npos)
      << printed;
}

TEST(BwsTool, WavKeepsItsSamples) {
  // The length is given explicitly, and bytes above 0x7F are included so that any mix-up of signs
  // on the way would show.
  PcmSound sound{1, 11025, 8, std::string("\x01\x80\xff\x7f\x10", 5)};
  std::string bws, error;
  ASSERT_TRUE(MakeBws(WriteWav(sound), bws, error)) << error;
  ASSERT_EQ(bws.size(), kBwsHeaderSize + 5);
  EXPECT_EQ(bws.substr(kBwsHeaderSize), sound.data);
  std::array<uint8_t, kBwsHeaderSize> bytes{};
  std::copy(bws.begin(), bws.begin() + kBwsHeaderSize, bytes.begin());
  BwsHeader h = ParseBwsHeader(bytes);
  EXPECT_EQ(h.codec, kBwsCodecPcm);
  // One channel of 8 bits makes a frame of 1 byte, so the byte rate equals the sample rate.
  EXPECT_EQ(h.avgBytesPerSecond, 11025u);
  EXPECT_EQ(h.blockAlign, 1);
  EXPECT_EQ(h.dataLength, 5);
  // Parsing and serializing must be exact opposites, or a header would change when it is written
  // back.
  EXPECT_EQ(SerializeBwsHeader(h), bytes);
}

TEST(BwsTool, RefusesWhatItCannotTake) {
  // Two stereo 16-bit frames of silence; the cases below change one thing in it at a time.
  PcmSound good{2, 44100, 16, std::string(8, '\0')};
  std::string wav = WriteWav(good);
  // Overwrites bytes in place, so the file keeps its size. In the output of WriteWav the format
  // tag is at 20, the sample rate at 24, the bits per sample at 34 and the data length at 40.
  auto patched = [&](size_t at, std::string bytes) {
    std::string w = wav;
    w.replace(at, bytes.size(), bytes);
    return w;
  };
  // The byte strings are little-endian: e7 03 00 00 is 999 and 01 b8 0b 00 is 768001, one step
  // outside either end of the allowed rates. Cutting the WAV at 36 leaves exactly the RIFF head
  // and the "fmt " chunk. Both rate cases and the one without samples pass ReadWav and are caught
  // by the header check in MakeBws.
  struct Case {
    const char* name;
    std::string input;
    const char* error;
  } cases[] = {
      {"empty", "", "not a RIFF WAVE file"},
      {"text", "hello, this is not a sound at all", "not a RIFF WAVE file"},
      {"compressed WAV", patched(20, std::string("\x02\x00", 2)), "only uncompressed"},
      {"24-bit WAV", patched(34, std::string("\x18\x00", 2)), "only uncompressed"},
      {"data chunk past the end", patched(40, std::string("\xff\xff\xff\x7f", 4)), "runs past the end"},
      {"no data chunk", wav.substr(0, 36), "no 'data' chunk"},
      {"999 Hz", patched(24, std::string("\xe7\x03\x00\x00", 4)), "sample rate 999 Hz is outside 1000-768000"},
      {"768001 Hz", patched(24, std::string("\x01\xb8\x0b\x00", 4)), "sample rate 768001 Hz is outside 1000-768000"},
      {"no samples", WriteWav(PcmSound{2, 44100, 16, ""}), "no sound: data length 0"},
      {"Ogg page of garbage", std::string("OggS") + std::string(60, '\x01'), "not an Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    std::string bws, error;
    EXPECT_FALSE(MakeBws(c.input, bws, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(BwsTool, CommandLineFailuresExitNonZero) {
  TempFolder folder("bws");
  std::string text = (folder / "text.wav").string();
  WriteAll(text, "not a sound");
  // Three bytes, too few for a header, so the program must stop before it parses one.
  WriteAll((folder / "short.bws").string(), "BWS");
  // A wrong number of arguments gives 2; a file that cannot be read or used gives 1.
  struct Case {
    std::string arguments;
    int code;
  } cases[] = {{"", 2},
               {"--print " + (folder / "none.bws").string(), 1},
               {"--print " + (folder / "short.bws").string(), 1},
               {text + " " + (folder / "out.bws").string(), 1},
               {(folder / "none.wav").string() + " " + (folder / "out.bws").string(), 1}};
  for (const Case& c : cases) EXPECT_EQ(RunTool(c.arguments), c.code) << c.arguments;
}

// `--print` fails, in the engine's words, for every file the engine refuses
// or finds cut short, and passes a whole one.
TEST(BwsTool, PrintFailsForWhatTheEngineRefusesOrFindsCutShort) {
  TempFolder folder("bws");
  std::string pcm, ogg, oggBws, error;
  // 44100 bytes of mono 16-bit sound are 22050 frames, one second.
  ASSERT_TRUE(MakeBws(WriteWav(PcmSound{1, 22050, 16, std::string(44100, '\x11')}), pcm, error)) << error;
  // 8 seconds at 22050 Hz, with 4 bytes to a frame, make the 705600 bytes that the cut case below
  // expects in the message.
  ASSERT_TRUE(EncodeOggVorbis(Tone(8 * 22050, 2), 2, 22050, 0.4f, ogg) && MakeBws(ogg, oggBws, error)) << error;
  // Patches the .bws itself, not the WAV: the channels are at 10, the sample rate at 12 and the
  // codec at 28 of a header of 32 bytes.
  auto patched = [&](size_t at, std::string bytes) {
    std::string b = pcm;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;  // after the path; empty for a file that plays whole
  } cases[] = {
      {"whole PCM", pcm, ""},
      {"whole Ogg Vorbis", oggBws, ""},
      {"garbage", std::string(64, 'x'), "cannot be played: not a sound file: bad magic"},
      {"header of 0xFF", std::string(32, '\xFF') + pcm.substr(32), "cannot be played: not a sound file: bad magic"},
      {"1 Hz", patched(12, std::string("\x01\x00\x00\x00", 4)), "cannot be played: sample rate 1 Hz is outside"},
      {"4294967295 Hz", patched(12, std::string(4, '\xFF')), "cannot be played: sample rate 4294967295 Hz"},
      {"65535 channels", patched(10, std::string(2, '\xFF')), "cannot be played: 65535 channels: only 1 or 2"},
      {"header only", pcm.substr(0, 32), "cannot be played: cut short: the header says 44100 bytes of sound, the file holds none"},
      {"PCM cut in half", pcm.substr(0, 32 + 22050),
       "is cut short: the header says 44100 bytes of sound, the file holds 22050; the last 22050 are missing"},
      {"Ogg Vorbis cut in half", oggBws.substr(0, oggBws.size() / 2), "is cut short: the header says 705600 bytes"},
      {"Ogg codec over garbage", patched(28, std::string("\x02\x00", 2)), "cannot be played: its Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / "sound.bws").string();
    // Each case overwrites the same file, so nothing of the case before is left.
    WriteAll(path, c.bytes);
    std::string printed;
    const int code = RunTool("--print " + path, &printed);
    if (*c.said == '\0') {
      EXPECT_EQ(code, 0) << printed;
      // The description comes first and ends its line, so a fault is looked for at the start of a
      // later line. The order holds in the joined output because writing to cerr first flushes
      // cout.
      EXPECT_EQ(printed.find("\nbws: "), std::string::npos) << printed;
    } else {
      EXPECT_EQ(code, 1) << printed;
      EXPECT_NE(printed.find("\nbws: " + path + " " + c.said), std::string::npos) << printed;
    }
  }
}

}  // namespace
