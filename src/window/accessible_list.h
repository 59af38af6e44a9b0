#pragma once

#include <QAccessibleWidget>
#include <QModelIndex>
#include <QPointer>
#include <map>

class QAbstractItemView;

namespace pelox::window {

// A file or folder list as a screen reader meets it: an item for each row, read by its name,
// the current one focused only while the list has the keyboard focus (Qt's own items say so of
// the current row always, so a highlight moved by code would read as the focus).
class AccessibleList : public QAccessibleWidget {
public:
    explicit AccessibleList(QAbstractItemView* view);
    ~AccessibleList() override;
    AccessibleList(const AccessibleList&) = delete;
    AccessibleList& operator=(const AccessibleList&) = delete;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // The item of the current row; none when there is no current row.
    QAccessibleInterface* currentItem() const;
    // A new item for row, in place of the one a reader has read.
    QAccessibleInterface* renewItem(int row);

    QString text(QAccessible::Text which) const override;

private:
    QAbstractItemView* view() const;
    void forgetItems(); // the rows changed: their items are gone

    mutable std::map<int, QAccessible::Id> items_; // by row, made as a reader asks for them
    QMetaObject::Connection reset_, inserted_, removed_, moved_, layout_;
};

// A row of an AccessibleList.
class AccessibleListItem : public QAccessibleInterface {
public:
    AccessibleListItem(QAbstractItemView* view, int row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text which) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int row() const { return row_; }

private:
    QModelIndex index() const; // of the row, valid or not

    QPointer<QAbstractItemView> view_;
    int row_;
};

} // namespace pelox::window
