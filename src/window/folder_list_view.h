#pragma once

#include "controls/controls.h"
#include "window/listing_view.h"

namespace pelox::window {

// The folder list as a folder tree: the root down to the open folder, each an open folder one
// step further in, then the open folder's sub-folders one more step in. Rows map to the
// control's entries: the first rows are -n .. -1 (root .. open folder), then 0, 1, ...
// A click highlights; a double click opens.
class FolderListView : public ListingView {
public:
    FolderListView(controls::FolderList& control, QWidget* parent);

    int entryOfRow(int row) const;
    int rowOfEntry(int entry) const;

protected:
    ListingModel::Listing readRows() const override;
    bool stillShown(ListingModel& shown) const override;
    int currentRow() const override { return rowOfEntry(control_.listIndex()); }
    void choose(int row) override { control_.setListIndex(entryOfRow(row)); }
    void open(int row) override { control_.open(entryOfRow(row)); }
    std::string what() const override { return "folder list"; }
    bool waiting() const override { return control_.waiting(); }

private:
    int chainLength() const { return control_.ancestorCount() + 1; }
    std::vector<ListingModel::Row> chainRows() const;

    controls::FolderList& control_;
    mutable std::string shownPath_; // the control's path the rows come from
};

} // namespace pelox::window
