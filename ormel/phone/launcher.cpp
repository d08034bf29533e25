/*
 * Turns a phone app's descriptor and page source into the files that tell the surface host what to
 * show. The page kind decides which optional keys the TOML text gets, or replaces its producer. An
 * inline page is written before the TOML file that points to its folder. Failed file writes are
 * logged and not reported to the caller.
 */
#include "ormel/phone/launcher.h"

#include "ormel-rt/host/files.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/surface/surface.h"
#include "ormel-rt/text/utf8.h"

namespace ormel {

namespace {

constexpr std::string_view kHeader =
    "# Managed by Ormel phone surface runtime. Read by ormel-tamber to launch the surface host.\n";

// The value is escaped but the key is not, so keys must be plain TOML bare keys. A title of Say
// "hi" is written as title = "Say \"hi\"".
void quoted_line(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += " = \"";
    out += launcher_escape(value);
    out += "\"\n";
}

// An id names a folder under "surfaces\apps": one plain name, never a path.
bool plain_folder_name(std::string_view id) {
    // The two dot names would resolve to the apps folder itself or to its parent.
    if (id.empty() || id == "." || id == "..")
        return false;
    // Separators and colons would make the id more than one path component. The cast keeps bytes
    // from 0x80 up from comparing as negative, so non-ASCII names pass.
    for (char c : id)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

std::string launcher_escape(std::string_view raw) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // TOML is UTF-8 throughout: one byte that is not makes the whole file unreadable.
    const std::string text = valid_utf8(raw) ? std::string(raw) : utf8_lossy(raw);
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that the bytes of a multi-byte character fall through to the plain copy and
        // do not count as below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::string launcher_file_text(const PhoneAppDescriptor& d, std::string_view producer,
                               const std::optional<std::string>& app_dir, const std::optional<std::string>& url) {
    std::string out(kHeader);
    quoted_line(out, "id", d.id);
    quoted_line(out, "title", d.title);
    quoted_line(out, "producer", producer);
    quoted_line(out, "region", kSurfaceFileName);
    out += format("width = {}\nheight = {}\n", d.width, d.height);
    if (app_dir)
        quoted_line(out, "app_dir", *app_dir);
    if (url)
        quoted_line(out, "url", *url);
    return out;
}

void write_launcher_files(const std::u16string& folder, const PhoneAppDescriptor& d, const PhonePageSource& page) {
    create_dir(wide_path(folder, "surfaces"));
    create_dir(wide_path(folder, "surfaces\\apps"));
    std::string producer = d.producer ? *d.producer : std::string("cef");
    std::optional<std::string> app_dir;
    std::optional<std::string> url;
    switch (page.kind) {
    case PhonePageSource::Kind::Inline:
        if (!plain_folder_name(d.id)) {
            log_fmt("ormel::surface: app id {:?} is not a folder name; page not written", d.id);
            // Leaves app_dir unset, so the TOML file is still written below, without that key.
            break;
        }
        create_dir(wide_path(folder, format("surfaces\\apps\\{}", d.id)));
        if (!write_file_atomic(wide_path(folder, format("surfaces\\apps\\{}\\index.html", d.id)), page.text))
            log_fmt("ormel::surface: writing the page of `{}` failed", d.id);
        // Relative to the game folder, and with forward slashes, which need no escaping in the
        // TOML string.
        app_dir = format("surfaces/apps/{}", d.id);
        break;
    case PhonePageSource::Kind::AppFolder: app_dir = page.text; break;
    case PhonePageSource::Kind::Url: url = page.text; break;
    case PhonePageSource::Kind::Producer: producer = page.text; break;
    }
    if (!write_file_atomic(wide_path(folder, "surfaces\\active_phone.toml"),
                           launcher_file_text(d, producer, app_dir, url)))
        log_line("ormel::surface: writing surfaces\\active_phone.toml failed");
}

} // namespace ormel
