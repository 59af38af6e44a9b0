#pragma once

#include "window/listing_model.h"

#include <QListView>
#include <QString>
#include <QTimer>

namespace pelox::window {

// What the file list and the folder list share: a list view over a ListingModel that re-reads
// its control on the next turn of the event loop after the control changed. A load sets a
// list's path several times in a row; reading the folder on each of those would scan it as often.
// While its control waits for a folder's answer with no entries to show, the list says so after
// a moment ("Reading …"), and after a few seconds that the folder does not answer: drawn in the
// list, not an entry of it, and told to a screen reader as the list's description.
class ListingView : public QListView {
public:
    explicit ListingView(QWidget* parent);

    // Re-reads the control now; true when the rows changed.
    bool showNow();
    // What the list says of a folder that has not answered yet; empty when nothing.
    const QString& notice() const { return notice_; }

protected:
    void scheduleShow();

    virtual ListingModel::Listing readRows() const = 0;
    // Whether the control still has the rows shown; a new reading of the same rows is shown
    // from then on without telling the view.
    virtual bool stillShown(ListingModel& shown) const = 0;
    virtual int currentRow() const = 0;       // -1 for none
    virtual void choose(int row) = 0;         // a click, or the keys moving the highlight
    virtual void open(int row) { (void)row; } // a double click, or Enter on the highlight
    virtual std::string what() const = 0;     // for the error line
    virtual bool waiting() const = 0;         // the control waits for its folder's answer

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The row the user aimed at, when it is still the row the control has.
    bool rowStillShown();
    // Scrolls the row called name to the top; false when there is none.
    bool keepAtTop(const std::string& name);
    void act(int row, void (ListingView::*action)(int));
    void followWaiting();
    void say(const QString& notice);

    ListingModel* model_;
    QTimer slow_, silent_; // from the moment the list waits with nothing to show
    QString notice_;
    bool pending_ = false;
    bool showing_ = false;
    bool unread_ = true; // hidden while its control changed
};

} // namespace pelox::window
