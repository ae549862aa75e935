// The settings file: read and applied, the changeable values written back,
// read and applied again. Writing back what was read twice gives one text.
#include "base/errors.h"
#include "base/settings.h"
#include "fuzz_support.h"
#include "platform/os/profile.h"

namespace {

std::string WrittenBack(const std::string& text) {
  platform::ProfileFile file;
  file.SetText(text);
  Settings settings;
  ApplyIniSettings(settings, file);
  ErrorReporting::SetDebugOutput(false);  // "DebugOutput" would show fatal errors in a message box
  StoreIniSettings(file, LiveSettingsFrom(settings));
  return file.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  try {
    const std::string once = WrittenBack(std::string(fuzz::Bytes(data, size)));
    const std::string twice = WrittenBack(once);
    if (twice != once) fuzz::Finding("settings written back change when read and written again");
  } catch (const fuzz::FuzzFatal&) {
  }
  return 0;
}
