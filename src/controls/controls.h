#pragma once

#include "controls/reader.h"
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

// The names of a folder as one reading found them, shared: a viewer keeps the reading it shows
// while the list reads anew, and no one copies them.
using Names = std::shared_ptr<const std::vector<std::string>>;

// What the folder list and the file list share: the folder each shows and how it is read. With a
// reader, a new path, pattern or refresh only asks for a read, which the reader hands over on
// its host's thread; until then the list has no entries for a new path or pattern, and keeps
// those it had for a refresh. Without one (the home listing, which start-up reads whole before
// it goes on), the folder is read on the caller's thread when its names are first needed.
class ReadList {
public:
    ReadList(const ReadList&) = delete;
    ReadList& operator=(const ReadList&) = delete;

    // Absolute, as the user reached it: links are kept, "." and ".." folded from the text.
    const std::string& path() const { return path_; }
    // From the moment a read is asked for until its answer is in.
    bool waiting() const { return reader_ && (due_ || reading_); }
    // The folder the list was asked to open but found not there, and left for the nearest folder
    // that is (path()); empty when the last change of path was no such move.
    const std::string& left() const { return left_; }
    // The folder of the reading the list holds: path() once its answer is in, until then the
    // folder it showed before.
    const std::string& shownPath() const { return shownPath_; }
    // Goes up whenever the list takes in a reading (a read that is due counts on a list without a
    // reader): whether one came since a caller last looked.
    std::uint64_t readings() const;
    // The reader it reads through; none for a list read on the spot.
    Reader* reader() const { return reader_; }

    Event updated;

protected:
    // On the current folder; throws ControlError when it cannot be read.
    explicit ReadList(Reader* reader);
    virtual ~ReadList();

    // Sets the path (throws ControlError for an empty one, and without a reader for one that
    // names no folder); true when it changed. The list then has no entries until it is read.
    bool moveTo(const std::string& path, std::string left);
    // Asks for a new reading. clear: no entries until it is in. kept: the entry highlighted
    // again once it is in, while it is still listed; none by default.
    void readAgain(bool clear, std::string kept = {});
    // Reads again, kept highlighted while it is still listed; without a reader the answer is in
    // at once.
    void reReadKeeping(std::string kept);
    // Makes sure a list without a reader has read its folder.
    void readIfDue() const;
    // A list without a reader says here that its folder is gone (the others learn it from their
    // answer): throws ControlError.
    void checkStillThere() const;

    // The pattern of the files the list wants, none for the folder list.
    virtual std::optional<std::string> filePattern() const = 0;
    // Takes its part of a reading (a folder that could not be read: empty parts), and drops its
    // entries; raise nothing.
    virtual void store(FolderReading& reading) const = 0;
    virtual void clear() const = 0;
    // The path changed: the list raises its events.
    virtual void moved() = 0;
    // A reading came and was stored: the list raises updated.
    virtual void answered() = 0;

    // The entry highlighted again once the reading asked for is in: the one a re-read keeps, or
    // one chosen among the entries a refresh under way keeps showing.
    std::string keep_;

private:
    friend class Reader;
    void take(std::uint64_t generation, FolderReading& reading);

    Reader* reader_;
    std::string path_;
    std::string left_;
    mutable std::string shownPath_;
    mutable bool due_ = true;      // a read is wanted and has not started
    bool reading_ = false;         // started, for generation_
    bool shown_ = false;           // a reading of this path came
    std::uint64_t generation_ = 0; // of the reading asked for last
    mutable std::uint64_t readings_ = 0;
};

// The folder list: entries from 0 are the sub-folders of the open folder in name order, -1 is the
// open folder itself and -2, -3, ... its ancestors up to the root, those of the path as it was
// reached. A highlight moves nothing; opening an entry or setting the path changes the path.
class FolderList : public ReadList {
public:
    // On the current folder, read through reader (on the spot without one); throws ControlError
    // when the current folder cannot be read.
    FolderList() : FolderList(nullptr) {}
    explicit FolderList(Reader* reader);

    // Opens the folder (relative paths from the current folder); raises change when it differs.
    // Throws ControlError for an empty path, and without a reader for one that names no folder.
    void setPath(const std::string& path);
    int listCount() const; // the sub-folders
    // The sub-folders' names, as FileList's names.
    const std::vector<std::string>& names() const { return *subfolders(); }
    Names sharedNames() const { return subfolders(); }
    int ancestorCount() const { return static_cast<int>(chain_.size()) - 1; }
    std::string entry(int index) const; // full path; throws ControlError out of range
    int listIndex() const { return listIndex_; }
    void setListIndex(int index); // highlights; throws ControlError out of range
    void open(int index) { setPath(entry(index)); }
    // Re-reads the sub-folders; without a reader, throws ControlError when the folder is gone.
    void refresh();
    // As refresh, and the highlight stays on the folder it was on while that is still listed.
    void reRead();

    Event change;

private:
    const Names& subfolders() const;
    std::optional<std::string> filePattern() const override { return std::nullopt; }
    void store(FolderReading& reading) const override;
    void clear() const override;
    void moved() override;
    void answered() override;

    std::vector<std::string> chain_; // root .. path
    mutable Names subfolders_;
    int listIndex_ = -1;
};

// The file list: the files of one folder that match the pattern, sorted by name without regard to
// case.
class FileList : public ReadList {
public:
    // On the current folder, pattern "*.*"; as FolderList.
    FileList() : FileList(nullptr) {}
    explicit FileList(Reader* reader);

    // Raises pathChange when the folder differs. Throws ControlError for an empty path, and
    // without a reader for one that names no folder.
    void setPath(const std::string& path);
    const std::string& pattern() const { return pattern_; }
    void setPattern(std::string pattern);
    // The names of the reading that is current; a reference lasts until the list reads again,
    // and sharedNames keeps a reading for as long as it is held.
    const std::vector<std::string>& names() const { return *reading(); }
    Names sharedNames() const { return reading(); }
    int listCount() const { return static_cast<int>(names().size()); }
    int listIndex() const { return listIndex_; }
    void setListIndex(int index); // makes that entry current; throws ControlError out of range
    std::string fileName() const; // the current entry's name, empty when none
    // Re-reads the folder; without a reader, throws ControlError when the folder is gone.
    void refresh();
    // As refresh, and the current entry stays current while it is still listed.
    void reRead();

    Event pathChange;

private:
    const Names& reading() const;
    std::optional<std::string> filePattern() const override { return pattern_; }
    void store(FolderReading& reading) const override;
    void clear() const override;
    void moved() override;
    void answered() override;

    std::string pattern_ = "*.*";
    mutable Names names_;
    int listIndex_ = -1;
};

// When the folder that folders or files shows is gone (renamed, moved or removed, or a folder
// above it), both open the nearest folder above it that is still there. With a reader the look
// runs off the host's thread and the lists move when it answers, if they are still there; without
// one it is done at once. Throws ControlError when no folder above is left, or no look can start.
void leaveGoneFolder(FolderList& folders, FileList& files);

struct Controls {
    static constexpr int SlotCount = 32;

    // Dir1 and File1 read through it, off the host's thread; the hidden lists on the spot. First:
    // the lists that read through it go before it.
    Reader reader;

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
    FolderList Dir1{&reader};
    FileList File1{&reader}; // the ROM list
    FileList File2;          // the home listing, hidden
    FileList File3;          // hidden, in no operation

    std::array<CheckBox, SlotCount> Check1;
    std::array<ListBox, SlotCount> List1;
};

} // namespace pelox::controls
