#include "controls/controls.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/volumes.h"

namespace pelox::controls {
namespace {

// Runs a call into the platform layer: what it refuses reaches the caller as a ControlError, so
// the controls' public functions throw their own type alone.
template <class Call>
auto fromPlatform(const Call& call) -> decltype(call()) {
    try {
        return call();
    } catch (const platform::PlatformError& error) {
        throw ControlError(error.what());
    }
}

std::string openFolder(const std::string& path) {
    return fromPlatform([&] { return platform::canonicalFolder(path); });
}

std::string openCurrentFolder() {
    return fromPlatform([] { return platform::canonicalFolder(platform::currentFolder()); });
}

[[noreturn]] void outOfRange(const char* what, int index) {
    throw ControlError(std::string(what) + ": no entry " + std::to_string(index));
}

} // namespace

void Event::raise() const {
    // by index and by copy: a handler may connect another, which moves the list
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        const Handler handler = handlers_[i];
        handler();
    }
}

void TextBox::setText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    updated.raise();
    change.raise();
}

void CheckBox::setCaption(std::string caption) {
    caption_ = std::move(caption);
    updated.raise();
}

void CheckBox::setValue(int value) {
    if (value < 0 || value > 2)
        throw ControlError("a check box takes 0, 1 or 2, not " + std::to_string(value));
    value_ = value;
    updated.raise();
}

void CheckBox::setVisible(bool visible) {
    visible_ = visible;
    updated.raise();
}

void ListBox::addItem(std::string item) {
    items_.push_back(std::move(item));
    updated.raise();
}

void ListBox::clear() {
    items_.clear();
    listIndex_ = -1;
    updated.raise();
}

void ListBox::setListIndex(int index) {
    if (index < -1 || index >= listCount())
        outOfRange("list box", index);
    listIndex_ = index;
    updated.raise();
}

void ListBox::setSelected(int index, bool selected) {
    if (index < 0 || index >= listCount())
        outOfRange("list box", index);
    if (selected)
        listIndex_ = index;
    else if (listIndex_ == index)
        listIndex_ = -1;
    updated.raise();
}

void ListBox::setVisible(bool visible) {
    visible_ = visible;
    updated.raise();
}

DriveList::DriveList() {
    refresh();
    try {
        listIndex_ = platform::volumeOf(platform::currentFolder(), drives_);
    } catch (const platform::PlatformError&) {
        // no current folder to match: the first drive, so the list still has one selected
        listIndex_ = drives_.empty() ? -1 : 0;
    }
}

std::string DriveList::drive() const {
    return listIndex_ < 0 ? std::string() : drives_[static_cast<std::size_t>(listIndex_)];
}

void DriveList::setDrive(const std::string& text) {
    const int index = platform::volumeOf(text, drives_);
    if (index < 0)
        throw ControlError("no drive for \"" + text + "\"");
    if (index == listIndex_)
        return;
    listIndex_ = index;
    updated.raise();
    change.raise();
}

void DriveList::refresh() {
    setDrives(platform::mountedVolumes());
}

void DriveList::setDrives(std::vector<std::string> drives) {
    const std::string selected = drive();
    const int index = selected.empty() ? -1 : platform::volumeOf(selected, drives);
    if (drives == drives_ && index == listIndex_)
        return;
    drives_ = std::move(drives);
    listIndex_ = index;
    updated.raise();
}

std::vector<std::string> FolderScan::takeFiles(const std::string& path) {
    if (!files_ || path != path_)
        read(path);
    std::vector<std::string> files = std::move(*files_);
    files_.reset();
    return files;
}

std::vector<std::string> FolderScan::takeSubfolders(const std::string& path) {
    if (!subfolders_ || path != path_)
        read(path);
    std::vector<std::string> subfolders = std::move(*subfolders_);
    subfolders_.reset();
    return subfolders;
}

void FolderScan::setPattern(const std::string& pattern) {
    pattern_ = pattern;
    discard();
}

void FolderScan::discard() {
    files_.reset();
    subfolders_.reset();
}

void FolderScan::read(const std::string& path) {
    discard();
    platform::FolderListing listing =
        fromPlatform([&] { return platform::listFolder(path, platform::Pattern(pattern_)); });
    path_ = path;
    files_ = std::move(listing.files);
    subfolders_ = std::move(listing.subfolders);
}

FolderList::FolderList() : path_(openCurrentFolder()) {
    chain_ = platform::folderChain(path_);
}

void FolderList::setPath(const std::string& path) {
    std::string opened = openFolder(path);
    if (opened == path_)
        return;
    path_ = std::move(opened);
    chain_ = platform::folderChain(path_);
    dropScan();
    stale_ = true;
    listIndex_ = -1;
    updated.raise();
    change.raise();
}

