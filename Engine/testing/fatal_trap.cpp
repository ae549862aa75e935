/*
 * Turns fatal errors into C++ exceptions while a trap lives, keeping them in one process-wide list
 * that the next trap empties.
 */
#include "fatal_trap.h"

#include "base/errors.h"

namespace {
std::vector<FatalErrorRaised>& RaisedErrors() {
  static std::vector<FatalErrorRaised> raised;
  return raised;
}

[[noreturn]] void Throw(const std::string& module, const std::string& message) {
  // Recorded before the throw, so the entry stays even if a caller swallows the exception.
  RaisedErrors().emplace_back(module, message);
  throw FatalErrorRaised(module, message);
}
}  // namespace

FatalTrap::FatalTrap() {
  RaisedErrors().clear();
  ErrorReporting::ResetForTesting();
  ErrorReporting::SetFatalHandlerForTesting(&Throw);
}

const std::vector<FatalErrorRaised>& FatalTrap::Raised() const { return RaisedErrors(); }

FatalTrap::~FatalTrap() {
  ErrorReporting::SetFatalHandlerForTesting(nullptr);
  ErrorReporting::ResetForTesting();
}
