// soundgen: writes the sample game's sound sources into a folder:
// SeaWind.ogg, DoorKnock.wav, KeeperHello.wav and silence.wav, and each
// chapter's own sounds.
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "bws_maker.h"
#include "demo_sounds.h"

namespace {

// Binary mode keeps the bytes as they are where text mode would translate line ends. A failed open
// is not tested by itself: it leaves the stream in a failed state, the write then does nothing and
// the flush check reports it. The flush comes before the result, since buffered bytes may fail
// only on their way out.
bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::cerr << "soundgen: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

// Low byte first, the sample order of a WAV file: 258 (0x0102) gives 02 01 and -2 gives FE FF. The
// masks drop the sign bits that widening to int adds.
std::string Bytes16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) {
    out.push_back(static_cast<char>(s & 0xFF));
    out.push_back(static_cast<char>((s >> 8) & 0xFF));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: soundgen <folder>\n";
    return 2;
  }
  // The folder must exist already, because std::ofstream creates files but no directories.
  const std::string folder = std::string(argv[1]) + "/";
  std::string ogg;
  // Encoded before the first Write, so a refusal here leaves the folder untouched.
  if (!EncodeOggVorbis(demo_sounds::SeaWind(), 2, demo_sounds::kWindRate, 0.3f, ogg)) {
    std::cerr << "soundgen: the Ogg Vorbis encoder refused\n";
    return 1;
  }
  PcmSound knock{1, demo_sounds::kKnockRate, 16, Bytes16(demo_sounds::DoorKnock())};
  std::vector<uint8_t> voice = demo_sounds::KeeperHello();
  PcmSound hello{1, demo_sounds::kVoiceRate, 8, std::string(voice.begin(), voice.end())};
  // Unsigned 8-bit samples rest at 0x80, not 0; 1103 of them at 11025 a second last about a tenth
  // of a second.
  PcmSound silence{1, 11025, 8, std::string(1103, '\x80')};
  // The && chain stops at the first failed write; files written before it stay in the folder.
  bool ok = Write(folder + "SeaWind.ogg", ogg) && Write(folder + "DoorKnock.wav", WriteWav(knock)) &&
            Write(folder + "KeeperHello.wav", WriteWav(hello)) && Write(folder + "silence.wav", WriteWav(silence));
  // The ending's music.
  std::string tune;
  // EncodeOggVorbis has to stand left of Write, which needs the filled tune.
  ok = ok && EncodeOggVorbis(demo_sounds::DawnTune(), 1, demo_sounds::kTuneRate, 0.3f, tune) &&
       Write(folder + "DawnTune.ogg", tune);
  // The shore chapter's sounds.
  for (auto [name, samples] : {std::pair{"Surf.wav", demo_sounds::Surf()}, std::pair{"Whistle.wav", demo_sounds::Whistle()},
                               std::pair{"GullCry.wav", demo_sounds::GullCry()},
                               std::pair{"KeeperNest.wav", demo_sounds::KeeperNest()},
                               std::pair{"KeeperNotYet.wav", demo_sounds::KeeperNotYet()}})
    ok = ok && Write(folder + name, WriteWav(PcmSound{1, demo_sounds::kShoreRate, 8, std::string(samples.begin(), samples.end())}));
  // The keeper's chapter: the thunder over the lamp room and the keeper's line on the gallery.
  PcmSound thunder{1, demo_sounds::kThunderRate, 16, Bytes16(demo_sounds::Thunder())};
  std::vector<uint8_t> dark = demo_sounds::KeeperDark();
  PcmSound galleryLine{1, demo_sounds::kVoiceRate, 8, std::string(dark.begin(), dark.end())};
  // After an earlier failure the samples are still built, but nothing more is written.
  ok = ok && Write(folder + "Thunder.wav", WriteWav(thunder)) && Write(folder + "KeeperDark.wav", WriteWav(galleryLine));
  return ok ? 0 : 1;
}
