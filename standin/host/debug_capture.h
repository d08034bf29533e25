// What the library hands to the host's debug output, kept one entry per call so tests can
// read it, and echoed on stdout when asked. Both stand-in hosts capture through it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace standin {

class DebugCapture {
public:
    void add(const char* text, bool echo);
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
};

// The messages of captured log lines: without the "ormel: [  time] " before them and the
// CR LF after them. Other text (a fatal report) stays whole.
std::vector<std::string> log_messages(const std::vector<std::string>& lines);

} // namespace standin