const Names& FolderList::subfolders() const {
    if (stale_) {
        stale_ = false;
        ++readings_;
        subfolders_.reset(); // the old reading goes before the new one is made
        try {
            subfolders_ = std::make_shared<const std::vector<std::string>>(
                scan_ ? scan_->takeSubfolders(path_)
                      : fromPlatform([&] { return platform::listSubfolders(path_); }));
        } catch (const ControlError&) {
            // a folder removed since it was opened lists nothing: every look at the list stays
            // a look, and refresh is where it says the folder is gone
            subfolders_ = std::make_shared<const std::vector<std::string>>();
        }
    }
    return subfolders_;
}

std::uint64_t FolderList::readings() const {
    subfolders();
    return readings_;
}

int FolderList::listCount() const {
    return static_cast<int>(subfolders()->size());
}

std::string FolderList::entry(int index) const {
    if (index >= 0 && index < listCount())
        return platform::joinPath(path_, (*subfolders())[static_cast<std::size_t>(index)]);
    const int up = -index - 1; // -1 is the open folder, -2 its parent, ...
    if (index < 0 && up < static_cast<int>(chain_.size()))
        return chain_[chain_.size() - 1 - static_cast<std::size_t>(up)];
    outOfRange("folder list", index);
}

void FolderList::setListIndex(int index) {
    if (index < -static_cast<int>(chain_.size()) || index >= listCount())
        outOfRange("folder list", index);
    listIndex_ = index;
    updated.raise();
}

void FolderList::refresh() {
    if (!platform::isFolder(path_))
        throw ControlError("the folder " + path_ + " is gone");
    dropScan();
    stale_ = true;
    listIndex_ = std::min(listIndex_, -1);
    updated.raise();
}

void FolderList::shareScanWith(FileList& files) {
    scan_ = std::make_shared<FolderScan>();
    scan_->setPattern(files.pattern());
    files.scan_ = scan_;
}

void FolderList::dropScan() {
    if (scan_)
        scan_->discard();
}

FileList::FileList() : path_(openCurrentFolder()) {}

void FileList::setPath(const std::string& path) {
    std::string opened = openFolder(path);
    if (opened == path_)
        return;
    path_ = std::move(opened);
    dropScan();
    stale_ = true;
    listIndex_ = -1;
    updated.raise();
    pathChange.raise();
}

void FileList::setPattern(std::string pattern) {
    pattern_ = std::move(pattern);
    if (scan_)
        scan_->setPattern(pattern_);
    stale_ = true;
    listIndex_ = -1;
    updated.raise();
}

const Names& FileList::reading() const {
    if (stale_) {
        stale_ = false;
        ++readings_;
        names_.reset();
        try {
            names_ = std::make_shared<const std::vector<std::string>>(
                scan_ ? scan_->takeFiles(path_) : fromPlatform([&] {
                    return platform::listFiles(path_, platform::Pattern(pattern_));
                }));
        } catch (const ControlError&) {
            // a folder removed since it was opened lists nothing, as the folder list does
            names_ = std::make_shared<const std::vector<std::string>>();
        }
    }
    return names_;
}

std::uint64_t FileList::readings() const {
    names();
    return readings_;
}

void FileList::setListIndex(int index) {
    if (index < -1 || index >= listCount())
        outOfRange("file list", index);
    listIndex_ = index;
    updated.raise();
}

std::string FileList::fileName() const {
    return listIndex_ < 0 || listIndex_ >= listCount()
               ? std::string()
               : names()[static_cast<std::size_t>(listIndex_)];
}

void FileList::refresh() {
    if (!platform::isFolder(path_))
        throw ControlError("the folder " + path_ + " is gone");
    dropScan();
    stale_ = true;
    listIndex_ = -1;
    updated.raise();
}

void FileList::dropScan() {
    if (scan_)
        scan_->discard();
}

bool leaveGoneFolder(FolderList& folders, FileList& files) {
    const std::string gone = !platform::isFolder(folders.path()) ? folders.path()
                             : !platform::isFolder(files.path()) ? files.path()
                                                                 : std::string();
    if (gone.empty())
        return false;
    const std::optional<std::string> nearest = platform::nearestFolder(gone);
    if (!nearest)
        throw ControlError("no folder above " + gone + " is left");
    folders.setPath(*nearest);
    if (files.path() != folders.path())
        files.setPath(folders.path()); // as the folder list's change would set it
    return true;
}

Controls::Controls() {
    Dir1.shareScanWith(File1);
}

} // namespace pelox::controls
