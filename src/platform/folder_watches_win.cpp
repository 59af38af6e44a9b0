// Windows has no watch descriptor for an event loop: the window watches there as it always has.
#include "platform/folder_watches.h"

namespace pelox::platform {

struct FolderWatches::State {};

FolderWatches::FolderWatches() : state_(std::make_unique<State>()) {}

FolderWatches::~FolderWatches() = default;

int FolderWatches::descriptor() const {
    return -1;
}

void FolderWatches::want(const std::map<std::string, What>&) {}

bool FolderWatches::put(const std::string&) {
    return false;
}

bool FolderWatches::watching(const std::string&) const {
    return false;
}

bool FolderWatches::changedSince(const std::string&, std::chrono::system_clock::time_point) const {
    return false;
}

std::vector<std::string> FolderWatches::changed() {
    return {};
}

} // namespace pelox::platform
