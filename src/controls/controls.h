#pragma once

#include "error/error.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The controls of the main window as plain objects: the properties the front end uses, and their
// events. Setting a property raises the control's change event at once, before the setter
// returns, as the user's own action would; the Qt window listens to `updated` to repaint.
namespace pelox::controls {

// A property set to a value the control cannot take, or a folder the controls cannot open or read.
// The controls' public functions throw this alone.
class ControlError : public Error {
public:
    explicit ControlError(const std::string& what) : Error(what) {}
};

class Event {
public:
    using Handler = std::function<void()>;
    void connect(Handler handler) { handlers_.push_back(std::move(handler)); }
    void raise() const;

private:
    std::vector<Handler> handlers_;
};

struct Button {
    std::string caption;
};

class TextBox {
public:
    enum class Alignment { Left, Centre };

    explicit TextBox(std::string text = {}, bool locked = false,
                     Alignment alignment = Alignment::Left)
        : text_(std::move(text)), locked_(locked), alignment_(alignment) {}

    const std::string& text() const { return text_; }
    void setText(std::string text); // raises change when the text differs
    bool locked() const { return locked_; }
    Alignment alignment() const { return alignment_; }

    Event change;
    Event updated;

private:
    std::string text_;
    bool locked_;
    Alignment alignment_;
};

class CheckBox {
public:
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    int value() const { return value_; } // 0 clear, 1 ticked, 2 greyed
    void setValue(int value);            // throws ControlError outside 0 to 2
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    Event updated;

private:
    std::string caption_;
    int value_ = 0;
    bool visible_ = false;
};

// A one-row list box with at most one chosen item.
class ListBox {
public:
    const std::vector<std::string>& items() const { return items_; }
    int listCount() const { return static_cast<int>(items_.size()); }
    void addItem(std::string item);
    void clear();
    int listIndex() const { return listIndex_; } // -1 when no item is chosen
    void setListIndex(int index);                // throws ControlError outside -1 to count-1
    bool selected(int index) const { return index >= 0 && index == listIndex_; }
    void setSelected(int index, bool selected); // throws ControlError outside the items
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    Event updated;

private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
    bool visible_ = false;
};

// The drive list: the volumes by their root folder where there are no drive letters.
class DriveList {
public:
    DriveList(); // the volumes of this machine, the current folder's selected

    const std::vector<std::string>& drives() const { return drives_; }
    int listIndex() const { return listIndex_; }
    std::string drive() const; // the selected drive's text
    // Selects the drive that text names (a drive letter and colon, or any path on the volume);
    // raises change when the selection moves. Throws ControlError when no drive matches.
    void setDrive(const std::string& text);
    void refresh();
    // Takes the drives as now offered (in their order), the selected one kept while it is
    // there; raises updated only when the list or the selection moved.
    void setDrives(std::vector<std::string> drives);

    Event change;
    Event updated;

private:
    std::vector<std::string> drives_;
    int listIndex_ = -1;
};

class FileList;

// The names of a folder as one reading found them, shared: a viewer keeps the reading it shows
// while the list reads anew, and no one copies them.
using Names = std::shared_ptr<const std::vector<std::string>>;

// One scan of a folder shared by a folder list and a file list while they are on it: whichever
// needs its names first reads the folder for both, and the other takes its part of that scan.
// A refresh, a new path or a new pattern of either drops what is kept.
class FolderScan {
public:
    // Throw ControlError when the folder cannot be read.
    std::vector<std::string> takeFiles(const std::string& path);
    std::vector<std::string> takeSubfolders(const std::string& path);
    void setPattern(const std::string& pattern);
    void discard();

private:
    void read(const std::string& path);

    std::string path_;
    std::string pattern_ = "*.*";
    std::optional<std::vector<std::string>> files_;
    std::optional<std::vector<std::string>> subfolders_;
};

// The folder list: entries from 0 are the sub-folders of the open folder in name order, -1 is the
// open folder itself and -2, -3, ... its ancestors up to the root. A highlight moves nothing;
// opening an entry or setting the path changes the path.
class FolderList {
public:
    FolderList(); // on the current folder; throws ControlError when it cannot be opened

