#pragma once
// Screenshot files: "Screenshot NNNN.jpg" (at least four digits) in the save
// folder, numbered on from the highest one there, never written over one.

#include <cstdint>
#include <string>
#include <string_view>

// "Screenshot 0001.jpg" for 1, "Screenshot 10000.jpg" for 10000.
std::string ScreenshotFileName(int32_t number);
// The highest number of the screenshot files in `folder`; 0 when none.
int32_t HighestScreenshotNumber(const std::string& folder);
// Writes `jpeg` as the first free screenshot file numbered after both
// `after` and the highest one in `folder` (made when missing). Answers the
// number used, or 0 when nothing could be written.
int32_t WriteNextScreenshot(const std::string& folder, int32_t after, std::string_view jpeg);
