/*
 * Collects debug lines under one mutex, passing each on to an optional sink and to stdout, and
 * strips prefixes from captured lines.
 */
#include "standin/host/debug_capture.h"

#include <cstdio>

namespace standin {

void DebugCapture::add(const char* text, bool echo) {
    std::lock_guard<std::mutex> g(mu_);
    lines_.emplace_back(text);
    // Runs with the lock held, so a sink that calls back into this object would deadlock.
    if (sink_)
        sink_(lines_.back());
    if (echo) {
        // Under the lock, so lines from several threads do not interleave.
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

// Returns a copy, so the caller can walk it while other threads add lines.
std::vector<std::string> DebugCapture::lines() const {
    std::lock_guard<std::mutex> g(mu_);
    return lines_;
}

void DebugCapture::clear() {
    std::lock_guard<std::mutex> g(mu_);
    lines_.clear();
}

void DebugCapture::set_sink(std::function<void(const std::string& line)> sink) {
    std::lock_guard<std::mutex> g(mu_);
    sink_ = std::move(sink);
}

std::string log_message(const std::string& line) {
    // "[x] hi\r\n" gives close = 2 and end = 6, hence "hi". A line without "] " comes back whole,
    // line ending included.
    std::size_t close = line.find("] ");
    std::size_t end = line.ends_with("\r\n") ? line.size() - 2 : line.size();
    return close == std::string::npos || close + 2 > end ? line : line.substr(close + 2, end - close - 2);
}

std::vector<std::string> log_messages(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& line : lines)
        out.push_back(log_message(line));
    return out;
}

} // namespace standin
