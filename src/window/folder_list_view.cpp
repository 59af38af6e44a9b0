/*
 * Lays out the folder control as rows: the chain from the root to the open folder, then its
 * sub-folders. The control numbers the chain with negative entries, so rows and entries differ by
 * the chain's length. The control's reading count tells whether the rows shown are still current.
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

// With two ancestors the chain is three rows long: row 0 is entry -3, row 2 is entry -1 and row 3
// is entry 0.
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
        // When the path has no last component, the whole path is the row's text.
        const std::string name = platform::lastComponent(path);
        rows.push_back({name.empty() ? path : name, depth, ListingModel::Kind::OpenFolder});
    }
    return rows;
}

ListingModel::Listing FolderListView::readRows() const {
    shownReadings_ = control_.readings();
    return {chainRows(), control_.sharedNames(), chainLength(), ListingModel::Kind::ClosedFolder};
}

// The path is read with the sub-folders, so the same reading means the same rows.
bool FolderListView::stillShown(ListingModel& shown) const {
    const std::uint64_t readings = control_.readings();
    if (readings == shownReadings_)
        return true;
    const controls::Names names = control_.sharedNames();
    if (shown.shown().rows != chainRows() || *names != *shown.shown().names)
        return false;
    // The same content from a newer reading: the model takes over the new names, and noting the
    // reading lets the next call return early.
    shown.keepShowing(names);
    shownReadings_ = readings;
    return true;
}

} // namespace pelox::window
