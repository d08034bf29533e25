// The stand-in surface host: a separate process that maps the phone-surface file,
// marks itself up, records the navigation commands, answers the framework's
// messages (echo, or a script of awkward ones), and publishes synthetic frames.
// Everything it sees is printed one line each, for tests and the demo to read.
//
//   ormel_surface_host --region FILE [--run-ms N] [--wait-ms N] [--init] [--echo]
//                      [--script hostile|wrap] [--frames WxH[,WxH...]] [--stop-file FILE]
//                      [--page FILE.html --page-host page_host.mjs] [--messages FILE]
// With --page the page itself renders in headless Chromium (page_host.mjs under node):
// messages and commands go to its `window.ormel` bridge, what it sends comes back on
// ring 2, and its screenshots are the frames. The bridge hands the page each message as
// its text (the JSON text the app wrote), never as a parsed object.
// --messages appends every message from the framework to FILE in full, base64, one a line.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "surface-protocol/ring.h"

extern char** environ;

namespace {

using namespace ormel::surface;

// Written by the signal handlers and polled by the loops in main, so a signal ends the run through
// the normal clean-up.
volatile sig_atomic_t g_stop = 0;

std::uint64_t clock_ms() {
    // The monotonic clock, so that setting the system time neither stretches nor cuts short a
    // timeout.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint64_t(t.tv_sec) * 1000 + std::uint64_t(t.tv_nsec) / 1000000;
}

void sleep_ms(int ms) {
    // tv_nsec has to stay below one second, hence the split: 1500 ms becomes 1 s and 500,000,000
    // ns. A signal ends the sleep early, and the loops then see g_stop sooner.
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

void say(const std::string& line) {
    std::printf("host: %s\n", line.c_str());
    // A pipe makes stdout fully buffered, so without the flush a reader would get the lines late
    // and in lumps.
    std::fflush(stdout);
}

// Printable form of a message: bytes outside ASCII 0x20..0x7E as \xNN.
std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped as well, as \x5C, so an escape in the output cannot be confused
        // with the same characters in the message.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

struct Options {
    std::string region;
    std::string stop_file;
    std::string script;
    std::string page;
    std::string page_host;
    std::string messages;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    // run_ms counts from the moment the host is up, wait_ms from the moment the region file is
    // mapped; waiting for the region or the page does not use up run_ms.
    int run_ms = 10000;
    int wait_ms = 10000;
    bool init = false;
    bool echo = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it. An option at the end of the line gets
        // an empty string, which atoi turns into 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--region") {
            o.region = next();
        } else if (a == "--run-ms") {
            o.run_ms = std::atoi(next().c_str());
        } else if (a == "--wait-ms") {
            o.wait_ms = std::atoi(next().c_str());
        } else if (a == "--init") {
            o.init = true;
        } else if (a == "--echo") {
            o.echo = true;
        } else if (a == "--script") {
            o.script = next();
        } else if (a == "--page") {
            o.page = next();
        } else if (a == "--page-host") {
            o.page_host = next();
        } else if (a == "--messages") {
            o.messages = next();
        } else if (a == "--stop-file") {
            o.stop_file = next();
        } else if (a == "--frames") {
            std::string list = next();
            for (size_t at = 0; at < list.size();) {
                // For "512x1024,256x256" the first comma is at 8, so the first pass reads
                // "512x1024" and the second starts at 9. Without a further comma, at jumps to the
                // end and the loop stops.
                size_t comma = list.find(',', at);
                std::string one = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                unsigned w = 0, h = 0;
                if (std::sscanf(one.c_str(), "%ux%u", &w, &h) != 2)
                    return false;
                o.frames.emplace_back(w, h);
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else {
            return false;
        }
    }
    // A page needs the script that renders it; --page-host without --page is accepted and has no
    // effect.
    return !o.region.empty() && (o.page.empty() || !o.page_host.empty());
}

std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // Three bytes make 24 bits, cut into four groups of 6: "Man" is 0x4D616E and gives "TWFu".
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    }
    // One byte left over fills two characters and two byte positions are padded, so "M" gives
    // "TQ=="; two bytes left over, as in "Ma", give "TWE=".
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += {k[v >> 18], k[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
    }
    return out;
}

std::string unbase64(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string out;
    unsigned bits = 0;
    int have = 0;
    for (char c : in) {
        const int v = value(c);
        // Characters outside the alphabet, the "=" padding among them, are skipped and are not an
        // error.
        if (v < 0)
            continue;
        bits = bits << 6 | unsigned(v);
        have += 6;
        // have counts the bits not yet written out. For "TQ==" it goes to 6 and then 12; one byte,
        // "M", is taken and the 4 bits left at the end are dropped.
        if (have >= 8) {
            have -= 8;
            out += char((bits >> have) & 0xFF);
        }
    }
    return out;
}

// The page side: node running page_host.mjs, one line each way.
class PageProcess {
public:
    bool start(const Options& o, std::uint32_t w, std::uint32_t h, const std::string& frame_dir) {
        // in carries lines to the child's standard input and out brings its standard output back;
        // index 0 of each is the reading end.
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        // The child must not keep the writing end of its own input, or it would never see the end
        // of input when stop() closes the parent's end.
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string ws = std::to_string(w), hs = std::to_string(h);
        const char* argv[] = {"node",     o.page_host.c_str(), o.page.c_str(), ws.c_str(),
                              hs.c_str(), frame_dir.c_str(),   nullptr};
        const int rc = posix_spawnp(&pid_, "node", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        if (rc != 0)
            return false;
        to_ = in[1];
        from_ = out[0];
        // lines() reads until nothing is left; with a blocking pipe that last read would hold up
        // the main loop until the page side wrote again.
        fcntl(from_, F_SETFL, fcntl(from_, F_GETFL) | O_NONBLOCK);
        return true;
    }
    void send(const std::string& line) {
        // The line break ends a message for the page side, so the text itself must hold none;
        // callers send base64 or numbers.
        const std::string l = line + "\n";
        if (to_ >= 0 && ::write(to_, l.data(), l.size()) != ssize_t(l.size()))
            say("page side write failed");
    }
    // Complete lines the page side wrote since the last call.
    std::vector<std::string> lines() {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(from_, buf, sizeof buf);
            // Covers both a pipe that is empty for now (-1) and one whose other end is closed (0).
            if (n <= 0)
                break;
            pending_.append(buf, size_t(n));
        }
        std::vector<std::string> out;
        // An unfinished line waits in pending_ for the next call: reading "S ab" and later "cd\nF"
        // gives the line "S abcd" and keeps "F".
        for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
            out.push_back(pending_.substr(0, nl));
            pending_.erase(0, nl + 1);
        }
        return out;
    }
    void stop() {
        if (pid_ <= 0)
            return;
        send("Q");
        ::close(to_);
        to_ = -1;
        int status = 0;
        // Up to 500 polls of 10 ms, about 5 seconds, for the child to leave by itself.
        for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            sleep_ms(10);
        // Returns 0 just when the child still runs. If the loop above has collected it, this call
        // fails with -1 and nothing is killed.
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        // Makes a second stop(), such as the one from the destructor after main has called it, do
        // nothing.
        pid_ = 0;
    }
    ~PageProcess() { stop(); }

private:
    pid_t pid_ = 0;
    int to_ = -1;
    int from_ = -1;
    std::string pending_;
};

