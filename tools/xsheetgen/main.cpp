// xsheetgen: writes a movie sheet ("xsheet") from a text description.
//
//   # a comment
//   fps 12
//   layer WAVE_A 560 40 624 104      movie name, then left top right bottom
//   layer WAVE_B 600 70 664 134
//   frame 0 9                         the movie frame of each layer, one line per sheet frame
//   frame 1 8
//
// The sheet is read back before it is written, so that the game never gets
// one it would refuse.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "scene/objects/xsheet_file.h"

namespace {

bool Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "xsheetgen: %s: %s\n", where.c_str(), what.c_str());
  return false;
}

bool Describe(std::istream& in, const std::string& source, Xsheet& sheet) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = source + ":" + std::to_string(number);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "fps") {
      if (!(words >> sheet.rate)) return Fail(where, "fps wants a whole number");
    } else if (word == "layer") {
      if (sheet.layerCount == Xsheet::kMaxLayers) return Fail(where, "a sheet has at most 4 layers");
      if (sheet.frameCount > 0) return Fail(where, "layers come before the frames");
      platform::IntRect& r = sheet.rects[size_t(sheet.layerCount)];
      if (!(words >> sheet.names[size_t(sheet.layerCount)] >> r.left >> r.top >> r.right >> r.bottom))
        return Fail(where, "layer wants a movie name and left top right bottom");
      ++sheet.layerCount;
    } else if (word == "frame") {
      for (int i = 0; i < Xsheet::kEntriesPerFrame; ++i) {
        int32_t movieFrame = 0;
        if (i < sheet.layerCount && !(words >> movieFrame))
          return Fail(where, "frame wants one movie frame per layer");
        sheet.entries.push_back(movieFrame);
      }
      if (++sheet.frameCount > 0x7FFF) return Fail(where, "a sheet has at most 32767 frames");
    } else {
      return Fail(where, "unknown word " + word);
    }
    if (words >> word) return Fail(where, "too much on the line: " + word);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: xsheetgen <description.txt> <sheet file>   writes the movie sheet described\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return Fail(argv[1], "cannot be read"), 1;
  Xsheet sheet;
  if (!Describe(in, argv[1], sheet)) return 1;
  const std::string bytes = WriteXsheet(sheet);
  std::string reason;
  if (!ParseXsheet(bytes, reason)) return Fail(argv[1], "the sheet would be refused: " + reason), 1;
  std::ofstream out(argv[2], std::ios::binary);
  if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
    return Fail(argv[2], "cannot be written"), 1;
  return 0;
}
