#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <string>
#include <vector>

namespace pelox::window {

// The rows a file or folder list shows, as last read from its control. One model row per name
// and no item objects, so a folder of 100,000 files stays quick.
class ListingModel : public QAbstractListModel {
public:
    enum class Kind { File, OpenFolder, ClosedFolder };
    struct Row {
        std::string name;
        int depth = 0; // indentation steps
        Kind kind = Kind::File;
        bool operator==(const Row&) const = default;
    };
    static constexpr int DepthRole = Qt::UserRole + 1;

    explicit ListingModel(QObject* parent);

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> rows_;
    QIcon openFolder_;
    QIcon closedFolder_;
};

} // namespace pelox::window