// Works on a region that main maps and unmaps. Of each ring's two counts it stores one: read_count
// for the two rings it reads, write_count for the ring it fills. The other count is left to the
// framework.
class Host {
public:
    explicit Host(std::uint8_t* base) : base_(base), r_(*reinterpret_cast<SurfaceRegion*>(base)) {}

    // The word holds this process's id while the host is up and 0 once it is down.
    void mark_up() { shared_store(r_.host_word, std::uint64_t(getpid())); }
    void mark_down() { shared_store(r_.host_word, std::uint64_t{0}); }

    // Commands from the framework, in order.
    void take_commands() {
        SurfaceRing& ring = r_.rings[kCommandRing];
        const std::uint32_t write = shared_load(ring.write_count);
        std::uint32_t read = shared_load(ring.read_count);
        auto* records = reinterpret_cast<const SurfaceCommand*>(base_ + kCommandRingOffset);
        // The counts run on and the remainder picks the slot, so with read 5 and write 8 records
        // 5, 6 and 7 are taken. A fill above the ring's capacity cannot be right, and then no
        // record is read.
        for (; read != write && ring_fill(write, read) <= kCommandRingRecords; ++read) {
            const SurfaceCommand& c = records[read % kCommandRingRecords];
            say("command " + std::to_string(c.kind) + " " + std::to_string(c.code) + " " + std::to_string(c.time_ms));
            if (c.kind == kCommandNavigate)
                codes.push_back(c.code);
        }
        // Catches up with write in either case, so a ring with an impossible fill starts afresh
        // instead of staying stuck.
        shared_store(ring.read_count, write);
    }

