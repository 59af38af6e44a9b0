#include "window/file_list_view.h"

#include "window/follow.h"

#include <algorithm>

namespace pelox::window {

FileListView::FileListView(controls::FileList& control, QWidget* parent)
    : ListingView(parent), control_(control) {
    follow(control.updated, this, &FileListView::scheduleShow);
    scheduleShow();
}

std::vector<ListingModel::Row> FileListView::readRows() const {
    shownReadings_ = control_.readings();
    const std::vector<std::string>& names = control_.names();
    std::vector<ListingModel::Row> rows;
    rows.reserve(names.size());
    for (const std::string& name : names)
        rows.push_back({name, 0, ListingModel::Kind::File});
    return rows;
}

void FileListView::open(int row) {
    control_.setListIndex(row);
    if (openAction_)
        openAction_();
}

// A highlight move reads nothing, so it costs the same in a folder of any size; only a new
// reading is compared, and one that found the same names keeps the rows.
bool FileListView::stillShown(const std::vector<ListingModel::Row>& shown) const {
    const std::uint64_t readings = control_.readings();
    if (readings == shownReadings_)
        return true;
    const std::vector<std::string>& names = control_.names();
    if (!std::equal(
            names.begin(), names.end(), shown.begin(), shown.end(),
            [](const std::string& name, const ListingModel::Row& row) { return name == row.name; }))
        return false;
    shownReadings_ = readings;
    return true;
}

} // namespace pelox::window
