/*
 * Turns the control's open folder and its sub-folders into the rows of a tree. An update of the
 * control schedules a show, for which stillShown tells whether the present rows can stay and
 * readRows builds new ones.
 */
#include "window/folder_list_view.h"

#include "platform/folders.h"
#include "window/follow.h"

namespace pelox::window {

FolderListView::FolderListView(controls::FolderList& control, QWidget* parent)
    : ListingView(parent), control_(control) {
    follow(control.updated, this, &FolderListView::scheduleShow);
    scheduleShow();
}

// With two folders above the open one the chain is 3: row 0 is entry -3, row 2 the open folder at
// -1, row 3 the first sub-folder at 0.
int FolderListView::entryOfRow(int row) const {
    return row - chainLength();
}

int FolderListView::rowOfEntry(int entry) const {
    return entry + chainLength();
}

std::vector<ListingModel::Row> FolderListView::chainRows() const {
    std::vector<ListingModel::Row> rows;
    const int chain = chainLength();
    for (int depth = 0; depth < chain; ++depth) {
        const std::string path = control_.entry(depth - chain);
        const std::string name = platform::lastComponent(path);
        // A path without a last component is shown whole, so its row is not blank.
        rows.push_back({name.empty() ? path : name, depth, ListingModel::Kind::OpenFolder});
    }
    return rows;
}

ListingModel::Listing FolderListView::readRows() const {
    shownPath_ = control_.path();
    return {chainRows(), control_.sharedNames(), chainLength(), ListingModel::Kind::ClosedFolder};
}

// The same path and the same reading mean the same rows; the path moves at once, its
// sub-folders when they have been read.
bool FolderListView::stillShown(ListingModel& shown) const {
    const controls::Names names = control_.sharedNames();
    if (names == shown.shown().names && shownPath_ == control_.path())
        return true;
    if (shown.shown().rows != chainRows() || *names != *shown.shown().names)
        return false;
    // Equal names from a new reading are adopted, so the next call can stop at the pointer
    // comparison.
    shown.keepShowing(names);
    shownPath_ = control_.path();
    return true;
}

} // namespace pelox::window
