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

bool FileListView::stillShown(const std::vector<ListingModel::Row>& shown) const {
    const std::vector<std::string>& names = control_.names();
    return std::equal(
        names.begin(), names.end(), shown.begin(), shown.end(),
        [](const std::string& name, const ListingModel::Row& row) { return name == row.name; });
}

} // namespace pelox::window
