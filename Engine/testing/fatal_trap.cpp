#include "fatal_trap.h"

#include "base/errors.h"

namespace {
[[noreturn]] void Throw(const std::string& module, const std::string& message) {
  throw FatalErrorRaised(module, message);
}
}  // namespace

FatalTrap::FatalTrap() {
  ErrorReporting::ResetForTesting();
  ErrorReporting::SetFatalHandlerForTesting(&Throw);
}

FatalTrap::~FatalTrap() {
  ErrorReporting::SetFatalHandlerForTesting(nullptr);
  ErrorReporting::ResetForTesting();
}
