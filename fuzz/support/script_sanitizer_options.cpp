// Sanitizer settings of the script fuzzer's programs.
//
// The Lua library is the system's, built without AddressSanitizer: its reads
// of a freed state go unseen. Freed memory is filled with a byte whose
// pointers lead nowhere, so that such a read crashes instead of finding the
// old contents in the quarantine.
//
// fontconfig loses small blocks while it parses its configuration files, as
// every booted game's fonts make it do (tests/support/lsan.supp says the same).
extern "C" const char* __asan_default_options() { return "max_free_fill_size=1048576:free_fill_byte=190"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
