#include "ormel-rt/host/files.h"

#include "ormel-rt/host/host.h"
#include "ormel-rt/text/utf8.h"
#include "ormel-rt/windows/win32.h"

namespace ormel {

namespace {

constexpr u32 kShareAll = 7; // read | write | delete
constexpr u64 kReadChunk = 1 << 20;
constexpr u32 kAtomicMoveFlags = win::kMoveFileReplaceExisting | win::kMoveFileWriteThrough;

void* const kInvalidHandle = reinterpret_cast<void*>(~u64{0});

void close_file(void* handle) {
    if (host::has(ORMEL_LINK.close_handle))
        (*ORMEL_LINK.close_handle)(handle);
}

// One WriteFile of every byte, a flush and the close; true when every byte went out.
bool write_and_close(void* handle, std::string_view bytes) {
    bool ok = false;
    if (host::has(ORMEL_LINK.write_file)) {
        u32 done = 0;
        ok = (*ORMEL_LINK.write_file)(handle, bytes.data(), static_cast<u32>(bytes.size()), &done, nullptr) != 0 &&
             done == bytes.size();
    }
    if (host::has(ORMEL_LINK.flush_file))
        (*ORMEL_LINK.flush_file)(handle);
    close_file(handle);
    return ok;
}

// The size FindFirstFileW reports, or none when it cannot be asked or finds nothing.
std::optional<u64> file_size(const std::u16string& path) {
    auto find_first = game_function<win::FindFirstFileWFn>(GameImport::FindFirstFileW);
    auto find_close = game_function<win::FindCloseFn>(GameImport::FindClose);
    if (find_first == nullptr || find_close == nullptr)
        return std::nullopt;
    win::FindDataW data{};
    void* find = find_first(path.c_str(), &data);
    if (find == nullptr || find == kInvalidHandle)
        return std::nullopt;
    find_close(find);
    return (u64{data.size_high} << 32) | data.size_low;
}

} // namespace

std::u16string game_directory() {
    if (!host::has(ORMEL_LINK.module_file_name))
        return {};
    std::u16string buffer(kGamePathCapacity, u'\0');
    const u32 n = (*ORMEL_LINK.module_file_name)(nullptr, buffer.data(), kGamePathCapacity);
    if (n == 0 || n >= kGamePathCapacity)
        return {};
    buffer.resize(folder_part(std::u16string_view(buffer.data(), n)).size());
    return buffer;
}

std::u16string_view drop_trailing_separators(std::u16string_view path) {
    while (!path.empty() && is_path_separator(path.back()))
        path.remove_suffix(1);
    return path;
}

std::u16string_view folder_part(std::u16string_view path) {
    usize cut = path.size();
    while (cut > 0 && !is_path_separator(path[cut - 1]))
        --cut;
    return path.substr(0, cut);
}

std::u16string with_trailing_separator(std::u16string_view folder) {
    std::u16string out(folder);
    if (!out.empty() && !is_path_separator(out.back()))
        out.push_back(u'\\');
    return out;
}

std::u16string wide_path(std::initializer_list<std::u16string_view> pieces, std::string_view tail) {
    std::u16string path;
    for (std::u16string_view piece : pieces)
        path.append(piece);
    path.append(utf8_to_utf16(tail));
    return path;
}

void* create_file(const std::u16string& path, u32 access, u32 disposition) {
    if (!host::has(ORMEL_LINK.create_file))
        return nullptr;
    void* handle = (*ORMEL_LINK.create_file)(path.c_str(), access, kShareAll, nullptr, disposition,
                                             win::kFileAttributeNormal, nullptr);
    return handle == kInvalidHandle ? nullptr : handle;
}

PathState path_exists(const std::u16string& path) {
    auto get_attributes = game_function<win::GetFileAttributesWFn>(GameImport::GetFileAttributesW);
    if (get_attributes == nullptr)
        return {};
    const u32 attributes = get_attributes(path.c_str());
    if (attributes == win::kInvalidFileAttributes)
        return {};
    return {true, attributes};
}

bool create_dir(const std::u16string& path) {
    auto is_dir = [&] {
        PathState s = path_exists(path);
        return s.exists && (s.attributes & win::kFileAttributeDirectory) != 0;
    };
    if (is_dir())
        return true;
    auto create_directory = game_function<win::CreateDirectoryWFn>(GameImport::CreateDirectoryW);
    if (create_directory == nullptr)
        return false;
    create_directory(path.c_str(), nullptr); // the folder's presence afterwards is the answer
    return is_dir();
}

bool delete_file(const std::u16string& path) {
    if (auto del = game_function<win::DeleteFileWFn>(GameImport::DeleteFileW))
        del(path.c_str());
    return path_exists(path).exists;
}

std::optional<std::string> read_file_capped(const std::u16string& path, u64 cap) {
    void* handle = create_file(path, win::kGenericRead, win::kOpenExisting);
    if (handle == nullptr)
        return std::nullopt;
    std::string bytes;
    // One byte more than the cap is asked for, so a file that grew is still caught.
    const u64 limit = cap == ~u64{0} ? cap : cap + 1;
    u64 chunk = limit < kReadChunk ? limit : kReadChunk;
    if (std::optional<u64> size = file_size(path)) {
        if (*size > cap) {
            close_file(handle);
            return std::nullopt;
        }
        bytes.reserve(static_cast<usize>(*size));
        // A small file needs no chunk of the full size (zeroing it would cost more than the read).
        constexpr u64 kSmallChunk = 4096;
        if (*size + 1 < chunk)
            chunk = *size + 1 < kSmallChunk && kSmallChunk < chunk ? kSmallChunk : *size + 1;
    }
    std::string work(static_cast<usize>(chunk), '\0');
    if (host::has(ORMEL_LINK.read_file)) {
        while (bytes.size() < limit) {
            const u64 remaining = limit - bytes.size();
            const u32 want = static_cast<u32>(remaining < chunk ? remaining : chunk);
            u32 got = 0;
            if ((*ORMEL_LINK.read_file)(handle, work.data(), want, &got, nullptr) == 0) {
                // Not the end of the file: what came so far is not the file, and a caller
                // that took it for the file would write a cut copy back.
                close_file(handle);
                return std::nullopt;
            }
            if (got == 0)
                break;
            bytes.append(work.data(), got < want ? got : want);
        }
    }
    close_file(handle);
    if (bytes.size() > cap)
        return std::nullopt;
    return bytes;
}

namespace {

struct Moves {
    win::MoveFileExWFn move;
    win::DeleteFileWFn del;
};

// The temporary route needs both: the move, and the delete that cleans up after it.
std::optional<Moves> moves() {
    auto move = game_function<win::MoveFileExWFn>(GameImport::MoveFileExW);
    auto del = game_function<win::DeleteFileWFn>(GameImport::DeleteFileW);
    if (move == nullptr || del == nullptr)
        return std::nullopt;
    return Moves{move, del};
}

// path + ".tmp" written whole and closed; none (and no temporary left) when it failed.
std::optional<std::u16string> write_temporary(const Moves& m, const std::u16string& path, std::string_view bytes) {
    std::u16string temporary = path + u".tmp";
    void* handle = create_file(temporary, win::kGenericWrite, win::kCreateAlways);
    if (handle != nullptr && write_and_close(handle, bytes))
        return temporary;
    m.del(temporary.c_str());
    return std::nullopt;
}

enum class Route : u8 { Written, Failed, NoTemporary };

// The temporary moved over `path` (replacing it or not); NoTemporary when the temporary
// could not be created at all, or the moves are not there.
Route through_temporary(const std::u16string& path, std::string_view bytes, u32 move_flags) {
    std::optional<Moves> m = moves();
    if (!m)
        return Route::NoTemporary;
    std::u16string temporary = path + u".tmp";
    void* handle = create_file(temporary, win::kGenericWrite, win::kCreateAlways);
    if (handle == nullptr) {
        m->del(temporary.c_str());
        return Route::NoTemporary;
    }
    // Bytes that did not go in (a full disk, a failing drive) fail the write: the target
    // is not touched.
    const bool written = write_and_close(handle, bytes);
    if (written && m->move(temporary.c_str(), path.c_str(), move_flags) != 0)
        return Route::Written;
    m->del(temporary.c_str());
    return written ? Route::NoTemporary : Route::Failed;
}

} // namespace

bool write_file_atomic(const std::u16string& path, std::string_view bytes) {
    // One WriteFile carries at most 4 GiB - 1; refuse before anything is touched.
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    Route route = through_temporary(path, bytes, kAtomicMoveFlags);
    if (route != Route::NoTemporary)
        return route == Route::Written;
    // Without the temporary, an existing target is the only good copy: opening it for
    // writing would empty it, and a failing write or a crash would leave nothing. Only a
    // target that is not there yet is written directly.
    return write_new_file(path, bytes);
}

bool write_new_file_atomic(const std::u16string& path, std::string_view bytes) {
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    Route route = through_temporary(path, bytes, win::kMoveFileWriteThrough);
    if (route != Route::NoTemporary)
        return route == Route::Written;
    return write_new_file(path, bytes);
}

bool replace_file_keeping_old(const std::u16string& path, const std::u16string& aside, std::string_view bytes) {
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    std::optional<Moves> m = moves();
    if (!m)
        return false;
    // The new bytes are whole on the disk before the old file moves: a full disk moves nothing.
    std::optional<std::u16string> temporary = write_temporary(*m, path, bytes);
    if (!temporary)
        return false;
    if (m->move(path.c_str(), aside.c_str(), kAtomicMoveFlags) == 0) {
        m->del(temporary->c_str());
        return false;
    }
    if (m->move(temporary->c_str(), path.c_str(), win::kMoveFileWriteThrough) != 0)
        return true;
    // The old file goes back where it was.
    m->move(aside.c_str(), path.c_str(), win::kMoveFileWriteThrough);
    m->del(temporary->c_str());
    return false;
}

bool write_new_file(const std::u16string& path, std::string_view bytes) {
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    void* handle = create_file(path, win::kGenericWrite, win::kCreateNew);
    if (handle == nullptr)
        return false;
    if (write_and_close(handle, bytes))
        return true;
    // The file is new: a half-written one would only be read as damage later.
    if (auto del = game_function<win::DeleteFileWFn>(GameImport::DeleteFileW))
        del(path.c_str());
    return false;
}

} // namespace ormel
