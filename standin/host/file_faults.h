// Failure injection at every file step of the native stand-ins: each call of the
// host's file functions (CreateFileW, ReadFile, WriteFile, FlushFileBuffers,
// CloseHandle) and of the game's file imports (GetFileAttributesW, CreateDirectoryW,
// DeleteFileW, MoveFileExW, FindFirstFileW, FindNextFileW, FindClose) is counted, and
// the call with a chosen number can fail, fail together with every call after it
// (a vanished disk), make it and every later WriteFile fail while files still open (a
// full disk), or end the process before it does anything.
#pragma once

#include <cstdint>

namespace standin::file_faults {

enum class Fault : std::uint8_t { None, Fail, FailFromThen, WritesFailFromThen, End };

// The exit code of a process ended at a file call.
inline constexpr int kEndedExitCode = 86;

// Counting starts again at 0 and nothing is armed.
void reset();
// The call numbered `at` (1 is the next call after this) gets `fault`.
void arm(std::uint64_t at, Fault fault);
// A second fault beside the one `arm` set, counted the same way (a pair of faults).
void arm_second(std::uint64_t at, Fault fault);
// The `nth` next call of `function` (its Windows name, "ReadFile") fails, once.
void fail_next(const char* function, std::uint32_t nth = 1);
// File calls since the last reset.
std::uint64_t calls();
// The name of the function the armed call hit; null until it was hit.
const char* hit();

// At the start of every file function: counts the call and answers whether it must
// fail. At the armed End call the process ends here (_exit with kEndedExitCode).
bool fail_this_call(const char* function);

} // namespace standin::file_faults
