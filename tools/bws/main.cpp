// bws: makes a ".bws" sound file from a WAV or Ogg Vorbis file, or prints
// the header of a ".bws" file.
//   bws <input.wav|input.ogg> <output.bws>
//   bws --print <file.bws>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bws_maker.h"

namespace {

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bws <input.wav|input.ogg> <output.bws>\n       bws --print <file.bws>\n";
    return 2;
  }
  std::string first = argv[1], second = argv[2];
  std::string input;
  if (first == "--print") {
    if (!ReadFile(second, input)) {
      std::cerr << "bws: cannot read " << second << "\n";
      return 1;
    }
    if (input.size() < kBwsHeaderSize) {
      std::cerr << "bws: " << second << " is shorter than a .bws header\n";
      return 1;
    }
    std::array<uint8_t, kBwsHeaderSize> bytes{};
    std::copy(input.begin(), input.begin() + kBwsHeaderSize, bytes.begin());
    const BwsHeader header = ParseBwsHeader(bytes);
    std::cout << second << ": " << DescribeBws(header) << "\n";
    // What the engine refuses, or finds cut short, fails here too, in its words.
    const std::string fault = CheckBwsFile(second, header);
    if (!fault.empty()) {
      std::cerr << "bws: " << second << " " << fault << "\n";
      return 1;
    }
    return 0;
  }
  if (!ReadFile(first, input)) {
    std::cerr << "bws: cannot read " << first << "\n";
    return 1;
  }
  std::string bws, error;
  if (!MakeBws(input, bws, error)) {
    std::cerr << "bws: " << first << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(second, std::ios::binary);
  if (!out.write(bws.data(), static_cast<std::streamsize>(bws.size())) || !out.flush()) {
    std::cerr << "bws: cannot write " << second << "\n";
    return 1;
  }
  return 0;
}
