#pragma once
// Lets a test see a fatal error instead of the process ending.
//
//   FatalTrap trap;
//   EXPECT_FATAL(trap, cif.LoadTree(path, true), "CIF::Loadtree", "Unable to seek");

#include <stdexcept>
#include <string>
#include <vector>

struct FatalErrorRaised : std::runtime_error {
  FatalErrorRaised(std::string m, std::string msg)
      : std::runtime_error(m + ": " + msg), module(std::move(m)), message(std::move(msg)) {}
  std::string module;
  std::string message;
};

// While alive, FatalError throws FatalErrorRaised. Also resets the reporting
// state so that each test starts like a fresh process.
class FatalTrap {
 public:
  FatalTrap();
  ~FatalTrap();
  FatalTrap(const FatalTrap&) = delete;
  FatalTrap& operator=(const FatalTrap&) = delete;

  // Every fatal error raised while the trap is alive, oldest first. A fatal
  // error inside a function that a script called reaches the script as a
  // script error with the same words; this tells the two apart.
  const std::vector<FatalErrorRaised>& Raised() const;
};

// Runs `statement`, which must raise a fatal error whose module equals
// `module_` and whose message contains `fragment`.
#define EXPECT_FATAL(statement, module_, fragment)                                             \
  do {                                                                                         \
    try {                                                                                      \
      statement;                                                                               \
      ADD_FAILURE() << "expected a fatal error from: " #statement;                             \
    } catch (const FatalErrorRaised& fatal_) {                                                 \
      EXPECT_EQ(fatal_.module, std::string(module_));                                          \
      EXPECT_NE(fatal_.message.find(fragment), std::string::npos) << "message: " << fatal_.message; \
    }                                                                                          \
  } while (0)
