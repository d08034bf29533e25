// What the library hands to the host's debug output, kept one entry per call so tests can
// read it, and echoed on stdout when asked. Both stand-in hosts capture through it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

class DebugCapture {
public:
    void add(const char* text, bool echo);
    std::vector<std::string> lines() const;
    void clear();
    // Called with every line as it comes (under the capture's lock, so lines from several
    // threads arrive one at a time); an empty function stops it.
    void set_sink(std::function<void(const std::string& line)> sink);

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};

// The message of one captured log line: without the "ormel: [  time] " before it and the
// CR LF after it. Other text (a fatal report) stays whole.
std::string log_message(const std::string& line);

// The messages of captured log lines: without the "ormel: [  time] " before them and the
// CR LF after them. Other text (a fatal report) stays whole.
std::vector<std::string> log_messages(const std::vector<std::string>& lines);

} // namespace standin
