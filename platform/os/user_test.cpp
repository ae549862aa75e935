/*
 * Checks which source UserName prefers by changing $USER inside a fixture that puts it back
 * afterwards.
 */
#include "platform/os/user.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

// Restores $USER as it was before the test.
class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* user = std::getenv("USER")) saved = user;
  }
  void TearDown() override {
    if (saved) ::setenv("USER", saved->c_str(), 1);
    else ::unsetenv("USER");
  }
  // Empty means the variable was unset, which TearDown restores differently from a variable set to
  // an empty string.
  std::optional<std::string> saved;
};

TEST_F(UserTest, EnvironmentFirst) {
  ::setenv("USER", "Ada Player", 1);
  EXPECT_EQ(platform::UserName(), "Ada Player");
}

TEST_F(UserTest, PasswordDatabaseWhenTheEnvironmentHasNone) {
  const passwd* entry = ::getpwuid(::geteuid());
  // Copied because getpwuid returns static storage that later calls may overwrite.
  const std::string expected = entry ? entry->pw_name : "";
  ::unsetenv("USER");
  EXPECT_EQ(platform::UserName(), expected);
  ::setenv("USER", "", 1);
  EXPECT_EQ(platform::UserName(), expected);
}

}  // namespace
