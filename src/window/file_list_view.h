#pragma once

#include "controls/controls.h"
#include "window/listing_view.h"

#include <functional>

namespace pelox::window {

// A file list: the names of its control; a click makes that file current.
class FileListView : public ListingView {
public:
    FileListView(controls::FileList& control, QWidget* parent);

    // What a double click or Enter on a file does after making it current.
    void setOpenAction(std::function<void()> action) { openAction_ = std::move(action); }

protected:
    ListingModel::Listing readRows() const override;
    bool stillShown(ListingModel& shown) const override;
    int currentRow() const override { return control_.listIndex(); }
    void choose(int row) override { control_.setListIndex(row); }
    void open(int row) override;
    std::string what() const override { return "file list " + objectName().toStdString(); }
    bool waiting() const override { return control_.waiting(); }

private:
    controls::FileList& control_;
    std::function<void()> openAction_;
};

} // namespace pelox::window