    // Messages from the framework to the page.
    std::vector<std::string> take_messages() {
        std::vector<std::string> out;
        SurfaceRing& ring = r_.rings[kToPageRing];
        const std::uint8_t* data = base_ + kToPageRingOffset;
        for (;;) {
            // Loaded again on each pass, so messages that arrive while earlier ones are copied are
            // taken in the same call.
            const std::uint32_t write = shared_load(ring.write_count);
            const std::uint32_t read = shared_load(ring.read_count);
            const MessageAt at = message_next(data, kMessageRingBytes, write, read);
            if (at.step == MessageStep::Empty)
                break;
            if (at.step == MessageStep::Message) {
                std::string text(at.length, '\0');
                // The text is copied out before read_count is stored below, because from then on
                // the writer may reuse these bytes.
                ring_get(data, kMessageRingBytes, at.text_at, text.data(), at.length);
                say("message " + std::to_string(text.size()) + " " + shown(text.substr(0, 200)));
                out.push_back(std::move(text));
            } else {
                // Nothing is delivered here, but read_count still moves to the position
                // message_next gave.
                say("ring 1 out of step");
            }
            shared_store(ring.read_count, at.new_read);
        }
        return out;
    }

    // One message to the framework; false while the ring has no room for it.
    bool send(const std::string& text) { return send_raw(static_cast<std::uint32_t>(text.size()), text); }

