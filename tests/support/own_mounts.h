#pragma once

#include <string>
#include <vector>

namespace pelox::test {

// Mounts a test makes in a mount namespace of its own, so that no other program sees them,
// undone last first when it ends.
class OwnMounts {
public:
    // Enters the namespace: empty, else why the test cannot mount (and skips).
    static std::string enter();

    OwnMounts() = default;
    ~OwnMounts();
    OwnMounts(const OwnMounts&) = delete;
    OwnMounts& operator=(const OwnMounts&) = delete;

    // Empty when made, else why not.
    std::string mount(const std::string& point, const char* source, const char* type,
                      unsigned long flags = 0, const char* data = "size=64k");
    void forget() { made_.clear(); } // the test undid them itself

private:
    std::vector<std::string> made_;
};

} // namespace pelox::test
