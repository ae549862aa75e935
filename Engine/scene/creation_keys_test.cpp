// Creation-table keys that no scene object reads: named once with the line
// that made the object, while the object behaves as it did.
#include "scene/creation_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene_fixture.h"

namespace {

class CreationKeysTest : public SceneFixture {
 protected:
  // s1: the Summary on line 1, then `lines` from line 2 on.
  void Start(const std::vector<std::string>& lines) {
    std::string text = "AR:Summary{ env = 'x' }\n";
    for (const std::string& line : lines) text += line + "\n";
    WriteScene("s1", text);
    Begin("MainStream", "s1");
  }
};

TEST_F(CreationKeysTest, KeysNothingReadsAreNamedOnceWithTheLineThatMadeTheObject) {
  const struct {
    const char* line;
    const char* mistake;  // after "s1.lua:<line> "; empty: none
  } cases[] = {
      {"hot = AR:NavLogic{ onscreen = Rect:New(0, 0, 10, 10) }",
       "reads no key \"onscreen\": it reads \"onScreen\""},
      {"bell = AR:Timer{ duration = 1, lable = 'bell' }", "reads no key \"lable\": it is kept only as a script field"},
      // Keys the base reads, hooks and methods (looked for when called), and
      // keys that are not strings are no mistakes.
      {"AR:Timer{ duration = 1, z = 1, scriptOwns = false, active = true, [3] = 'x' }", ""},
      {"AR:Timer{ duration = 1, OnDone = function() end, Ring = function() end }", ""},
      // An override keeps whatever its hooks read.
      {"AR:Override{ anything = 1, OnLeftClick = function() end }", ""},
      // The same line making many objects says it once.
      {"for i = 1, 3 do AR:Timer{ duration = i, lable = i } end",
       "reads no key \"lable\": it is kept only as a script field"},
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  ::testing::internal::CaptureStderr();
  Start(lines);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();

  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (!*cases[i].mistake) continue;
    const std::string kind = i == 0 ? "NavLogic" : "Timer";
    expected.push_back("s1.lua:" + std::to_string(i + 2) + " " + cases[i].mistake);
    const std::string& text = expected.back();
    EXPECT_NE(stderrText.find(text + " (s1:MainStream)\n"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("Warning in AR: AR:" + kind + " at "), std::string::npos) << stderrText;
    EXPECT_NE(DebugLog().find(text + " - Module: AR - s1:MainStream\n"), std::string::npos) << DebugLog();
  }
  ASSERT_EQ(warnings.Warnings().size(), expected.size()) << warnings.All();
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(warnings.Warnings()[i].find(expected[i]), std::string::npos) << warnings.Warnings()[i];

  // The objects are as they were: the misspelt rectangle was not taken, the
  // unread value stays readable.
  EXPECT_EQ(Eval("MainStream", "hot.onScreen.right"), "0");
  EXPECT_EQ(Eval("MainStream", "bell.lable"), "bell");
}

TEST_F(CreationKeysTest, WithoutDebugOutputNothingIsSaid) {
  ErrorReporting::SetDebugOutput(false);
  ::testing::internal::CaptureStderr();
  Start({"AR:NavLogic{ onscreen = Rect:New(0, 0, 10, 10) }"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(warnings.Warnings().empty()) << warnings.All();
}

}  // namespace
