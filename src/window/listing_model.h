#pragma once

#include "controls/controls.h"

#include <QAbstractListModel>
#include <QIcon>
#include <string>
#include <vector>

namespace pelox::window {

// The rows a file or folder list shows, as last read from its control: a few rows of its own
// (the folder list's open folders), then one row for each name of the control's reading, which
// the model shares and never copies, so a folder of a million files costs no second copy.
class ListingModel : public QAbstractListModel {
public:
    enum class Kind { File, OpenFolder, ClosedFolder };
    struct Row {
        std::string name;
        int depth = 0; // indentation steps
        Kind kind = Kind::File;
        bool operator==(const Row&) const = default;
    };
    // What a list shows: the rows first, then the names, each at depth and of kind.
    struct Listing {
        std::vector<Row> rows;
        controls::Names names;
        int depth = 0;
        Kind kind = Kind::File;
    };
    static constexpr int DepthRole = Qt::UserRole + 1;

    explicit ListingModel(QObject* parent);

    void show(Listing listing);
    // The same rows from another reading that found the same names: nothing to tell the view.
    void keepShowing(controls::Names sameNames);
    const Listing& shown() const { return shown_; }
    const std::string& name(int row) const;
    // The row called name, -1 when there is none. The names are in name order.
    int rowOf(const std::string& name) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Listing shown_;
    QIcon openFolder_;
    QIcon closedFolder_;
};

} // namespace pelox::window
