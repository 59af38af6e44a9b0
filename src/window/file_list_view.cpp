#include "window/file_list_view.h"

#include "window/follow.h"

namespace pelox::window {

FileListView::FileListView(controls::FileList& control, QWidget* parent)
    : ListingView(parent), control_(control) {
    follow(control.updated, this, &FileListView::scheduleShow);
    scheduleShow();
}

ListingModel::Listing FileListView::readRows() const {
    return {{}, control_.sharedNames(), 0, ListingModel::Kind::File};
}

void FileListView::open(int row) {
    control_.setListIndex(row);
    if (openAction_)
        openAction_();
}

// A highlight move reads nothing, so it costs the same in a folder of any size; only a new
// reading (or the list emptied for a new folder) is compared, and one that found the same names
// keeps the rows. The reading shown is held by the model, so a new one is never at its address.
bool FileListView::stillShown(ListingModel& shown) const {
    const controls::Names names = control_.sharedNames();
    if (names == shown.shown().names)
        return true;
    if (*names != *shown.shown().names)
        return false;
    shown.keepShowing(names);
    return true;
}

} // namespace pelox::window