    // A length word that may differ from the bytes that follow (the oversized case).
    bool send_raw(std::uint32_t length, const std::string& bytes) {
        SurfaceRing& ring = r_.rings[kFromPageRing];
        const std::uint32_t write = shared_load(ring.write_count);
        const std::uint32_t read = shared_load(ring.read_count);
        // The room is worked out from the length word, not from the bytes, so bytes must not be
        // longer than length says.
        const std::uint64_t need = message_need(length);
        if (ring_room(kMessageRingBytes, write, read) < need)
            return false;
        std::uint8_t* data = base_ + kFromPageRingOffset;
        ring_put(data, kMessageRingBytes, write, &length, 4);
        ring_put(data, kMessageRingBytes, write + 4, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Stored after the length and the text are in place: a reader that sees the new count may
        // read them at once.
        shared_store(ring.write_count, write + static_cast<std::uint32_t>(need));
        return true;
    }

    // Renders into the host's frame and publishes it; the frame it gets back is the
    // one the framework released (or the unclaimed previous one).
    void publish(std::uint32_t w, std::uint32_t h) {
        const std::uint32_t k = shared_load(r_.host_index) & kFrameIndexMask;
        // The index comes from shared memory; one out of range would put the pixels outside the
        // frames, so nothing is drawn.
        if (k >= kFrameCount)
            return;
        w = w > kFrameSide ? kFrameSide : w;
        h = h > kFrameSide ? kFrameSide : h;
        ++seq_;
        std::uint8_t* pixels = base_ + kFrameOffset + k * kFrameBytes;
        for (std::uint32_t y = 0; y < h; ++y) {
            // Rows are kFrameSide pixels apart however narrow the content is; a reader needs
            // content_width to know how much of each row counts.
            std::uint8_t* row = pixels + std::uint64_t(y) * kFrameSide * 4;
            for (std::uint32_t x = 0; x < w; ++x) {
                row[x * 4 + 0] = std::uint8_t(x);    // B
                row[x * 4 + 1] = std::uint8_t(y);    // G
                // The low byte of the sequence number is the red value, so consecutive frames can
                // be told apart by their pixels.
                row[x * 4 + 2] = std::uint8_t(seq_); // R
                row[x * 4 + 3] = 255;
            }
        }
        SurfaceFrameDescriptor& d = r_.frames[k];
        shared_store(d.content_width, w);
        shared_store(d.content_height, h);
        shared_store(d.sequence, seq_);
        // Pixels and descriptor are finished before the exchange, since the framework may take
        // frame k right after it. If host_index is 1 and published holds 2, published becomes
        // ready with 1 and the next frame is drawn into 2.
        const std::uint32_t old = shared_exchange(r_.published, kFrameReady | k);
        shared_store(r_.host_index, old & kFrameIndexMask);
        shared_store(r_.host_sequence, seq_);
        say("frame " + std::to_string(k) + " " + std::to_string(w) + "x" + std::to_string(h) + " seq " +
            std::to_string(seq_));
    }

    // A frame the page side rendered: RGBA rows of w pixels, stored as B, G, R, A.
    void publish_rgba(std::uint32_t w, std::uint32_t h, const std::string& file) {
        const std::uint32_t k = shared_load(r_.host_index) & kFrameIndexMask;
        if (k >= kFrameCount || w == 0 || h == 0)
            return;
        std::ifstream in(file, std::ios::binary);
        std::vector<char> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing or incomplete file is passed over and uses up no sequence number; 512 x 1024
        // needs 2,097,152 bytes.
        if (rgba.size() < std::uint64_t(w) * h * 4)
            return;
        const std::uint32_t cw = w > kFrameSide ? kFrameSide : w, ch = h > kFrameSide ? kFrameSide : h;
        std::uint8_t* pixels = base_ + kFrameOffset + k * kFrameBytes;
        for (std::uint32_t y = 0; y < ch; ++y) {
            // Source rows are w pixels apart even where fewer are copied, so a page larger than
            // kFrameSide is cropped at the right and bottom, not scaled.
            const char* src = rgba.data() + std::uint64_t(y) * w * 4;
            std::uint8_t* row = pixels + std::uint64_t(y) * kFrameSide * 4;
            for (std::uint32_t x = 0; x < cw; ++x) {
                row[x * 4 + 0] = std::uint8_t(src[x * 4 + 2]);
                row[x * 4 + 1] = std::uint8_t(src[x * 4 + 1]);
                row[x * 4 + 2] = std::uint8_t(src[x * 4 + 0]);
                row[x * 4 + 3] = std::uint8_t(src[x * 4 + 3]);
            }
        }
        ++seq_;
        SurfaceFrameDescriptor& d = r_.frames[k];
        shared_store(d.content_width, cw);
        shared_store(d.content_height, ch);
        shared_store(d.sequence, seq_);
        const std::uint32_t old = shared_exchange(r_.published, kFrameReady | k);
        shared_store(r_.host_index, old & kFrameIndexMask);
        shared_store(r_.host_sequence, seq_);
        // Page frames can come quickly, so the first three are printed and then every 25th.
        if (seq_ <= 3 || seq_ % 25 == 0)
            say("page frame " + std::to_string(cw) + "x" + std::to_string(ch) + " seq " + std::to_string(seq_));
    }

    // The size the framework wants; the phone's 512 x 1024 before it said any.
    std::uint32_t wanted_width() const {
        const std::uint32_t w = shared_load(r_.wanted_width);
        return w == 0 ? 512 : clamp_wanted(w);
    }
    std::uint32_t wanted_height() const {
        const std::uint32_t h = shared_load(r_.wanted_height);
        return h == 0 ? 1024 : clamp_wanted(h);
    }

    // Commands taken this pass, for the page side.
    std::vector<std::uint32_t> codes;

private:
    std::uint8_t* base_;
    SurfaceRegion& r_;
    std::uint64_t seq_ = 0;
};

// One message, whole, on a line of its own (base64: a line break in it stays in it).
void log_message(const std::string& file, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so each line is in the
    // file before the next message is handled.
    std::ofstream(file, std::ios::app | std::ios::binary) << base64(text) << '\n';
}

// The awkward messages a page or another process could leave in the ring: the
// framework must deliver "first" and "last" and nothing else of these.
std::deque<std::pair<std::uint32_t, std::string>> hostile_script() {
    // Each pair is a length word and the bytes after it. main passes them to send_raw without the
    // kMaxMessage test it applies to what a page sends.
    std::deque<std::pair<std::uint32_t, std::string>> q;
    q.emplace_back(5, "first");
    q.emplace_back(70000, std::string(70000, 'o')); // over 65,536: skipped whole
    q.emplace_back(2, "\xC3\x28");                  // not UTF-8: dropped
    q.emplace_back(4, "last");
    return q;
}

// Enough large messages to wrap the ring's data several times over.
std::deque<std::pair<std::uint32_t, std::string>> wrap_script() {
    std::deque<std::pair<std::uint32_t, std::string>> q;
    for (int i = 0; i < 12; ++i) {
        std::string text = "wrap " + std::to_string(i) + " ";
        // Lengths run from 60001 to 60012, 720,078 bytes in all, so the ring's end falls at a
        // different place in the text each time. The filler letter, "a" to "l", shows which
        // message a byte belongs to.
        text.resize(60001 + i, char('a' + i));
        q.emplace_back(static_cast<std::uint32_t>(text.size()), text);
    }
    return q;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: ormel_surface_host --region FILE [--run-ms N] [--wait-ms N] [--init] [--echo] "
                             "[--script hostile|wrap] [--frames WxH[,WxH...]] [--stop-file FILE] "
                             "[--page FILE.html --page-host page_host.mjs] [--messages FILE]\n");
        return 2;
    }
    signal(SIGTERM, [](int) { g_stop = 1; });
    signal(SIGINT, [](int) { g_stop = 1; });
    // Created if missing, so either process may start first; O_CLOEXEC keeps the descriptor out of
    // the node process.
    const int fd = ::open(o.region.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror("open");
        return 1;
    }
    struct stat sb {};
    // Grows a file that is too short and leaves others as they are. Touching a mapped page beyond
    // the end of the file would raise SIGBUS.
    if (fstat(fd, &sb) != 0 || (std::uint64_t(sb.st_size) < kRegionSize && ftruncate(fd, off_t(kRegionSize)) != 0)) {
        std::perror("size");
        return 1;
    }
    void* view = mmap(nullptr, kRegionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    auto* base = static_cast<std::uint8_t*>(view);
    const std::uint64_t start = clock_ms();
    // A region that already passes the check is kept even with --init, so what another process has
    // put there is not wiped.
    if (o.init && !check_region(base, kRegionSize).ok())
        init_region(base, kRegionSize);
    // Without --init this waits for another process to lay the region out, looking every 5 ms
    // until wait_ms is over or a signal comes.
    while (!check_region(base, kRegionSize).ok()) {
        if (g_stop || clock_ms() - start > std::uint64_t(o.wait_ms)) {
            say("no region");
            return 1;
        }
        sleep_ms(5);
    }
    Host host(base);
    PageProcess page;
    std::vector<std::string> early_lines;
    std::string frame_dir;
    const bool with_page = !o.page.empty();
    if (with_page) {
        char dir[] = "/tmp/ormel-page-XXXXXX";
        if (mkdtemp(dir) != nullptr)
            frame_dir = dir;
        // The page gets the size wanted at this moment; the loop below does not send it a later
        // change.
        if (frame_dir.empty() || !page.start(o, host.wanted_width(), host.wanted_height(), frame_dir)) {
            say("page side did not start");
            return 1;
        }
        // The host is up once the page is loaded and its bridge is there.
        bool ready = false;
        for (std::uint64_t t0 = clock_ms(); !ready && clock_ms() - t0 < 30000 && !g_stop; sleep_ms(10))
            for (std::string& l : page.lines()) {
                if (l == "R")
                    ready = true;
                else
                    early_lines.push_back(std::move(l)); // what the page sent while it loaded
            }
        if (!ready) {
            say("page side not ready");
            // Returning destroys page, whose destructor stops the node process.
            return 1;
        }
        say("page ready");
    }
    host.mark_up();
    say("up");

    std::deque<std::pair<std::uint32_t, std::string>> outgoing;
    if (o.script == "hostile")
        outgoing = hostile_script();
    else if (o.script == "wrap")
        outgoing = wrap_script();
    size_t frame_at = 0;
    std::uint64_t next_frame = clock_ms();
    const std::uint64_t end = clock_ms() + std::uint64_t(o.run_ms);
    while (!g_stop && clock_ms() < end) {
        if (!o.stop_file.empty() && access(o.stop_file.c_str(), F_OK) == 0)
            break;
        host.take_commands();
        for (std::string& m : host.take_messages()) {
            if (!o.messages.empty())
                log_message(o.messages, m);
            // Base64 keeps a message with line breaks on one line of the pipe.
            if (with_page)
                page.send("M " + base64(m));
            // The text is moved out here, so this has to stay the last use of m.
            if (o.echo)
                outgoing.emplace_back(static_cast<std::uint32_t>(m.size()), std::move(m));
        }
        if (with_page) {
            for (std::uint32_t code : host.codes)
                page.send("C " + std::to_string(code));
            host.codes.clear();
            std::vector<std::string> lines = page.lines();
            // What the page sent while loading goes ahead of the new lines, which keeps its
            // messages in order.
            lines.insert(lines.begin(), early_lines.begin(), early_lines.end());
            early_lines.clear();
            for (const std::string& l : lines) {
                // "S " brings a message in base64 and "F " a frame as width, height and file;
                // other lines are ignored.
                if (l.rfind("S ", 0) == 0) {
                    std::string text = unbase64(l.substr(2));
                    // Messages stay within 65,536 bytes: a longer one is not sent (one longer
                    // than the ring would hold back every message after it).
                    if (text.size() > kMaxMessage) {
                        say("page message of " + std::to_string(text.size()) + " bytes not sent");
                        continue;
                    }
                    say("page sent " + shown(text.substr(0, 200)));
                    outgoing.emplace_back(static_cast<std::uint32_t>(text.size()), std::move(text));
                } else if (l.rfind("F ", 0) == 0) {
                    unsigned w = 0, h = 0;
                    char file[512] = {};
                    if (std::sscanf(l.c_str(), "F %u %u %511s", &w, &h, file) == 3)
                        host.publish_rgba(w, h, file);
                }
            }
        } else {
            // take_commands adds to codes on each pass, and with no page to send them to the list
            // would grow for the whole run.
            host.codes.clear();
        }
        while (!outgoing.empty()) {
            auto& [length, bytes] = outgoing.front();
            // With no room the message stays at the front and is tried again on the next pass, so
            // nothing overtakes it.
            if (!host.send_raw(length, bytes))
                break;
            say("sent " + std::to_string(length));
            // length and bytes refer into the front element, so they must not be used after this.
            outgoing.pop_front();
        }
        if (!o.frames.empty() && clock_ms() >= next_frame) {
            // The sizes are used in turn and start over: with two, the third frame has the first
            // size again.
            const auto [w, h] = o.frames[frame_at % o.frames.size()];
            host.publish(w, h);
            ++frame_at;
            // Counted from now and not from the planned time, so a late frame is not followed by a
            // burst to catch up.
            next_frame = clock_ms() + 50;
        }
        sleep_ms(2);
    }
    // The page side goes first, because it writes the files removed below and rmdir fails on a
    // directory that is not empty.
    page.stop();
    if (!frame_dir.empty()) {
        for (const char* f : {"/frame-0.rgba", "/frame-1.rgba"})
            std::remove((frame_dir + f).c_str());
        rmdir(frame_dir.c_str());
    }
    // The word lies in the mapped region, so it has to be cleared before munmap.
    host.mark_down();
    say("down");
    munmap(view, kRegionSize);
    ::close(fd);
    return 0;
}
