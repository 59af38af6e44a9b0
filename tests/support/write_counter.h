#pragma once

#include <map>
#include <string>

namespace pelox::test {

// Counts how often each file of a folder is written (put in place or closed after writing),
// from the kernel's own notifications.
class WriteCounter {
public:
    explicit WriteCounter(const std::string& folder);
    ~WriteCounter();
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    // Writes of name seen so far.
    int writes(const std::string& name);

private:
    void drain();

    int fd_ = -1;
    std::map<std::string, int> counts_;
};

} // namespace pelox::test
