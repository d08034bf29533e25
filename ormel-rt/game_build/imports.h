// Import slots of the measured game build: where its loader leaves the addresses of
// the Windows functions the library borrows, used when the host names no game table.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/host/link.h"

namespace ormel::game_build {

// The game executable's time stamp that selects this table.
inline constexpr u32 kImportsTimestamp = 0x6af783d4;

struct ImportRow {
    std::string_view module;
    std::string_view function;
    u32 slot_rva; // RVA of the 8-byte import slot in the game image
};

// One row per GameImport, in the same order as the game table's slot array.
inline constexpr ImportRow kImports[] = {
    {"api-ms-win-core-file-l1-1-0.dll", "GetFileAttributesW", 0x6793950},
    {"api-ms-win-core-file-l1-1-0.dll", "CreateDirectoryW", 0x67938F8},
    {"api-ms-win-core-file-l1-1-0.dll", "DeleteFileW", 0x6793908},
    {"api-ms-win-core-file-l2-1-0.dll", "MoveFileExW", 0x6793D88},
    {"api-ms-win-core-file-l1-1-0.dll", "FindFirstFileW", 0x6793920},
    {"api-ms-win-core-file-l1-1-0.dll", "FindNextFileW", 0x6793928},
    {"api-ms-win-core-file-l1-1-0.dll", "FindClose", 0x6793918},
    {"api-ms-win-core-memory-l1-1-0.dll", "VirtualAlloc", 0x6793A68},
    {"api-ms-win-core-memory-l1-1-0.dll", "VirtualQueryEx", 0x6793A78},
    {"api-ms-win-core-processthreads-l1-1-0.dll", "GetCurrentProcess", 0x67934A8},
    {"api-ms-win-core-libraryloader-l1-2-0.dll", "LoadLibraryExW", 0x6793540},
    {"api-ms-win-core-libraryloader-l1-2-0.dll", "LoadLibraryExA", 0x6793538},
};

static_assert(sizeof kImports / sizeof kImports[0] == static_cast<usize>(GameImport::Count));

} // namespace ormel::game_build