    const std::string& path() const { return path_; }
    // Opens the folder (relative paths from the current folder); raises change when it differs.
    // Throws ControlError when path names no folder.
    void setPath(const std::string& path);
    int listCount() const; // the sub-folders
    // The sub-folders' names, as FileList's names.
    const std::vector<std::string>& names() const { return *subfolders(); }
    Names sharedNames() const { return subfolders(); }
    // Goes up whenever the list reads its sub-folders (a read that is due counts), so a viewer
    // can tell a new reading from a moved highlight without comparing names.
    std::uint64_t readings() const;
    int ancestorCount() const { return static_cast<int>(chain_.size()) - 1; }
    std::string entry(int index) const; // full path; throws ControlError out of range
    int listIndex() const { return listIndex_; }
    void setListIndex(int index); // highlights; throws ControlError out of range
    void open(int index) { setPath(entry(index)); }
    void refresh(); // re-reads the sub-folders
    // From now on the two lists read a folder they are both on with one scan.
    void shareScanWith(FileList& files);

    Event change;
    Event updated;

private:
    const Names& subfolders() const;
    void dropScan();

    std::shared_ptr<FolderScan> scan_; // none when the list reads alone
    std::string path_;
    std::vector<std::string> chain_; // root .. path_
    mutable Names subfolders_;
    mutable bool stale_ = true;
    mutable std::uint64_t readings_ = 0;
    int listIndex_ = -1;
};

// The file list: the files of one folder that match the pattern, sorted by name without regard to
// case. The folder is read once, when the names are first needed after a change.
class FileList {
public:
    FileList(); // on the current folder, pattern "*.*"; throws ControlError as FolderList()

    const std::string& path() const { return path_; }
    // Raises pathChange when the folder differs. Throws ControlError when path names no folder.
    void setPath(const std::string& path);
    const std::string& pattern() const { return pattern_; }
    void setPattern(std::string pattern);
    // The names of the reading that is current; a reference lasts until the list reads again,
    // and sharedNames keeps a reading for as long as it is held.
    const std::vector<std::string>& names() const { return *reading(); }
    Names sharedNames() const { return reading(); }
    // Goes up whenever the list reads its names (a read that is due counts).
    std::uint64_t readings() const;
    int listCount() const { return static_cast<int>(names().size()); }
    int listIndex() const { return listIndex_; }
    void setListIndex(int index); // makes that entry current; throws ControlError out of range
    std::string fileName() const; // the current entry's name, empty when none
    void refresh();               // throws ControlError when the folder is gone

    Event pathChange;
    Event updated;

private:
    friend class FolderList;
    const Names& reading() const;
    void dropScan();

    std::shared_ptr<FolderScan> scan_; // none when the list reads alone
    std::string path_;
    std::string pattern_ = "*.*";
    mutable Names names_;
    mutable bool stale_ = true;
    mutable std::uint64_t readings_ = 0;
    int listIndex_ = -1;
};

// When the folder that folders or files shows is gone (renamed, moved or removed, or a folder
// above it), both open the nearest folder above it that is still there; false when nothing had
// gone. Throws ControlError when that folder cannot be opened.
bool leaveGoneFolder(FolderList& folders, FileList& files);

struct Controls {
    static constexpr int SlotCount = 32;

    Controls(); // Dir1 and File1 share their scans

    Button ModLeft{"<"};
    Button ModRight{">"};
    Button GO{"GO!"};
    Button exit{"Exit"};
    Button CLinePrev{"Previous"};
    Button CLineNext{"Next"};

    TextBox Text1{"", true, TextBox::Alignment::Centre}; // current model file name
    TextBox Text3{"Text2"};                              // temporary folder
    TextBox Text4{"Text2"};                              // emulator folder

    DriveList Drive1;
    FolderList Dir1;
    FileList File1; // the ROM list
    FileList File2; // the home listing, hidden
    FileList File3; // hidden, in no operation

    std::array<CheckBox, SlotCount> Check1;
    std::array<ListBox, SlotCount> List1;
};

} // namespace pelox::controls
