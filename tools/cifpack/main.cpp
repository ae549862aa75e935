// cifpack: packs a folder of game files into a CIF tree, or into loose ".CIF" files.
#include <cstdio>
#include <string>

#include "folder_packer.h"

namespace {

// The usage on `out`: stdout when asked for with --help, stderr after a wrong call.
void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: cifpack <folder> <out.DAT>           pack the folder's files into one tree\n"
               "       cifpack --loose <folder> <outdir>    write one <NAME>.CIF per file\n"
               "Each file directly in the folder is stored under its name without extension, upper-cased;\n"
               "sub-folders and hidden files are skipped. Pictures (PNG, BMP, JPEG, TGA, GIF) carry\n"
               "their size and alpha flag.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  bool ok;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--loose")
    ok = cifpack::PackLoose(argv[2], argv[3], error);
  else if (argc == 3 && argv[1][0] != '-')
    ok = cifpack::PackTree(argv[1], argv[2], error);
  else {
    PrintUsage(stderr);
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "cifpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
