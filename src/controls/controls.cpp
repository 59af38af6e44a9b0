#include "controls/controls.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/volumes.h"

#include <algorithm>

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

// The entry a re-read keeps highlighted, found again in the new reading: none when it went.
void keepHighlight(const std::vector<std::string>& names, std::string& kept, int& listIndex) {
    if (kept.empty())
        return;
    const auto at = std::find(names.begin(), names.end(), kept);
    listIndex = at == names.end() ? -1 : static_cast<int>(at - names.begin());
    kept.clear();
}

[[noreturn]] void outOfRange(const char* what, int index) {
    throw ControlError(std::string(what) + ": no entry " + std::to_string(index));
}

} // namespace

// The size is read again on each pass, so a handler connected during the round is also called in
// it.
void Event::raise() const {
    // by index and by copy: a handler may connect another, which moves the list
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        const Handler handler = handlers_[i];
        handler();
    }
}

void TextBox::setText(std::string text) {
    // Setting the same text raises nothing, so two handlers that copy text to each other come to
    // rest.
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

// The range is checked before anything is stored: a refused value leaves the box as it was and
// raises nothing.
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

// One entry at most is selected. Clearing an entry that is not the selected one changes nothing:
// with 2 selected, setSelected(1, false) keeps 2.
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

ReadList::ReadList(Reader* reader)
    : reader_(reader),
      path_(fromPlatform([] { return platform::absolutePath(platform::currentFolder()); })) {
    if (reader_)
        reader_->enlist(*this);
}

ReadList::~ReadList() {
    if (reader_)
        reader_->discharge(*this);
}

bool ReadList::moveTo(const std::string& path, std::string left) {
    if (path.empty())
        throw ControlError("no folder named");
    std::string opened = fromPlatform([&] { return platform::absolutePath(path); });
    // the home listing is read at once and must name a folder; the lists read through the reader
    // learn it from their answer, and never wait on a share here
    if (!reader_ && !platform::isFolder(opened))
        throw ControlError("no such folder " + path);
    if (opened == path_)
        return false;
    path_ = std::move(opened);
    left_ = std::move(left);
    shown_ = false;
    readAgain(true);
    return true;
}

void ReadList::readAgain(bool clearFirst, std::string kept) {
    ++generation_;
    due_ = true;
    reading_ = false; // the answer under way is for an earlier generation now
    keep_ = std::move(kept);
    if (clearFirst || !reader_)
        clear();
    if (reader_)
        reader_->wanted();
}

void ReadList::reReadKeeping(std::string kept) {
    readAgain(false, std::move(kept));
    if (waiting()) {
        updated.raise();
        return;
    }
    readIfDue(); // read on the spot: the answer is in already
    answered();
}

void ReadList::checkStillThere() const {
    if (!reader_ && !platform::isFolder(path_))
        throw ControlError("the folder " + path_ + " is gone");
}

void ReadList::readIfDue() const {
    if (reader_ || !due_)
        return;
    due_ = false;
    ++readings_;
    shownPath_ = path_;
    const std::optional<std::string> pattern = filePattern();
    FolderReading reading = readFolder(path_, platform::Pattern(pattern.value_or("")));
    store(reading);
}

std::uint64_t ReadList::readings() const {
    readIfDue();
    return readings_;
}

void ReadList::take(std::uint64_t generation, FolderReading& reading) {
    if (generation != generation_ || !reading_)
        return; // for a folder or a pattern no longer asked for
    reading_ = false;
    if (reading.outcome == FolderReading::Outcome::Gone && reading.nearest &&
        *reading.nearest != path_) {
        // a folder opened but not there was never shown; one shown that went is simply left
        const std::string gone = shown_ ? std::string() : path_;
        if (moveTo(*reading.nearest, gone))
            moved();
        return;
    }
    shown_ = true;
    ++readings_;
    shownPath_ = path_;
    store(reading);
    answered();
}

FolderList::FolderList(Reader* reader) : ReadList(reader) {
    chain_ = platform::folderChain(path());
}

void FolderList::setPath(const std::string& path) {
    if (moveTo(path, {}))
        moved();
}

void FolderList::moved() {
    chain_ = platform::folderChain(path());
    listIndex_ = -1;
    updated.raise();
    change.raise();
}

const Names& FolderList::subfolders() const {
    readIfDue();
    if (!subfolders_)
        clear();
    return subfolders_;
}

void FolderList::store(FolderReading& reading) const {
    subfolders_.reset(); // the old reading goes before the new one is made
    subfolders_ =
        std::make_shared<const std::vector<std::string>>(std::move(reading.listing.subfolders));
}

void FolderList::clear() const {
    subfolders_ = std::make_shared<const std::vector<std::string>>();
}

void FolderList::answered() {
    keepHighlight(*subfolders_, keep_, listIndex_);
    updated.raise();
}

int FolderList::listCount() const {
    return static_cast<int>(subfolders()->size());
}

std::string FolderList::entry(int index) const {
    if (index >= 0 && index < listCount())
        return platform::joinPath(path(), (*subfolders())[static_cast<std::size_t>(index)]);
    const int up = -index - 1; // -1 is the open folder, -2 its parent, ...
    if (index < 0 && up < static_cast<int>(chain_.size()))
        return chain_[chain_.size() - 1 - static_cast<std::size_t>(up)];
    outOfRange("folder list", index);
}

void FolderList::setListIndex(int index) {
    if (index < -static_cast<int>(chain_.size()) || index >= listCount())
        outOfRange("folder list", index);
    listIndex_ = index;
    // chosen among the entries a refresh under way keeps showing: found again in its answer
    keep_ = waiting() && index >= 0 ? names()[static_cast<std::size_t>(index)] : std::string();
    updated.raise();
}

void FolderList::refresh() {
    checkStillThere();
    readAgain(false);
    listIndex_ = std::min(listIndex_, -1);
    updated.raise();
}

void FolderList::reRead() {
    checkStillThere();
    reReadKeeping(listIndex_ >= 0 ? names()[static_cast<std::size_t>(listIndex_)] : std::string());
}

FileList::FileList(Reader* reader) : ReadList(reader) {}

void FileList::setPath(const std::string& path) {
    if (moveTo(path, {}))
        moved();
}

void FileList::moved() {
    listIndex_ = -1;
    updated.raise();
    pathChange.raise();
}

void FileList::setPattern(std::string pattern) {
    pattern_ = std::move(pattern);
    readAgain(true);
    listIndex_ = -1;
    updated.raise();
}

const Names& FileList::reading() const {
    readIfDue();
    if (!names_)
        clear();
    return names_;
}

void FileList::store(FolderReading& reading) const {
    names_.reset();
    names_ = std::make_shared<const std::vector<std::string>>(std::move(reading.listing.files));
}

void FileList::clear() const {
    names_ = std::make_shared<const std::vector<std::string>>();
}

void FileList::answered() {
    keepHighlight(*names_, keep_, listIndex_);
    updated.raise();
}

void FileList::setListIndex(int index) {
    if (index < -1 || index >= listCount())
        outOfRange("file list", index);
    listIndex_ = index;
    keep_ = waiting() && index >= 0 ? names()[static_cast<std::size_t>(index)] : std::string();
    updated.raise();
}

std::string FileList::fileName() const {
    return listIndex_ < 0 || listIndex_ >= listCount()
               ? std::string()
               : names()[static_cast<std::size_t>(listIndex_)];
}

void FileList::refresh() {
    checkStillThere();
    readAgain(false);
    listIndex_ = -1;
    updated.raise();
}

void FileList::reRead() {
    checkStillThere();
    reReadKeeping(fileName());
}

void leaveGoneFolder(FolderList& folders, FileList& files) {
    const std::string shown = folders.path();
    const std::string listed = files.path();
    // both open the nearest folder above the first that went, when they are still where they were
    const auto leave = [&folders, &files, shown, listed](const FolderLook& open,
                                                         const FolderLook& list) {
        if (folders.path() != shown || files.path() != listed || (open.there && list.there))
            return;
        const FolderLook& gone = open.there ? list : open;
        if (!gone.nearest)
            throw ControlError("no folder above " + (open.there ? listed : shown) + " is left");
        folders.setPath(*gone.nearest);
        if (files.path() != folders.path())
            files.setPath(folders.path()); // as the folder list's change would set it
    };
    if (!folders.reader()) {
        const FolderLook open = lookAtFolder(shown);
        leave(open, listed == shown ? open : lookAtFolder(listed));
        return;
    }
    folders.reader()->errand([leave, shown, listed]() -> Reader::Answer {
        const FolderLook open = lookAtFolder(shown);
        const FolderLook list = listed == shown ? open : lookAtFolder(listed);
        return [leave, open, list] { leave(open, list); };
    });
}

} // namespace pelox::controls
