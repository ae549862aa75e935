#include "render/screenshot_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/errors.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

namespace {

constexpr std::string_view kPrefix = "SCREENSHOT ";
constexpr std::string_view kSuffix = ".JPG";
// Another program could fill numbers as fast as they are tried: give up then.
constexpr int kAttempts = 100;

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The number of a screenshot file's name, 0 when it is none (or too large to
// count on from).
int32_t NumberOf(const std::string& name) {
  const std::string upper = platform::ToUpperAscii(name);
  if (!upper.starts_with(kPrefix) || !upper.ends_with(kSuffix)) return 0;
  const std::string_view digits =
      std::string_view(upper).substr(kPrefix.size(), upper.size() - kPrefix.size() - kSuffix.size());
  if (digits.empty() || digits.size() > 9) return 0;
  int32_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number < INT32_MAX - kAttempts ? number : 0;
}

}  // namespace

std::string ScreenshotFileName(int32_t number) { return Format("Screenshot %04d.jpg", number); }

int32_t HighestScreenshotNumber(const std::string& folder) {
  int32_t highest = 0;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder))
    if (!entry.isFolder) highest = std::max(highest, NumberOf(entry.name));
  return highest;
}

int32_t WriteNextScreenshot(const std::string& folder, int32_t after, std::string_view jpeg) {
  if (!platform::MakeFolders(folder)) return 0;
  // Written whole beside the target first, then renamed only where no file is.
  const std::string temporary = InFolder(folder, Format(".screenshot-%d.tmp", static_cast<int>(::getpid())));
  if (!platform::ReplaceFileAtomically(temporary, jpeg)) return 0;
  int32_t number = std::max(std::max(after, 0), HighestScreenshotNumber(folder));
  for (int attempt = 0; attempt < kAttempts && number < INT32_MAX; ++attempt) {
    const std::string path = InFolder(folder, ScreenshotFileName(++number));
    if (platform::RenameWithoutReplace(temporary, path)) return number;
    if (!platform::IsRegularFile(path)) break;  // failed for another reason than a taken name
  }
  std::remove(temporary.c_str());
  return 0;
}
