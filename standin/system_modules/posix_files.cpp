/*
 * Turns Windows paths and CreateFileW arguments into their POSIX counterparts: a path is mapped
 * through the current host, then opened with flags built from access and disposition.
 */
#include "standin/system_modules/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "standin/host/native_host.h"

namespace standin::posix_win {

std::optional<std::string> native_path(const char16_t* windows_path) {
    NativeHost* host = NativeHost::current();
    if (host == nullptr || windows_path == nullptr)
        return std::nullopt;
    return host->map_path(windows_path);
}

int open_file(const std::string& path, std::uint32_t access, std::uint32_t disposition) {
    constexpr std::uint32_t kRead = 0x80000000, kWrite = 0x40000000;
    // Neither bit set still opens for reading; 0xC0000000 has both and gives O_RDWR.
    int flags = (access & kRead) && (access & kWrite) ? O_RDWR : (access & kWrite) ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case 1: flags |= O_CREAT | O_EXCL; break;  // CREATE_NEW
    case 2: flags |= O_CREAT | O_TRUNC; break; // CREATE_ALWAYS
    case 3: break;                             // OPEN_EXISTING
    case 4: flags |= O_CREAT; break;           // OPEN_ALWAYS
    case 5: flags |= O_TRUNC; break;           // TRUNCATE_EXISTING
    default: return -1;
    }
    // open(2) accepts a directory for reading, so directories are refused here first.
    struct stat sb;
    if (::stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode))
        return -1;
    return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

} // namespace standin::posix_win
