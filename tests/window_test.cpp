#include "launchfile/launch_report.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "support/cannot_run.h"
#include "support/front_end_fixture.h"
#ifdef __linux__
#include "support/held_share.h"
#endif
#include "support/reads.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/widget_input.h"
#ifndef _WIN32
#include "support/write_counter.h"
#endif
#include "window/accessibility.h"
#include "window/folder_watch.h"
#include "window/pelox_window.h"
#include "window/report.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif
#include <unistd.h>

using namespace pelox;
using controls::Controls;
using test::click;
using test::crlf;
using test::doubleClick;
using test::dragTo;
using test::keyClick;
using test::press;
using test::readFile;
using test::release;
using test::typeText;
using window::Pelox;

namespace {

using test::CannotRun;

// Lets queued work run: the file and folder lists show their controls on the next turn.
void settle() {
    // One pass runs what is queued now; the second gives a turn to work that handling the first
    // pass queued in its place. Tests that compare rows straight after a change of folder depend
    // on this.
    QApplication::processEvents();
    QApplication::processEvents();
}

// Reads the text from the model and not from the painted view, so rows scrolled out of sight are
// included and the window need not be shown. The order is that of the rows, which lets tests
// compare sorting as well as content.
std::vector<std::string> rowsOf(QListView& view) {
    std::vector<std::string> rows;
    for (int i = 0; i < view.model()->rowCount(); ++i)
        rows.push_back(view.model()->index(i, 0).data().toString().toStdString());
    return rows;
}

// The point is in the coordinates of the viewport, already shifted by the scroll position, so
// events must be sent to view.viewport() and not to the view itself. A row that does not exist
// gives an invalid index and an empty rectangle, so look the row up first.
QPoint centreOfRow(QListView& view, int row) {
    return view.visualRect(view.model()->index(row, 0)).center();
}

// Compares whole names with case, and gives the first match. The -1 for a missing name serves as
// the "not listed yet" or "gone" answer in waits; it is no row to click on.
int rowNamed(QListView& view, const std::string& name) {
    const std::vector<std::string> rows = rowsOf(view);
    const auto at = std::find(rows.begin(), rows.end(), name);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

class WindowTest : public ::testing::Test {
protected:
    // a.mdl with ten plain options and a list as the eleventh, b.mdl with two, a.mdl current
    void writeTwoEmulators() {
        // Eleven options are needed to fill more than one page of eight: slots 0 to 7 make the
        // first page, 8 to 10 the second. The list is the eleventh, so it stands in slot 10 and is
        // out of sight at first.
        std::vector<test::ModelOption> options = test::plainOptions(10);
        options.push_back({"Size", "", {{"Small", "-s"}, {"Large", "-l"}}});
        home.write("a.mdl", test::modelText({"rom"}, "emu", 1, options));
        home.write("b.mdl", test::modelText({"bin"}, "other", 1, test::plainOptions(2)));
        home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
    }

    // Enters the home before the window is built. The window is loaded but not shown, so tests
    // that need focus, scrolling or real visibility call show themselves. To open a second time in
    // one test, call closeWindow first, so that the old window finishes its writes in the old
    // state of the folder.
    void open() {
        inFolder_.emplace(home.path());
        window_ = std::make_unique<Pelox>();
        window_->load();
        settle();
    }

    // As open, but shown, and nothing run yet: the lists read the folder as they are shown.
    void openShown() {
        inFolder_.emplace(home.path());
        window_ = std::make_unique<Pelox>();
        window_->load();
        // Returns without turning the event loop, unlike open. The caller can still change the
        // disk between the first reading of the lists and the first paint.
        window_->show();
    }

    // The window goes while its folder is still held, because its destructor may save. Files read
    // after this call show the final state; after a mere close() of the window one more save can
    // follow.
    void closeWindow() {
        window_.reset();
        inFolder_.reset();
    }

    // Needs an earlier open or openShown. A window that was closed still exists until closeWindow,
    // hidden, so its visibility and its boxes can be asked about after an exit.
    Pelox& window() { return *window_; }
    Controls& controls() { return window_->controls(); }

    // Searches the whole tree below the window for an object of this name and class; actions and
    // menus are found the same way as widgets. A missing name throws, which fails the one test
    // with the name in its message where a null pointer would bring down the whole run.
    template <class Widget = QWidget>
    Widget& child(const std::string& name) {
        auto* widget = window_->findChild<Widget*>(QString::fromStdString(name));
        if (!widget)
            throw std::runtime_error("no widget " + name);
        return *widget;
    }

    // A twip is 1/1440 inch. At 96 dpi that makes 15 twips a pixel, so 4785 becomes 319; at 120
    // dpi it is 12, and 4785 / 12 = 398.75 becomes 399. The result is rounded to the nearest
    // pixel, not cut.
    int px(int twips) const {
        return static_cast<int>(std::lround(twips * window_->logicalDpiX() / 1440.0));
    }
    // The vertical resolution is asked for on its own, since a screen may report another one than
    // across.
    int py(int twips) const {
        return static_cast<int>(std::lround(twips * window_->logicalDpiY() / 1440.0));
    }
    // Position and size are rounded separately, so the right edge may differ by a pixel from a
    // rounded right edge. At 120 dpi x 90 gives 8 and width 165 gives 14, together 22, while
    // px(255) is 21. The window has to round in the same way for the geometry tests to hold.
    QRect pixels(int x, int y, int width, int height) const {
        return {px(x), py(y), px(width), py(height)};
    }

    // Lets the folders read so far answer, and the lists show them on the next turns.
    void settle() {
        EXPECT_TRUE(test::finishReads(controls())) << "a read has not answered";
        ::settle();
    }

    test::TempFolder home;

private:
    std::optional<test::InFolder> inFolder_;
    std::unique_ptr<Pelox> window_;
};

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
    open();
    struct Case {
        const char* name;
        const char* parent;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"ModLeft", "client", 90, 4185, 165, 285},
        {"Text1", "client", 270, 4170, 1500, 300},
        {"ModRight", "client", 1785, 4170, 165, 285},
        {"Drive1", "client", 45, 330, 2220, 315},
        {"Dir1", "client", 60, 660, 2220, 3390},
        {"File1", "client", 2355, 345, 2325, 3630},
        {"File2", "client", 7425, 5550, 120, 225},
        {"GO", "client", 90, 4785, 900, 285},
        {"exit", "client", 1050, 4785, 900, 285},
        {"Directories", "client", 2010, 4050, 2700, 1320},
        {"Frame1", "client", 4755, 540, 2655, 4830},
        {"Label11", "client", 105, 75, 615, 255},
        {"Label5", "client", 75, 90, 660, 255},
        {"Label6", "client", 4785, -45, 2055, 495},
        {"Label8", "client", 6405, 120, 855, 495},
        {"Label4", "client", 1125, 5400, 6330, 255},
        {"Label15", "client", 765, 5430, 390, 390},
        {"Label17", "Directories", 45, 210, 2610, 240},
        {"Text3", "Directories", 30, 420, 2625, 315},
        {"Label18", "Directories", 30, 735, 2610, 240},
        {"Text4", "Directories", 30, 945, 2625, 315},
        {"Label3", "Frame1", 120, 4170, 1575, 255},
        {"CLinePrev", "Frame1", 240, 4440, 975, 315},
        {"CLineNext", "Frame1", 1455, 4440, 975, 315},
        {"File3", "Frame1", 2625, 2025, 135, 255},
        {"Check1_0", "Frame1", 120, 240, 2175, 255},
        {"List1_0", "Frame1", 240, 480, 2295, 255},
        {"Check1_7", "Frame1", 120, 240 + 480 * 7, 2175, 255},
        {"List1_7", "Frame1", 240, 480 + 480 * 7, 2295, 255},
        {"Check1_13", "Frame1", 120, 240 + 480 * 5, 2175, 255}, // page 2, row 5
        {"List1_31", "Frame1", 240, 480 + 480 * 7, 2295, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget& widget = child(c.name);
        ASSERT_NE(widget.parentWidget(), nullptr);
        EXPECT_EQ(widget.parentWidget()->objectName().toStdString(), c.parent);
        EXPECT_EQ(widget.geometry(), pixels(c.x, c.y, c.width, c.height));
    }
    if (window().logicalDpiX() == 96 && window().logicalDpiY() == 96) {
        EXPECT_EQ(child("GO").geometry(), QRect(6, 319, 60, 19)); // 15 twips a pixel
    }

    // the client area under the menu bar, the window placed as the layout says
    QWidget& client = child("client");
    QMenuBar& bar = child<QMenuBar>("menuBar");
    EXPECT_EQ(QRect(client.mapTo(&window(), QPoint(0, 0)), client.size()),
              pixels(0, 0, 7440, 5595).translated(0, bar.height()));
    EXPECT_EQ(bar.geometry().bottom() + 1, client.mapTo(&window(), QPoint(0, 0)).y());
    EXPECT_EQ(window().size(), QSize(px(7440), py(5595) + bar.height()));
    EXPECT_EQ(window().pos(), QPoint(px(1275), py(1710)));
}

TEST_F(WindowTest, WindowIsBorderlessWithItsOwnIconAndPointer) {
    open();
    EXPECT_EQ(window().objectName().toStdString(), "Pelox");
    EXPECT_EQ(window().windowTitle().toStdString(), "Pelox 95");
    const Qt::WindowFlags flags = window().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window().windowIcon().isNull());
    // Qt reports BitmapCursor for a pointer made from a picture. Had the picture failed to load
    // and a stock pointer been used, the shape would be that pointer's.
    EXPECT_EQ(window().cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(window().cursor().pixmap().isNull());
    EXPECT_EQ(window().palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST_F(WindowTest, CaptionsColoursAndFonts) {
    open();
    struct Case {
        const char* name;
        const char* caption; // nullptr: not checked
        // The palette role that the widget draws its text in: labels, group boxes and check boxes
        // use WindowText, line edits and item views Text, push buttons and drop-down lists
        // ButtonText. A colour set under another role would not be seen on the screen.
        QPalette::ColorRole textRole;
        QColor text;
        double points;
        bool bold, italic, fixed;
    };
    const QPalette::ColorRole W = QPalette::WindowText, T = QPalette::Text;
    const Case cases[] = {
        {"Label11", "Drive", W, QColor(0xFF, 0xFF, 0x00), 9.75, true, true, false},
        {"Label5", "Drive", W, QColor(0x40, 0x40, 0x40), 9.75, true, true, false},
        {"Label9", "and Directory", W, QColor(0xFF, 0xFF, 0x00), 9.75, true, true, false},
        {"Label6", "Pelox", W, QColor(0xFF, 0x00, 0x00), 24, true, true, false},
        {"Label12", "Pelox", W, QColor(0x40, 0x40, 0x40), 24, true, true, false},
        {"Label8", "95", W, QColor(0xFF, 0x00, 0x00), 24, true, true, false},
        {"Label7", "v0.01", W, QColor(0xFF, 0xFF, 0xFF), 8.25, true, true, false},
        {"Label15", "95", W, QColor(0xFF, 0x00, 0x00), 9.75, true, true, false},
        {"Label17", "Temporary Directory", W, QColor(0x00, 0x00, 0xC0), 8.25, true, false, false},
        {"Label18", "Emulator Directory", W, QColor(0x00, 0x00, 0xC0), 8.25, true, false, false},
        {"Label3", "Window Control", W, QColor(0xFF, 0xFF, 0x00), 9.75, true, true, false},
        {"Text1", nullptr, T, QColor(0x00, 0xFF, 0x00), 8.25, false, false, false},
        {"Text3", nullptr, T, QColor(0xFF, 0xFF, 0x00), 8.25, false, false, true},
        {"Text4", nullptr, T, QColor(0xFF, 0xFF, 0x00), 8.25, false, false, true},
        {"File1", nullptr, T, QColor(0x00, 0xFF, 0x00), 8.25, false, false, true},
        {"Dir1", nullptr, T, QColor(0x00, 0xFF, 0x00), 8.25, false, false, false},
        {"Drive1", nullptr, QPalette::ButtonText, QColor(0x00, 0xFF, 0x00), 8.25, false, false,
         false},
        {"List1_3", nullptr, QPalette::ButtonText, QColor(0x00, 0xFF, 0x00), 8.25, false, false,
         false},
        {"Check1_3", nullptr, W, QColor(0, 0, 0), 8.25, false, false, false},
        {"GO", "GO!", QPalette::ButtonText, QColor(0, 0, 0), 8.25, true, false, false},
        {"exit", "Exit", QPalette::ButtonText, QColor(0, 0, 0), 8.25, true, false, false},
        {"ModLeft", "<", QPalette::ButtonText, QColor(0, 0, 0), 8.25, false, false, false},
        {"ModRight", ">", QPalette::ButtonText, QColor(0, 0, 0), 8.25, false, false, false},
        {"CLinePrev", "Previous", QPalette::ButtonText, QColor(0, 0, 0), 8.25, true, false, false},
        {"CLineNext", "Next", QPalette::ButtonText, QColor(0, 0, 0), 8.25, true, false, false},
        {"Frame1", "Command Line Options", W, QColor(0xFF, 0xFF, 0x00), 9.75, true, true, false},
        {"Directories", "Directory Config", W, QColor(0xFF, 0xFF, 0x00), 9.75, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget& widget = child(c.name);
        if (c.caption) {
            QString caption;
            // The caption is kept under a different property in each class. QAbstractButton covers
            // push buttons and check boxes alike; a widget of none of these classes leaves the
            // caption empty and fails the comparison.
            if (auto* label = qobject_cast<QLabel*>(&widget))
                caption = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
                caption = button->text();
            else if (auto* frame = qobject_cast<QGroupBox*>(&widget))
                caption = frame->title();
            EXPECT_EQ(caption.toStdString(), c.caption);
        }
        EXPECT_EQ(widget.palette().color(c.textRole), c.text);
        const QFont font = widget.font();
        // Sizes such as 8.25 and 9.75 have a fraction, which pointSize() would lose. They are sums
        // of powers of two, so they can be compared exactly.
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        // a missing family gives way to one of the same kind
        EXPECT_EQ(QFontInfo(font).fixedPitch(), c.fixed);
    }

    // backgrounds
    const QColor black(0, 0, 0);
    for (const char* name : {"Text1", "Text3", "Text4", "File1", "Dir1"})
        EXPECT_EQ(child(name).palette().color(QPalette::Base), black) << name;
    for (const char* name : {"Drive1", "List1_0"})
        EXPECT_EQ(child(name).palette().color(QPalette::Button), black) << name;
    EXPECT_EQ(child("GO").palette().color(QPalette::Button), QColor(0x00, 0x00, 0xFF));
    // as drawn, not only as asked for: the face beside the caption is that blue
    const QImage go = child("GO").grab().toImage();
    EXPECT_EQ(go.pixelColor(5, go.height() / 2), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(child("ModLeft").palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0xFF));
    // transparent labels let the window show through; Label14 paints its own
    EXPECT_FALSE(child("Label11").autoFillBackground());
    EXPECT_TRUE(child("Label14").autoFillBackground());

    // each shadow lies under the coloured label it copies
    const QObjectList siblings = child("client").children();
    // Qt paints the children of a widget in the order of its child list, later ones on top. A
    // smaller index therefore means further down, and creating a label before its shadow would put
    // the shadow over it.
    for (auto [shadow, label] : {std::pair{"Label5", "Label11"}, std::pair{"Label1", "Label9"},
                                 std::pair{"Label2", "Label10"}, std::pair{"Label12", "Label6"},
                                 std::pair{"Label13", "Label8"}}) {
        EXPECT_LT(siblings.indexOf(&child(shadow)), siblings.indexOf(&child(label))) << shadow;
    }

    // the notice follows the version
    const std::string notice = child<QLabel>("Label4").text().toStdString();
    // rfind with start 0 can match at the very beginning and nowhere else, so this is a "starts
    // with" test. The next line asks for more than five characters beyond the version, so that the
    // version alone does not pass for a notice.
    EXPECT_EQ(notice.rfind("v0.01", 0), 0u);
    EXPECT_GT(notice.size(), std::string("v0.01").size() + 5);

    // Text1 shows the model file, locked and centred
    auto& text1 = child<QLineEdit>("Text1");
    EXPECT_TRUE(text1.isReadOnly());
    EXPECT_EQ(text1.alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

// The family a control is drawn in: the one it names where this machine has it (a Windows has
// them all), else one drawn to the same widths, as Wine and Linux have them.
TEST_F(WindowTest, NamedFamiliesOrTheirSameWidthFallbacks) {
    // What is expected depends on the fonts of the machine, so the name is worked out here and not
    // written into the table: the named family if installed, else the first installed one of the
    // same widths.
    open();
    struct Case {
        const char* name;
        const char* family;
        std::vector<const char*> sameWidth;
    };
    const std::vector<const char*> sans{"Liberation Sans", "Arimo"};
    const std::vector<const char*> mono{"Liberation Mono", "Cousine"};
    const std::vector<Case> cases = {
        {"Label11", "MS Sans Serif", sans},    {"GO", "MS Sans Serif", sans},
        {"Check1_0", "MS Sans Serif", sans},   {"Frame1", "Arial", sans},
        {"Label8", "Arial Alternative", sans}, {"Text3", "Courier New", mono},
        {"File1", "Courier New", mono},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        if (QFontDatabase::hasFamily(QString::fromLatin1(c.family)))
            expected = c.family;
        // The loop ends as soon as a name has been found, so the order within sameWidth counts:
        // where both sans families are installed, Liberation Sans is expected and not Arimo.
        for (auto same = c.sameWidth.begin(); expected.empty() && same != c.sameWidth.end(); ++same)
            if (QFontDatabase::hasFamily(QString::fromLatin1(*same)))
                expected = *same;
        if (expected.empty())
            continue; // neither: any family of the kind, which the table above checks
        // QFontInfo gives the family that the font was resolved to, whereas QFont::family() would
        // just repeat the one asked for.
        EXPECT_EQ(QFontInfo(child(c.name).font()).family().toStdString(), expected);
    }
}

TEST_F(WindowTest, LinesArePaintedNotPressed) {
    open();
    for (const char* name : {"Line1", "Line2", "Line3", "Line4", "Line5", "Line6", "Line7"}) {
        QWidget& line = child(name);
        // Without this attribute a line would take the press meant for what lies under it, and the
        // window could not be dragged by the background there.
        EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents)) << name;
    }
    // Line5 runs at y 480 from x 4785 to 6305, three pixels wide
    const QRect line5 = child("Line5").geometry();
    // The widget reaches one pixel beyond the line at either end and on either side, which leaves
    // room for its width of three. At 96 dpi the ends 319 and 420 give left 318 and right 421, and
    // the middle row 32 gives rows 31 to 33.
    EXPECT_EQ(line5.left(), px(4785) - 1);
    EXPECT_EQ(line5.right(), px(6305) + 1);
    EXPECT_EQ(line5.height(), 3);
    EXPECT_EQ(line5.center().y(), py(480));

    QImage picture = window().grab().toImage();
    // The picture is of the whole window, menu bar included, so the point has to be mapped from
    // the client, which begins below the bar.
    const QPoint onLine5 = child("client").mapTo(&window(), QPoint(px(5500), py(480)));
    EXPECT_EQ(picture.pixelColor(onLine5), QColor(0xFF, 0x00, 0x00));
}

TEST_F(WindowTest, HiddenListsAndVisibleOnes) {
    open();
    // isHidden tells the state of the widget itself. isVisible would be false for every one of
    // them here, since the window they stand in has not been shown.
    EXPECT_TRUE(child("File2").isHidden());
    EXPECT_TRUE(child("File3").isHidden());
    for (const char* name : {"File1", "Dir1", "Drive1", "Text1", "Text3", "Text4", "GO"})
        EXPECT_FALSE(child(name).isHidden()) << name;
    // the file and folder lists are item views over a model, one row each
    for (const char* name : {"File1", "Dir1"})
        EXPECT_TRUE(child<QListView>(name).uniformItemSizes()) << name;
}

TEST_F(WindowTest, DriveListOffersTheDrives) {
    open();
    auto& drive1 = child<QComboBox>("Drive1");
    const std::vector<std::string>& drives = controls().Drive1.drives();
    // An assertion and not an expectation, because the loop below indexes drives by the row of the
    // box and must not run past its end.
    ASSERT_EQ(drive1.count(), static_cast<int>(drives.size()));
    for (int i = 0; i < drive1.count(); ++i)
        EXPECT_EQ(drive1.itemText(i).toStdString(), drives[static_cast<std::size_t>(i)]);
    EXPECT_EQ(drive1.currentIndex(), controls().Drive1.listIndex());
    // One of the drives has to be chosen from the start; -1 would mean an empty box.
    EXPECT_GE(drive1.currentIndex(), 0);
}

TEST_F(WindowTest, MenusWithTheirCaptionsAndKeys) {
    open();
    EXPECT_EQ(child<QMenu>("mnuFile").title().toStdString(), "File");
    EXPECT_EQ(child<QMenu>("mnuEMU").title().toStdString(), "Emulator");
    struct Case {
        const char* menu;
        const char* name;
        const char* caption;
        const char* keys;
    };
    const Case cases[] = {
        {"mnuFile", "mnuFileExit", "E&xit", "Ctrl+X"},
        {"mnuEMU", "mnuEMUSave", "&Save Settings", ""},
        {"mnuEMU", "mnuEMUSep", "", ""},
        {"mnuEMU", "mnuEMUNext", "&Next", "Ctrl+N"},
        {"mnuEMU", "mnuEMUPrev", "&Previous", "Ctrl+P"},
    };
    // The names are gathered in the order of the table and compared with the actions of each menu,
    // so the rows above also state the order of the items, and an item too many or in the wrong
    // place fails. The separator counts as an item.
    std::map<std::string, std::vector<std::string>> order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& action = child<QAction>(c.name);
        EXPECT_EQ(action.text().toStdString(), c.caption);
        // An empty string makes an empty key sequence, which equals the shortcut of an action that
        // has none. An item without keys is thus checked for having none.
        EXPECT_EQ(action.shortcut(), QKeySequence(QString::fromLatin1(c.keys)));
        EXPECT_EQ(action.isSeparator(), std::string(c.name) == "mnuEMUSep");
        order[c.menu].push_back(c.name);
    }
    for (const auto& [menu, names] : order) {
        std::vector<std::string> shown;
        for (QAction* action : child<QMenu>(menu).actions())
            shown.push_back(action->objectName().toStdString());
        EXPECT_EQ(shown, names) << menu;
    }
    std::vector<std::string> bar;
    for (QAction* action : child<QMenuBar>("menuBar").actions())
        bar.push_back(action->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"File", "Emulator"}));
}

TEST_F(WindowTest, OptionSlotsShowTheirPage) {
    writeTwoEmulators();
    open();
    // Looks at every slot, not just those of the current page, so a slot left showing from another
    // page is noticed. The slot number goes before the caption, as in "8:Option 9", to tell a
    // right caption in a wrong slot.
    auto shown = [&] {
        std::vector<std::string> captions;
        for (int k = 0; k < Controls::SlotCount; ++k) {
            auto& check = child<QCheckBox>("Check1_" + std::to_string(k));
            if (!check.isHidden())
                captions.push_back(std::to_string(k) + ":" + check.text().toStdString());
        }
        return captions;
    };
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"0:Option 1", "1:Option 2", "2:Option 3", "3:Option 4",
                                        "4:Option 5", "5:Option 6", "6:Option 7", "7:Option 8"}));
    click(child("CLineNext"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"8:Option 9", "9:Option 10", "10:Size"}));
    // the list of the eleventh option, under its check box, with nothing chosen
    auto& list = child<QComboBox>("List1_10");
    EXPECT_FALSE(list.isHidden());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(1).toStdString(), "Large");
    EXPECT_EQ(list.currentIndex(), controls().List1[10].listIndex());
    EXPECT_TRUE(child("List1_9").isHidden());
    // Slot 10 is the third of its page, 10 mod 8 = 2, and takes the place of slot 2. Showing both
    // at once would draw one over the other.
    EXPECT_EQ(child("Check1_10").geometry(), child("Check1_2").geometry());

    click(child("CLineNext")); // no third page
    EXPECT_EQ(shown().size(), 3u);
    click(child("CLinePrev"));
    EXPECT_EQ(shown().front(), "0:Option 1");
    EXPECT_TRUE(child("List1_10").isHidden());
}

// Goes both ways through each control: a click or key has to reach the control's value, and a
// value set by the program has to reach the widget.
TEST_F(WindowTest, CheckBoxesAndListsTakeTheUsersChoice) {
    writeTwoEmulators();
    open();
    auto& check = child<QCheckBox>("Check1_0");
    // The box itself is at the left edge. The middle of the widget can lie beyond a short caption
    // such as "Option 1", where a check box takes no click.
    const QPoint box(5, check.height() / 2);
    click(check, box);
    EXPECT_EQ(controls().Check1[0].value(), 1);
    EXPECT_EQ(check.checkState(), Qt::Checked);
    click(check, box);
    EXPECT_EQ(controls().Check1[0].value(), 0);

    // greyed by the program; a click ticks it
    controls().Check1[0].setValue(2);
    // The controls count 1 as ticked and 2 as greyed, while Qt numbers PartiallyChecked 1 and
    // Checked 2. The values have to be translated: a plain cast would swap the two states.
    EXPECT_EQ(check.checkState(), Qt::PartiallyChecked);
    click(check, box);
    EXPECT_EQ(controls().Check1[0].value(), 1);
    EXPECT_EQ(check.checkState(), Qt::Checked);

    click(child("CLineNext"));
    auto& list = child<QComboBox>("List1_10");
    // Starts from no choice, so that the first Down has to land on entry 0 and the second on entry
    // 1. From entry 0 the first key would already give 1.
    controls().List1[10].setListIndex(-1);
    keyClick(list, Qt::Key_Down);
    EXPECT_EQ(controls().List1[10].listIndex(), 0);
    keyClick(list, Qt::Key_Down);
    EXPECT_EQ(controls().List1[10].listIndex(), 1);
    EXPECT_EQ(list.currentIndex(), 1);
    // and back to no choice, by the program
    controls().List1[10].setListIndex(-1);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(list.currentText().isEmpty());
}

TEST_F(WindowTest, TypingInTheEmulatorFolderIsKept) {
    writeTwoEmulators();
    open();
    auto& text4 = child<QLineEdit>("Text4");
    text4.selectAll();
    typeText(text4, QStringLiteral("/op"));
    EXPECT_EQ(controls().Text4.text(), "/op"); // at every keystroke
    typeText(text4, QStringLiteral("t/emu"));
    EXPECT_EQ(controls().Text4.text(), "/opt/emu");
    EXPECT_EQ(text4.cursorPosition(), 8);

    // Text1 is locked: typing leaves it as it is
    auto& text1 = child<QLineEdit>("Text1");
    typeText(text1, QStringLiteral("x"));
    EXPECT_EQ(controls().Text1.text(), "a.mdl");
    EXPECT_EQ(text1.text().toStdString(), "a.mdl");

    // closing saves the edited folder as the emulator folder
    window().close();
    const std::string saved = readFile(home / "a.pxc");
    EXPECT_EQ(saved.rfind(crlf({"**** a.mdl config file ****", "/opt/emu", home.path()}), 0), 0u)
        << saved;
}

#ifndef _WIN32 // names are UTF-8 inside the program there, and older files are read as ANSI
TEST_F(WindowTest, EditingAFolderNamedInAnotherEncodingKeepsItsBytes) {
    writeTwoEmulators();
    for (const char* folder :
         {"/opt/\xe9mu", "/opt/\xc3", "/opt/\xed\xa0\x80", "/opt/\xc3\xa9mu"}) {
        home.write("a.pxc", crlf({"h", folder, home.path()}));
        open();
        auto& text4 = child<QLineEdit>("Text4");
        text4.end(false);
        typeText(text4, QStringLiteral("x"));
        EXPECT_EQ(controls().Text4.text(), std::string(folder) + "x");
        closeWindow();
    }
}
#endif

TEST_F(WindowTest, APastedFolderLosesItsQuotes) {
    writeTwoEmulators();
    open();
    auto& text4 = child<QLineEdit>("Text4");
    // The quotes are part of the clipboard text, as when a path is copied together with its
    // quotes.
    QApplication::clipboard()->setText(QStringLiteral("\"/opt/my emu\""));
    text4.selectAll();
    text4.paste();
    EXPECT_EQ(controls().Text4.text(), "/opt/my emu");
    // The widget is checked as well as the control: after the control has dropped the quotes, its
    // text has to go back into the box, or the user would see something other than what is used.
    EXPECT_EQ(text4.text().toStdString(), "/opt/my emu");
}

TEST_F(WindowTest, FileListShowsItsNamesAndTakesAClick) {
    writeTwoEmulators();
    home.write("b.rom", "x");
    home.write("A.ROM", "x");
    home.write("c.txt", "x");
    open();
    auto& file1 = child<QListView>("File1");
    // The extension is matched without regard to case, and so is the order: A.ROM comes in for
    // "rom" and stands before b.rom, while c.txt and the model files stay out.
    EXPECT_EQ(rowsOf(file1), (std::vector<std::string>{"A.ROM", "b.rom"}));
    click(*file1.viewport(), centreOfRow(file1, 1));
    EXPECT_EQ(controls().File1.listIndex(), 1);
    EXPECT_EQ(controls().File1.fileName(), "b.rom");

    // a program change of the folder shows on the next turn of the event loop, once
    const std::string other = home.makeFolder("other");
    home.write("other/z.rom", "x");
    // Away, back and away again within one turn. The view keeps its old rows until the event loop
    // runs and then shows the last folder set; the row count of a folder passed on the way must
    // not turn up.
    controls().File1.setPath(other);
    controls().File1.setPath(home.path());
    controls().File1.setPath(other);
    EXPECT_EQ(rowsOf(file1), (std::vector<std::string>{"A.ROM", "b.rom"}));
    settle();
    EXPECT_EQ(rowsOf(file1), std::vector<std::string>{"z.rom"});
    // The highlight belonged to a row of the old folder. Row 1 does not exist in the new one, and
    // no other row may take its place unasked.
    EXPECT_FALSE(file1.currentIndex().isValid());

    // a refresh that finds a new file shows it
    home.write("other/y.rom", "x");
    controls().File1.refresh();
    settle();
    EXPECT_EQ(rowsOf(file1), (std::vector<std::string>{"y.rom", "z.rom"}));
}

TEST_F(WindowTest, AClickInAScrolledFileListTakesTheRowUnderThePointer) {
    writeTwoEmulators();
    // 300 names are far more than the box can show, so the list has to scroll and a row number can
    // no longer be mistaken for a position in the view.
    for (int i = 0; i < 300; ++i)
        home.write("game" + std::to_string(1000 + i) + ".rom", "x");
    open();
    window().show();
    settle();
    auto& file1 = child<QListView>("File1");
    ASSERT_EQ(file1.model()->rowCount(), 300);
    file1.verticalScrollBar()->setValue(file1.verticalScrollBar()->maximum() / 2);
    const int scrolled = file1.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // the row at the top of the view
    const QModelIndex top = file1.indexAt(QPoint(5, 2));
    ASSERT_TRUE(top.isValid());
    click(*file1.viewport(), file1.visualRect(top).center());
    settle();
    EXPECT_EQ(controls().File1.listIndex(), top.row());
    // Taking the row must not scroll it elsewhere: the list would move under the pointer, and the
    // second press of a double click would hit another row.
    EXPECT_EQ(file1.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(file1.currentIndex().row(), top.row());
}

TEST_F(WindowTest, FolderListShowsTheTreeAndOpensOnDoubleClick) {
    writeTwoEmulators();
    home.makeFolder("beta");
    home.makeFolder("alpha/inner");
    home.write("alpha/game.rom", "x");
    open();
    auto& dir1 = child<QListView>("Dir1");
    // For a home of /tmp/x this gives "/", "tmp", "x". The root is taken whole because splitting a
    // Windows path would part the drive from its backslash. The sub-folders follow after the
    // chain.
    const std::vector<std::string> chain = [&] {
        // the root whole ("/", or "C:\\" with its drive), then each folder below it
        const std::filesystem::path path(home.path());
        std::vector<std::string> names{path.root_path().string()};
        for (const auto& part : path.relative_path())
            names.push_back(part.string());
        return names;
    }();
    std::vector<std::string> expected = chain;
    expected.push_back("alpha");
    expected.push_back("beta");
    EXPECT_EQ(rowsOf(dir1), expected);
    // indented by depth: the folders down to the open one, then its sub-folders one step in
    const int open = static_cast<int>(chain.size()) - 1;
    QAbstractItemModel& model = *dir1.model();
    // The depth of a row is kept under the role UserRole + 1. With a home of /tmp/x the root has
    // 0, the open folder 2 and its sub-folders 3, all of them alike.
    EXPECT_EQ(model.index(0, 0).data(Qt::UserRole + 1).toInt(), 0);
    EXPECT_EQ(model.index(open, 0).data(Qt::UserRole + 1).toInt(), open);
    EXPECT_EQ(model.index(open + 1, 0).data(Qt::UserRole + 1).toInt(), open + 1);
    EXPECT_FALSE(model.index(open, 0).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(dir1.currentIndex().row(), open); // -1, the open folder

    // a click highlights and opens nothing
    click(*dir1.viewport(), centreOfRow(dir1, rowNamed(dir1, "beta")));
    // listIndex counts from the open folder, which is -1, so the first folder below it is 0. alpha
    // is 0 and beta 1, although in the view they stand at rows open + 1 and open + 2.
    EXPECT_EQ(controls().Dir1.listIndex(), 1);
    EXPECT_EQ(controls().Dir1.path(), home.path());

    // a double click opens, and the ROM list follows the folder
    doubleClick(*dir1.viewport(), centreOfRow(dir1, rowNamed(dir1, "alpha")));
    EXPECT_EQ(controls().Dir1.path(), home / "alpha");
    // The controls change at once, before the event loop turns; the views follow after settle.
    EXPECT_EQ(controls().File1.path(), home / "alpha");
    settle();
    expected = chain;
    // alpha is now the end of the chain and inner the one folder below it. beta, its neighbour, is
    // no longer listed, because only the way down to the open folder and its sub-folders are
    // shown.
    expected.push_back("alpha");
    expected.push_back("inner");
    EXPECT_EQ(rowsOf(dir1), expected);
    EXPECT_EQ(rowsOf(child<QListView>("File1")), std::vector<std::string>{"game.rom"});

    // up again by the parent's row
    doubleClick(*dir1.viewport(), centreOfRow(dir1, open));
    EXPECT_EQ(controls().Dir1.path(), home.path());
}

// A folder opened that has gone since it was listed is said in one line, and the lists show the
// nearest folder that is there.
TEST_F(WindowTest, AFolderOpenedThatHasGoneIsSaidAndTheNearestOneShown) {
    writeTwoEmulators();
    home.makeFolder("gone");
    home.write("game.rom", "x");
    open();
    auto& dir1 = child<QListView>("Dir1");
    const int row = rowNamed(dir1, "gone");
    ASSERT_GE(row, 0);
    std::filesystem::remove(home / "gone");
    testing::internal::CaptureStderr();
    doubleClick(*dir1.viewport(), centreOfRow(dir1, row));
    settle();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(home / "gone"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(controls().Dir1.path(), home.path());
    EXPECT_EQ(rowNamed(dir1, "gone"), -1);
    EXPECT_EQ(rowsOf(child<QListView>("File1")), std::vector<std::string>{"game.rom"});
}

TEST_F(WindowTest, ButtonsAndMenuItemsStepThroughEmulators) {
    writeTwoEmulators();
    open();
    struct Case {
        const char* how;
        std::function<void()> act;
        const char* shown;
    };
    // Each step begins where the last one ended: a to b, back to a, and the same by the menu. With
    // two models a step that did nothing or went the wrong way would show the wrong name in the
    // next row too.
    const std::vector<Case> cases = {
        {"ModRight", [&] { click(child("ModRight")); }, "b.mdl"},
        {"ModLeft", [&] { click(child("ModLeft")); }, "a.mdl"},
        {"mnuEMUNext", [&] { child<QAction>("mnuEMUNext").trigger(); }, "b.mdl"},
        {"mnuEMUPrev", [&] { child<QAction>("mnuEMUPrev").trigger(); }, "a.mdl"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(controls().Text1.text(), c.shown) << c.how;
        EXPECT_EQ(child<QLineEdit>("Text1").text().toStdString(), c.shown) << c.how;
    }
    // each step saved the emulator it left
    EXPECT_TRUE(test::exists(home / "b.pxc"));
}

// The Emulator menu lists the models below Next and Previous, made as it opens.
std::vector<std::string> choicesIn(QMenu& menu) {
    Q_EMIT menu.aboutToShow();
    std::vector<std::string> shown;
    bool listed = false;
    for (QAction* action : menu.actions()) {
        listed = listed || action->objectName() == QStringLiteral("mnuEMUListSep");
        if (!listed || action->isSeparator())
            continue;
        if (action->menu())
            Q_EMIT action->menu()->aboutToShow();
        shown.push_back((action->isChecked() ? "* " : "") + action->text().toStdString() +
                        (action->menu() ? " >" : ""));
    }
    return shown;
}

TEST_F(WindowTest, TheEmulatorMenuChoosesAnEmulatorSavingTheOldOne) {
    writeTwoEmulators();
    home.write("c&d.mdl", test::modelText({"cd"}, "cd", 1, test::plainOptions(3)));
    open();
    QMenu& menu = child<QMenu>("mnuEMU");
    EXPECT_EQ(choicesIn(menu), (std::vector<std::string>{"* a", "b", "c&&d"}));
    controls().Check1[0].setValue(1);
    controls().Text4.setText("/opt/a");

    child<QAction>("mnuEMUChoice3").trigger();
    EXPECT_EQ(controls().Text1.text(), "c&d.mdl");
    EXPECT_EQ(child<QLineEdit>("Text1").text().toStdString(), "c&d.mdl");
    EXPECT_EQ(child<QCheckBox>("Check1_2").text().toStdString(), "Option 3");
    EXPECT_TRUE(child<QCheckBox>("Check1_2").isVisibleTo(&window()));
    EXPECT_FALSE(child<QCheckBox>("Check1_3").isVisibleTo(&window()));
    // the emulator left was saved first
    EXPECT_TRUE(
        readFile(home / "a.pxc")
            .starts_with(crlf({"**** a.mdl config file ****", "/opt/a", home.path(), " 1 "})));
    EXPECT_EQ(choicesIn(menu), (std::vector<std::string>{"a", "b", "* c&&d"}));

    // the choice is the current emulator of the next start
    child<QAction>("mnuEMUSave").trigger();
    closeWindow();
    open();
    EXPECT_EQ(controls().Text1.text(), "c&d.mdl");
    EXPECT_EQ(choicesIn(child<QMenu>("mnuEMU")), (std::vector<std::string>{"a", "b", "* c&&d"}));
    child<QAction>("mnuEMUChoice1").trigger();
    EXPECT_EQ(controls().Text4.text(), "/opt/a");
    EXPECT_EQ(controls().Check1[0].value(), 1);
}

// Past twenty models the list goes into submenus of twenty, still in the order of the steps.
TEST_F(WindowTest, ManyModelsAreListedInSubmenus) {
    for (int i = 1; i <= 45; ++i) {
        const std::string name = "m" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        home.write(name + ".mdl", test::modelText({"rom"}, "emu", 1, {}));
    }
    home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 22 "}));
    open();
    QMenu& menu = child<QMenu>("mnuEMU");
    EXPECT_EQ(choicesIn(menu), (std::vector<std::string>{"m01 \u2026 m20 >", "m21 \u2026 m40 >",
                                                         "m41 \u2026 m45 >"}));
    std::vector<std::string> all;
    for (const char* name : {"mnuEMUList1", "mnuEMUList21", "mnuEMUList41"}) {
        QMenu& part = child<QMenu>(name);
        EXPECT_LE(part.actions().size(), 20);
        for (QAction* action : part.actions())
            all.push_back((action->isChecked() ? "* " : "") + action->text().toStdString());
    }
    ASSERT_EQ(all.size(), 45u);
    EXPECT_EQ(all[0], "m01");
    EXPECT_EQ(all[21], "* m22");
    EXPECT_EQ(all[44], "m45");
    child<QAction>("mnuEMUChoice45").trigger();
    EXPECT_EQ(controls().Text1.text(), "m45.mdl");
}

TEST_F(WindowTest, SteppingOntoAFaultyModelShowsItsFaultsWithTheirLines) {
    home.write("a.mdl", crlf({"-extentions", "1", ".rom", "-emulator command", "emu", "1"}));
    home.write("b.mdl", crlf({"-extensions", "1", "bin", "-emulator command", "other", "1"}));
    home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
    testing::internal::CaptureStderr();
    open();
    window().show();
    settle();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pelox: a.mdl:3: "), std::string::npos);
    EXPECT_EQ(window().findChild<QMessageBox*>(QStringLiteral("message")), nullptr)
        << "start-up shows no box";

    testing::internal::CaptureStderr();
    click(child("ModRight"));
    const std::string said = testing::internal::GetCapturedStderr();
    auto* box = window().findChild<QMessageBox*>(QStringLiteral("message"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    const std::string text = test::shownText(*box);
    EXPECT_EQ(text.find("The model file b.mdl has 2 faults:\nb.mdl:1: \"-extensions\" is no "
                        "keyword"),
              0u)
        << text;
    EXPECT_NE(text.find("\nb.mdl:4: -emulator command comes before"), std::string::npos) << text;
    // The first and the last place found are the same, so the fault stands once on stderr although
    // it is shown in the box as well.
    EXPECT_EQ(said.find("b.mdl:1: "), said.rfind("b.mdl:1: ")) << "said once: " << said;
    box->accept();
}

TEST_F(WindowTest, ShortcutsReachTheirOperations) {
    writeTwoEmulators();
    open();
    window().show();
    window().activateWindow();
    // Shortcuts are matched for the active window. Setting it directly does not depend on a window
    // manager granting the activation, which it may do late or not at all.
    QApplication::setActiveWindow(&window());
    settle();
    // The keys go to a line edit, the kind of widget that handles keys itself, to show that Ctrl+N
    // and Ctrl+P get past it to the menu.
    QWidget& focus = child("Text3");
    focus.setFocus();
    keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    keyClick(focus, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(controls().Text1.text(), "a.mdl");
}

TEST_F(WindowTest, GoWritesTheCommandFileForTheClickedRom) {
    writeTwoEmulators();
    home.write("game.rom", "x");
    // A recording program takes the place of the launcher under its file name, so GO has something
    // to start and no emulator is needed.
    test::copyProgram(RECORD_ARGS_PATH, home / platform::launcherFileName());
    open();
    auto& file1 = child<QListView>("File1");
    click(*file1.viewport(), centreOfRow(file1, 0));
    click(child("GO"));
    const std::string command = readFile(home / "pelox.cmd");
    // Compared without case, since the command file may hold the name in another case than the one
    // on disk. The folder below is looked for together with its line ending.
    EXPECT_NE(
        QString::fromStdString(command).indexOf(QStringLiteral("game.rom"), 0, Qt::CaseInsensitive),
        -1)
        << command;
    EXPECT_NE(command.find(crlf({home.path()})), std::string::npos) << command;
    EXPECT_EQ(window().findChild<QMessageBox*>(), nullptr);
}

TEST_F(WindowTest, AFailedLaunchIsToldInAMessageBox) {
    writeTwoEmulators();
    home.write("game.rom", "x");
    home.write(platform::launcherFileName(), "not a program"); // found, but cannot run
    open();
    controls().File1.setListIndex(0);
    testing::internal::CaptureStderr();
    click(child("GO"));
    const std::string said = testing::internal::GetCapturedStderr();
    auto* box = window().findChild<QMessageBox*>(QStringLiteral("message"));
    // click has returned while the box is still up, so the box does not hold up the caller. That
    // is what lets the test look at it and close it by hand.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_NE(test::shownText(*box).find(CannotRun), std::string::npos) << test::shownText(*box);
    std::string line = test::shownText(*box); // a path on a line of its own in the box
    std::replace(line.begin(), line.end(), '\n', ' ');
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot launch"), said.rfind("cannot launch")) << "said once: " << said;
    EXPECT_TRUE(box->isVisible());
    box->accept();
}

TEST_F(WindowTest, EnterOpensTheHighlightedFolderAndStartsTheHighlightedRom) {
    writeTwoEmulators();
    home.makeFolder("alpha");
    home.write("game.rom", "x");
    home.write(platform::launcherFileName(), "not a program"); // GO gets as far as its message box
    open();
    auto& dir1 = child<QListView>("Dir1");
    click(*dir1.viewport(), centreOfRow(dir1, rowNamed(dir1, "alpha")));
    keyClick(dir1, Qt::Key_Return);
    EXPECT_EQ(controls().Dir1.path(), home / "alpha");
    doubleClick(*dir1.viewport(), centreOfRow(dir1, static_cast<int>(rowsOf(dir1).size()) - 2));
    ASSERT_EQ(controls().Dir1.path(), home.path());
    settle();

    auto& file1 = child<QListView>("File1");
    const std::vector<std::function<void()>> starts = {
        [&] {
            click(*file1.viewport(), centreOfRow(file1, 0));
            keyClick(file1, Qt::Key_Enter);
        },
        [&] { doubleClick(*file1.viewport(), centreOfRow(file1, 0)); },
    };
    for (const auto& start : starts) {
        testing::internal::CaptureStderr();
        start();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(controls().File1.fileName(), "game.rom");
        auto* box = window().findChild<QMessageBox*>(QStringLiteral("message"));
        ASSERT_NE(box, nullptr);
        EXPECT_NE(test::shownText(*box).find(CannotRun), std::string::npos)
            << test::shownText(*box);
        box->accept();
        delete box;
    }
}

#ifndef _WIN32 // no report channel there: the launcher's own window says why
// GO hands over to the real launcher; when it runs nothing, its reason reaches a message box
// while the window goes on.
TEST_F(WindowTest, ALaunchThatRunsNothingIsToldWithoutBlocking) {
    writeTwoEmulators(); // a.mdl runs "emu", which is nowhere
    home.write("game.rom", "x");
    test::copyProgram(VASKIT_PATH, home / platform::launcherFileName());
    open();
    controls().Text3.setText(home / "tmp");
    controls().File1.setListIndex(0);
    testing::internal::CaptureStderr();
    click(child("GO"));
    EXPECT_EQ(window().findChild<QMessageBox*>(QStringLiteral("message")), nullptr)
        << "GO itself went well";
    QMessageBox* box = nullptr;
    for (int tries = 0; !box && tries < 500; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QApplication::processEvents();
        box = window().findChild<QMessageBox*>(QStringLiteral("message"));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr) << said;
    EXPECT_NE(test::shownText(*box).find("no emulator program emu in the emulator folder"),
              std::string::npos)
        << test::shownText(*box);
    EXPECT_TRUE(box->isVisible());
    box->accept();
    click(child("ModRight")); // still at the user's service
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
}
#endif

#ifndef _WIN32 // shell scripts as emulators and launchers, and POSIX paths in the messages
// What the launcher says after GO reaches a box when it tells of a failure, and only then: the
// real launcher with emulators that fail at once or work, and launchers that say nothing or
// far too much.
TEST_F(WindowTest, TheLaunchersReportIsShownWhenItTellsOfAFailure) {
    writeTwoEmulators(); // a.mdl runs "emu", found in the home folder
    home.write("game.rom", "x");
    open();
    controls().Text3.setText(home / "tmp");
    controls().File1.setListIndex(0);
    const auto program = [&](const std::string& name, const std::string& script) {
        std::filesystem::remove(home / name);
        // bash, which reaches the channel's descriptor past 9
        std::filesystem::permissions(home.write(name, "#!/bin/bash\n" + script),
                                     std::filesystem::perms::owner_all);
    };
    struct Case {
        std::string what;
        std::function<void()> place;
        std::vector<std::string> shown; // empty: no box
    };
    const std::vector<Case> cases = {
        {"an emulator that fails at once",
         [&] {
             test::copyProgram(VASKIT_PATH, home / "vaskit");
             program("emu", "echo 'Could not run game. Are you sure?' >&2\nexit 1\n");
         },
         {"launched, but emu ended at once with code 1. Its last lines:\n"
          "Could not run game. Are you sure?"}},
        {"an emulator that works two seconds", [&] { program("emu", "sleep 2\nexit 0\n"); }, {}},
        {"a launcher that exits 3 saying nothing",
         [&] { program("vaskit", "exit 3\n"); },
         {"the launcher ended without saying why"}},
        {"a launcher that says 50 MB",
         [&] {
             program("vaskit", "head -c 50000000 /dev/zero | tr '\\0' x >&\"$PELOX_REPORT_FD\"\n");
         },
         {"cannot launch: the launcher said xxxx", "xxxx [cut]"}},
        {"a launcher that says what no UTF-8 is",
         [&] {
             program("vaskit",
                     "printf 'nothing run\\nno \\033[31m\\377 here\\n' >&\"$PELOX_REPORT_FD\"\n");
         },
         {"cannot launch: no \\x1B[31m\\xFF here"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place();
        testing::internal::CaptureStderr();
        click(child("GO"));
        ASSERT_EQ(window().findChild<QMessageBox*>(QStringLiteral("message")), nullptr)
            << "GO itself went well";
        // the report is read once the window has no watch of it left
        QMessageBox* box = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline &&
               !window().findChildren<QSocketNotifier*>(QStringLiteral("launchWatch")).isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QApplication::processEvents();
        }
        settle();
        box = window().findChild<QMessageBox*>(QStringLiteral("message"));
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.shown.empty()) {
            EXPECT_EQ(box, nullptr) << test::shownText(*box);
            continue;
        }
        ASSERT_NE(box, nullptr) << said;
        const std::string text = test::shownText(*box);
        for (const std::string& part : c.shown)
            EXPECT_NE(text.find(part), std::string::npos) << text.substr(0, 300) << said;
        EXPECT_LE(text.size(), launchfile::ReportLimit + 100) << said;
        box->accept();
        delete box;
        click(child("ModRight")); // still at the user's service
        click(child("ModLeft"));
        EXPECT_EQ(controls().Text1.text(), "a.mdl");
        settle();
        controls().File1.setListIndex(0);
    }
}

// A box breaks its lines at blanks, never inside a path, and puts a path on a line of its own
// where the line would be too long.
TEST_F(WindowTest, AMessageBoxKeepsEachPathOnOneLine) {
    writeTwoEmulators();
    open();
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"cannot launch: no emulator program mgba in the emulator folder "
         "/home/someone/a rather long folder/emulators/mgba nor on PATH nor in /usr/games nor "
         "in /usr/local/games",
         {"/home/someone/a rather long folder/emulators/mgba", "/usr/games", "/usr/local/games"}},
        {"cannot save /home/me/a.pxc: no room", {"cannot save /home/me/a.pxc: no room"}},
        {"launched, but emu ended at once with code 1. Its last lines:\nLoading "
         "/home/someone/roms/gba/a name of some length/game.gba... failed, and a long tail "
         "of words after it",
         {"/home/someone/roms/gba/a name of some length/game.gba..."}},
    };
    for (const auto& [message, paths] : cases) {
        SCOPED_TRACE(message);
        window().tellUser(message);
        auto* box = window().findChild<QMessageBox*>(QStringLiteral("message"));
        ASSERT_NE(box, nullptr);
        settle();
        // qt_msgbox_label is the name Qt itself gives to the text label in a message box. The
        // width at which the lines really break is the label's, not that of the box.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        QTextDocument laidOut; // as the label lays it out at its width
        laidOut.setDefaultFont(label->font());
        laidOut.setHtml(box->text());
        laidOut.setTextWidth(label->contentsRect().width());
        laidOut.documentLayout(); // laid out now
        std::vector<std::string> lines;
        // A block is a paragraph, and its layout holds the lines it was broken into. Each line is
        // cut out of the text of its block by start and length, which gives what stands on one
        // line on the screen.
        for (QTextBlock block = laidOut.begin(); block.isValid(); block = block.next()) {
            QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                lines.push_back(
                    block.text().mid(line.textStart(), line.textLength()).toStdString());
            }
        }
        for (const std::string& path : paths) {
            // A path that was broken would have its parts on two lines and be found in neither.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(path) != std::string::npos;
            })) << path;
        }
        box->accept();
        delete box;
    }

    // a path too long for any screen breaks rather than push the box past it
    std::string deep = "/home/someone";
    // Begins with 13 characters and adds 18 at a time until 400 are reached: 22 folders, 409
    // characters. At that length no font in use fits the path into 1024 pixels, so it has to
    // break.
    while (deep.size() < 400)
        deep += "/a folder of games";
    window().tellUser("cannot launch: the ROM folder " + deep + " does not exist");
    auto* wide = window().findChild<QMessageBox*>(QStringLiteral("message"));
    ASSERT_NE(wide, nullptr);
    settle();
    EXPECT_LE(wide->sizeHint().width(), 1024);
    EXPECT_NE(test::shownText(*wide).find("does not exist"), std::string::npos);
    wide->accept();
    delete wide;

    // many lines: the first and the last ones, and all of them behind the box's details
    std::string lines = "emu ended at once with code 1. Its last lines:";
    for (int i = 1; i <= 40; ++i)
        lines += "\nline " + std::to_string(i);
    window().tellUser(lines);
    auto* box = window().findChild<QMessageBox*>(QStringLiteral("message"));
    ASSERT_NE(box, nullptr);
    const std::string shown = test::shownText(*box);
    EXPECT_TRUE(shown.starts_with("emu ended at once with code 1. Its last lines:\n…\nline 23\n"))
        << shown;
    EXPECT_TRUE(shown.ends_with("\nline 40")) << shown;
    EXPECT_EQ(box->detailedText().toStdString(), lines);
    box->accept();
}
#endif

// The tip a widget gives at point, as the user would get it by resting the pointer there.
QString tipAt(QWidget& widget, QPoint point) {
    QToolTip::hideText(); // the last tip goes after a moment
    // Waits up to about a second for the old tip to vanish. If it were still up, the last line
    // would take it for the answer to the new request.
    for (int tries = 0; QToolTip::isVisible() && tries < 100; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    QHelpEvent event(QEvent::ToolTip, point, widget.mapToGlobal(point));
    // sendEvent delivers at once, without the delay of a resting pointer, so the tip is up or not
    // when it returns. For an item view the widget has to be the viewport, which is where its rows
    // get their events.
    QApplication::sendEvent(&widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(WindowTest, ANameCutOffByItsBoxShowsWholeInATip) {
    const std::string longName = "A Rather Long Name For A Game Of Many Words.rom";
    home.write(longName, "x");
    home.write("short.rom", "x");
    const std::string caption = "An option whose caption is far too long for its place";
    home.write("a.mdl",
               test::modelText({"rom"}, "emu", 1, {{caption, "-x", {}}, {"Ok", "-o", {}}}));
    home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
    open();
    auto& file1 = child<QListView>("File1");
    // Sends the request to the middle of the row. The name has to be listed: an unknown one gives
    // row -1 and an empty rectangle.
    const auto rowTip = [&](const std::string& name) {
        const int row = rowNamed(file1, name);
        return tipAt(*file1.viewport(), file1.visualRect(file1.model()->index(row, 0)).center())
            .toStdString();
    };
    EXPECT_EQ(rowTip(longName), longName);
    EXPECT_EQ(rowTip("short.rom"), "");

    auto& check = child<QCheckBox>("Check1_0");
    EXPECT_EQ(tipAt(check, check.rect().center()).toStdString(), caption);
    auto& fits = child<QCheckBox>("Check1_1");
    EXPECT_EQ(tipAt(fits, fits.rect().center()).toStdString(), "");

    // Eighty characters after the folder are wider than the box. The same box is asked again with
    // a short text below, so a tip left over from the long one would be noticed.
    controls().Text3.setText("/a/temporary/folder/" + std::string(80, 'x'));
    auto& text3 = child<QLineEdit>("Text3");
    EXPECT_EQ(tipAt(text3, text3.rect().center()).toStdString(), controls().Text3.text());
    controls().Text3.setText("/tmp");
    EXPECT_EQ(tipAt(text3, text3.rect().center()).toStdString(), "");
}

// Wait, as a user would, for the lists to follow what changed on the disk.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 2000) {
    // Checks right after each turn of the event loop and returns at the first success, so a large
    // limit costs nothing when things go well. The limit counts the sleeps and not the time spent
    // on events, so the real wait can be longer. The last check catches what came during the final
    // sleep.
    for (int waited = 0; waited < milliseconds; waited += 10) {
        QApplication::processEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QApplication::processEvents();
    return done();
}

// The window's own event loop for a while, as the user waits.
void idle(int milliseconds) {
    waitUntil([] { return false; }, milliseconds);
}

// The open folder's watch goes on just after its reading: a file that came after the lists read
// the folder and before the watch was on is listed all the same, as is one after.
TEST_F(WindowTest, AShownWindowFollowsWhatCameBeforeItsWatch) {
    writeTwoEmulators();
    home.write("game.rom", "x");
    openShown();
    auto& file1 = child<QListView>("File1");
    ASSERT_TRUE(waitUntil([&] { return rowNamed(file1, "game.rom") >= 0; }));
    home.write("between.rom", "x");
    ASSERT_TRUE(waitUntil([&] { return rowNamed(file1, "between.rom") >= 0; }));
    home.write("after.rom", "x");
    EXPECT_TRUE(waitUntil([&] { return rowNamed(file1, "after.rom") >= 0; }));
}

#ifdef __linux__ // Windows watches the folders above as it always has
// Files made and removed beside the open folder, in the folder above it, wake nothing: that
// folder is watched for its own move or removal alone.
TEST_F(WindowTest, FilesMadeBesideTheOpenFolderWakeNothing) {
    writeTwoEmulators();
    home.write("roms/game.rom", "x");
    open();
    controls().Dir1.setPath(home / "roms");
    settle();
    auto* watch = window().folderWatch().findChild<QSocketNotifier*>();
    ASSERT_NE(watch, nullptr);
    int wakeups = 0;
    QObject::connect(watch, &QSocketNotifier::activated, [&] { ++wakeups; });
    for (int i = 0; i < 200; ++i)
        std::filesystem::remove(home.write("beside" + std::to_string(i) + ".tmp", "x"));
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(wakeups, 0);
    home.write("roms/new.rom", "x"); // while one made in it is seen
    EXPECT_TRUE(waitUntil([&] { return wakeups > 0; }));
    EXPECT_TRUE(waitUntil([&] { return rowNamed(child<QListView>("File1"), "new.rom") >= 0; }));
}
#endif

TEST_F(WindowTest, TheListsFollowTheDiskWithoutARestart) {
    writeTwoEmulators();
    home.write("game.rom", "x");
    home.makeFolder("sub");
    test::copyProgram(RECORD_ARGS_PATH, home / platform::launcherFileName());
    open();
    // Kept to prove that following the disk, and the clicks and GO in between, store nothing: both
    // files must be the same to the byte further down.
    const std::string storedA = readFile(home / "a.pxc");
    const std::string storedIni = readFile(home / "pelox.ini");
    auto& file1 = child<QListView>("File1");
    auto& dir1 = child<QListView>("Dir1");
    click(*file1.viewport(), centreOfRow(file1, rowNamed(file1, "game.rom")));
    ASSERT_EQ(controls().File1.fileName(), "game.rom");

    // a ROM copied in: listed within two seconds, the highlight where it was, and GO starts it
    home.write("another.rom", "x");
    home.makeFolder("new folder");
    ASSERT_TRUE(waitUntil([&] { return rowNamed(file1, "another.rom") >= 0; }));
    EXPECT_EQ(controls().File1.fileName(), "game.rom");
    ASSERT_TRUE(waitUntil([&] { return rowNamed(dir1, "new folder") >= 0; }));
    click(*file1.viewport(), centreOfRow(file1, rowNamed(file1, "another.rom")));
    click(child("GO"));
    // The record is written by the program GO started, so its arrival shows that the launch took
    // place and that pelox.cmd is complete and can be read.
    ASSERT_TRUE(test::waitForFile(home / (platform::launcherFileName() + ".record")));
    EXPECT_NE(readFile(home / "pelox.cmd").find("\r\nanother.rom\r\n"), std::string::npos);

    // one removed goes, and nothing stored has changed
    std::filesystem::remove(home / "game.rom");
    ASSERT_TRUE(waitUntil([&] { return rowNamed(file1, "game.rom") < 0; }));
    EXPECT_EQ(readFile(home / "a.pxc"), storedA);
    EXPECT_EQ(readFile(home / "pelox.ini"), storedIni);

#ifndef _WIN32 // Windows keeps a folder that a program holds open (its watch) until it lets go
    // the open folder itself goes: the one above it opens
    controls().Dir1.setPath(home / "new folder");
    settle();
    std::filesystem::remove(home / "new folder");
    ASSERT_TRUE(waitUntil([&] { return controls().Dir1.path() == home.path(); }));
    EXPECT_EQ(controls().File1.path(), home.path());
#endif

    // a model file copied into the home is the next emulator
    home.write("aa.mdl", test::modelText({"rom"}, "aa", 1, test::plainOptions(1)));
    // aa.mdl sorts between a.mdl and b.mdl. No event was handled since it was written, so landing
    // on it shows that the step itself looks at the folder as it is now; an older list of models
    // would give b.mdl.
    click(child("ModRight"));
    EXPECT_EQ(controls().Text1.text(), "aa.mdl");
}

#ifndef _WIN32 // Windows keeps a watched folder and the folders above it where they are
// The open folder, or a folder above it, renamed, moved or removed: the nearest folder above it
// that is still there opens, so nothing shows or stores the gone name.
TEST_F(WindowTest, AnOpenFolderRenamedOrMovedIsFollowedToTheNearestFolderLeft) {
    struct Case {
        const char* what;
        // Gets the home as an argument, since the table is built without access to the fixture.
        // Each one starts from roms/gb being the open folder.
        std::function<void(const std::string& home)> befall;
        const char* opens; // below the home
    };
    namespace fs = std::filesystem;
    const std::vector<Case> cases = {
        {"the open folder renamed",
         [](const std::string& h) { fs::rename(h + "/roms/gb", h + "/roms/gameboy"); }, "roms"},
        {"a folder above it renamed",
         [](const std::string& h) { fs::rename(h + "/roms", h + "/games"); }, ""},
        {"a folder above it moved elsewhere",
         [](const std::string& h) { fs::rename(h + "/roms", h + "/other/roms"); }, ""},
        {"a folder above it removed", [](const std::string& h) { fs::remove_all(h + "/roms"); },
         ""},
    };
    writeTwoEmulators();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left, such as roms/gameboy or games, so that each rename finds
        // its target free and each round the same tree.
        for (const char* folder : {"games", "roms", "other"})
            fs::remove_all(home / folder);
        home.makeFolder("roms/gb");
        home.makeFolder("other");
        controls().Dir1.setPath(home / "roms/gb");
        settle();
        c.befall(home.path());
        // *c.opens is the first character, zero for an empty name. The home is then taken as it
        // is, so that the path compares equal and gets no separator at its end.
        const std::string opens = *c.opens ? home / c.opens : home.path();
        ASSERT_TRUE(waitUntil([&] { return controls().Dir1.path() == opens; }))
            << controls().Dir1.path();
        EXPECT_EQ(controls().File1.path(), opens);
    }
    // After the last case the home is the open folder. Saving now has to store that, and not the
    // roms/gb that is gone.
    child<QAction>("mnuEMUSave").trigger();
    EXPECT_NE(readFile(home / "a.pxc").find("\r\n" + home.path() + "\r\n"), std::string::npos);
}
#endif

#ifndef _WIN32 // permission bits
#ifdef __linux__
// A volume mounted while the window runs comes into the drive list, and leaves it when unmounted;
// the folder that went with it gives way to the nearest one left. In a mount namespace of the
// test's own, so no other program sees the mount.
TEST_F(WindowTest, TheDriveListFollowsMountsWhileTheWindowRuns) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    // unshare gives this thread a mount table of its own, and the private flag, set for the whole
    // tree, stops mounts from spreading back to the system where "/" is shared. Nothing undoes
    // this: tests that run later in the same process stay in the new namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(errno);
    writeTwoEmulators();
    const std::string point = home.makeFolder("stick");
    open();
    auto& drives = child<QComboBox>("Drive1");
    const auto items = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < drives.count(); ++i)
            shown.push_back(drives.itemText(i).toStdString());
        return shown;
    };
    const auto shows = [&](const std::string& root) {
        const std::vector<std::string> shown = items();
        return std::find(shown.begin(), shown.end(), root) != shown.end();
    };
    // The mount point is an ordinary folder so far. If it were listed already, its appearance
    // later would prove nothing.
    ASSERT_FALSE(shows(point));
    const std::string before = drives.currentText().toStdString();

    ASSERT_EQ(mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    EXPECT_TRUE(waitUntil([&] { return shows(point); })) << testing::PrintToString(items());
    EXPECT_EQ(drives.currentText().toStdString(), before); // the current drive stays chosen

    // on the new drive, in a folder of it: the drive goes and the folder with it
    home.makeFolder("stick/roms");
    controls().Drive1.setDrive(point);
    controls().Dir1.setPath(point + "/roms");
    settle();
    ASSERT_EQ(drives.currentText().toStdString(), point);
    // A lazy unmount: the window watches a folder on the volume, and an ordinary unmount would be
    // refused as busy.
    ASSERT_EQ(umount2(point.c_str(), MNT_DETACH), 0) << std::strerror(errno);
    EXPECT_TRUE(waitUntil([&] { return !shows(point); })) << testing::PrintToString(items());
    // The roms folder lived on the volume and went with it, but the mount point is a folder in the
    // home and stays. It is therefore the nearest one left.
    EXPECT_TRUE(waitUntil([&] { return controls().Dir1.path() == point; }))
        << controls().Dir1.path();
    EXPECT_EQ(controls().File1.path(), point);
    EXPECT_EQ(drives.currentIndex(), controls().Drive1.listIndex());
    // volumeOf finds which of the listed drives now holds the mount point. The drive on show must
    // be that one, since the drive the folder was on has left the list.
    EXPECT_EQ(controls().Drive1.drive(),
              controls().Drive1.drives()[static_cast<std::size_t>(
                  platform::volumeOf(point, controls().Drive1.drives()))]);
}
#endif

// A folder the user may not read lists nothing; once readable again, the next change lists it.
TEST_F(WindowTest, AFolderMadeUnreadableListsItsFilesAgainOnceReadable) {
    writeTwoEmulators();
    home.write("roms/game.rom", "x");
    open();
    const test::WithoutOverride asAnyUser;
    controls().Dir1.setPath(home / "roms");
    settle();
    auto& file1 = child<QListView>("File1");
    ASSERT_EQ(rowsOf(file1), std::vector<std::string>{"game.rom"});
    std::filesystem::permissions(home / "roms", std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::owner_exec);
    home.write("roms/new.rom", "x");
    ASSERT_TRUE(waitUntil([&] { return rowsOf(file1).empty(); }));
    std::filesystem::permissions(home / "roms", std::filesystem::perms::owner_all);
    home.write("roms/newer.rom", "x");
    EXPECT_TRUE(waitUntil([&] { return rowsOf(file1).size() == 3; })) << rowsOf(file1).size();
}
#endif

#ifdef __linux__
// The ROM folder on a share that stops answering, as a NAS gone to sleep or a dropped connection:
// the tests' own FUSE file system holding every call until it is released. a.mdl's ROM folder is
// on the share, b.mdl's is the home.
class HeldShareTest : public WindowTest {
protected:
    void SetUp() override {
        if (const std::string why = test::HeldShare::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        elsewhere.write("nas/roms/game.rom", "x");
        elsewhere.write("nas/roms/Great Adventure.rom", "x");
        elsewhere.makeFolder("nas/roms/gb");
        mountPoint = elsewhere.makeFolder("share");
        roms = mountPoint + "/roms";
        home.write("a.mdl", test::modelText({"rom"}, "emu", 1, {}));
        home.write("b.mdl", test::modelText({"bin"}, "other", 1, {}));
        home.write("a.pxc", crlf({"**** a.mdl config file ****", home.path(), roms}));
        home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
        home.write("home.bin", "x");
    }

    void mount(bool held) { share.emplace(elsewhere / "nas", mountPoint, held); }

    test::TempFolder elsewhere;
    std::string mountPoint, roms;
    std::optional<test::HeldShare> share; // goes before the folders it shows
};

TEST_F(HeldShareTest, TheWindowAnswersWhileItsRomFolderDoesNot) {
    mount(true);
    const auto started = std::chrono::steady_clock::now();
    openShown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    auto& file1 = child<QListView>("File1");
    auto& dir1 = child<QListView>("Dir1");
    const QString reading = QStringLiteral("Reading \u2026");
    ASSERT_TRUE(waitUntil([&] { return file1.accessibleDescription() == reading; }, 1500));
    // drawn, and no entry: the counts are an empty list's, the folder list shows the way there
    EXPECT_EQ(file1.model()->rowCount(), 0);
    EXPECT_EQ(controls().File1.listCount(), 0);
    EXPECT_EQ(controls().Dir1.path(), roms);
    EXPECT_EQ(static_cast<std::size_t>(dir1.model()->rowCount()),
              platform::folderChain(roms).size());
    EXPECT_EQ(dir1.accessibleDescription(), reading);

    // the user goes on: a Tab moves the focus, a switch of emulators works both ways
    window().activateWindow();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    keyClick(*focused, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), focused);
    click(child("ModRight"));
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_TRUE(waitUntil([&] { return rowsOf(file1) == std::vector<std::string>{"home.bin"}; }));
    EXPECT_TRUE(file1.accessibleDescription().isEmpty());
    click(child("ModLeft"));
    EXPECT_EQ(controls().Text1.text(), "a.mdl");
    EXPECT_TRUE(waitUntil(
        [&] {
            return file1.accessibleDescription() ==
                   QStringLiteral("The folder does not answer. Still waiting \u2026");
        },
        6000));
    EXPECT_EQ(readFile(home / "a.pxc"), crlf({"**** a.mdl config file ****", home.path(), roms}));

    // the lists fill once the share answers again
    share->release();
    EXPECT_TRUE(waitUntil(
        [&] {
            return rowsOf(file1) == std::vector<std::string>{"game.rom", "Great Adventure.rom"};
        },
        5000))
        << testing::PrintToString(rowsOf(file1));
    EXPECT_TRUE(waitUntil([&] { return rowNamed(dir1, "gb") >= 0; }));
    EXPECT_TRUE(file1.accessibleDescription().isEmpty());
    closeWindow();
}

// A close while the share holds its calls: the window is gone within a second, the settings
// are written, and the ROM folder stored is the one it had.
TEST_F(HeldShareTest, AClosedWindowLeavesAtOnceAndKeepsItsRomFolder) {
    mount(true);
    openShown();
    idle(300);
    controls().Text4.setText(elsewhere / "emulators");
    const auto closing = std::chrono::steady_clock::now();
    window().close();
    EXPECT_FALSE(window().isVisible());
    closeWindow();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
    EXPECT_EQ(readFile(home / "a.pxc"),
              crlf({"**** a.mdl config file ****", elsewhere / "emulators", roms}));
    EXPECT_EQ(readFile(home / "pelox.ini"),
              crlf({"***** Pelox Configuration *****", "homedir= " + home.path(), " 1 "}));
}

// A save while the share holds its calls stores the folder the ROM list last showed read: not
// the folder it waits for, nor the home or a folder above because the share was slow.
TEST_F(HeldShareTest, ASaveMeanwhileStoresTheFolderTheListLastShowed) {
    mount(false);
    open();
    ASSERT_EQ(controls().File1.path(), roms);
    share->hold();
    idle(200);               // the hold has reached the file system
    controls().Dir1.open(0); // gb, on the share
    idle(300);
    ASSERT_EQ(controls().File1.path(), roms + "/gb");
    child<QAction>("mnuEMUSave").trigger();
    EXPECT_EQ(readFile(home / "a.pxc"), crlf({"**** a.mdl config file ****", home.path(), roms}));
    closeWindow();
}

// The user goes to another folder and GO works there; the answer for the folder left meanwhile,
// when it comes, changes nothing.
TEST_F(HeldShareTest, ALateAnswerForAFolderLeftMeanwhileChangesNothing) {
    home.write("here.rom", "x");
    test::copyProgram(RECORD_ARGS_PATH, home / platform::launcherFileName());
    mount(true);
    openShown();
    auto& file1 = child<QListView>("File1");
    idle(300);
    controls().Dir1.setPath(home.path());
    ASSERT_TRUE(waitUntil([&] { return rowsOf(file1) == std::vector<std::string>{"here.rom"}; }));
    controls().File1.setListIndex(0);
    click(child("GO"));
    EXPECT_NE(readFile(home / "pelox.cmd").find("\r\nhere.rom\r\n"), std::string::npos);
    EXPECT_TRUE(test::waitForFile(home / (platform::launcherFileName() + ".record")));
    // the recording launcher says nothing of the launch, which the window tells in a box
    ASSERT_TRUE(waitUntil([&] { return window().findChild<QMessageBox*>() != nullptr; }));
    delete window().findChild<QMessageBox*>();
    testing::internal::CaptureStderr();
    share->release();
    EXPECT_TRUE(test::finishReads(controls(), std::chrono::seconds(5))); // the late ones ended
    idle(300);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(controls().Dir1.path(), home.path());
    EXPECT_EQ(controls().File1.path(), home.path());
    EXPECT_EQ(rowsOf(file1), std::vector<std::string>{"here.rom"});
    child<QAction>("mnuEMUSave").trigger();
    EXPECT_EQ(readFile(home / "a.pxc"),
              crlf({"**** a.mdl config file ****", home.path(), home.path()}));
    closeWindow();
}

// GO on a name that must be numbered over the ROM folder, which has stopped answering: after a
// few seconds the user is told, nothing is written or started, and the answer that comes at
// last does nothing.
TEST_F(HeldShareTest, GoOnARomFolderThatDoesNotAnswerSaysSoAndDoesNothing) {
    test::copyProgram(RECORD_ARGS_PATH, home / platform::launcherFileName());
    mount(false);
    open();
    auto& file1 = child<QListView>("File1");
    ASSERT_EQ(rowsOf(file1), (std::vector<std::string>{"game.rom", "Great Adventure.rom"}));
    controls().File1.setListIndex(1);
    share->hold();
    idle(200); // the hold has reached the file system
    testing::internal::CaptureStderr();
    click(child("GO"));
    click(child("ModRight")); // the window goes on meanwhile
    click(child("ModLeft"));
    QMessageBox* box = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] { return (box = window().findChild<QMessageBox*>(QStringLiteral("message"))); }, 8000));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr) << said;
    EXPECT_NE(test::shownText(*box).find("does not answer; GO did nothing"), std::string::npos)
        << test::shownText(*box);
    delete box;
    share->release();
    EXPECT_TRUE(test::finishReads(controls(), std::chrono::seconds(5)));
    idle(300);
    EXPECT_FALSE(test::exists(home / "pelox.cmd"));
    EXPECT_FALSE(test::exists(home / (platform::launcherFileName() + ".record")));
    EXPECT_EQ(window().findChild<QMessageBox*>(QStringLiteral("message")), nullptr);
    closeWindow();
}

std::vector<std::string>& toldDescriptions() {
    static std::vector<std::string> told;
    return told;
}

// A folder opened while its share is slow to answer: the ROMs are counted from its reading once
// it is in, not from the list emptied for it meanwhile.
TEST_F(HeldShareTest, AFolderOpenedOnASlowShareIsToldTheRomsItsReadingFound) {
    elsewhere.write("nas/roms/gb/one.rom", "x");
    elsewhere.write("nas/roms/gb/two.rom", "x");
    mount(false);
    open();
    window().show();
    window().activateWindow();
    QApplication::setActiveWindow(&window());
    auto& dir1 = child<QListView>("Dir1");
    const auto& names = controls().Dir1.names();
    const auto gb = std::find(names.begin(), names.end(), "gb");
    ASSERT_NE(gb, names.end());
    controls().Dir1.setListIndex(static_cast<int>(gb - names.begin()));
    dir1.setFocus();
    idle(100);
    window::watchToldEvents([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::Focus && event->accessibleInterface())
            toldDescriptions().push_back(
                event->accessibleInterface()->text(QAccessible::Description).toStdString());
    });
    toldDescriptions().clear();
    share->hold();
    idle(200); // the hold has reached the file system
    keyClick(dir1, Qt::Key_Return);
    idle(300);
    share->release();
    EXPECT_TRUE(test::finishReads(controls(), std::chrono::seconds(5)));
    idle(300);
    window::watchToldEvents(nullptr);
    EXPECT_EQ(controls().File1.listCount(), 2);
    EXPECT_EQ(std::count(toldDescriptions().begin(), toldDescriptions().end(), "No ROMs"), 0)
        << testing::PrintToString(toldDescriptions());
    ASSERT_FALSE(toldDescriptions().empty());
    EXPECT_EQ(toldDescriptions().back(), "2 ROMs");
    closeWindow();
}
#endif

TEST_F(WindowTest, AListReadAgainDoesNotJumpUnderTheUser) {
    writeTwoEmulators();
    for (int i = 0; i < 200; ++i)
        home.write("game" + std::to_string(1000 + i) + ".rom", "x");
    open();
    auto& file1 = child<QListView>("File1");
    click(*file1.viewport(), centreOfRow(file1, 0)); // highlighted, then scrolled away from
    // The highlighted first row is now out of sight. A list that scrolls back to its current row
    // after a reading would jump to the top.
    file1.verticalScrollBar()->setValue(file1.verticalScrollBar()->maximum() / 2);
    const std::string top = file1.indexAt(QPoint(1, 1)).data().toString().toStdString();
    ASSERT_NE(top, "game1000.rom");

    home.write("game1000a.rom", "x"); // lands above the rows in view
    // Reads at once instead of waiting for the watch to notice. The new name sorts right after
    // game1000.rom and pushes every row in view down by one.
    window().folderWatch().reReadNow();
    settle();
    ASSERT_GE(rowNamed(file1, "game1000a.rom"), 0);
    // The same name at the top, not the same row number: the scroll position has to move by the
    // row that was put in above.
    EXPECT_EQ(file1.indexAt(QPoint(1, 1)).data().toString().toStdString(), top);
    EXPECT_EQ(controls().File1.fileName(), "game1000.rom");
}

TEST_F(WindowTest, EndingSavesOnceAndClosingSavesTwice) {
    struct Case {
        const char* how;
        std::function<void()> end;
        int whileOpen;  // writes of each file when the window has gone
        int afterwards; // and once it is destroyed
    };
    // Exit, by button or menu, saves once and has nothing left to do at destruction. A plain close
    // saves when the window closes and again when it is destroyed, hence 1 and then 2.
    const std::vector<Case> cases = {
        {"exit", [this] { click(child("exit")); }, 1, 1},
        {"mnuFileExit", [this] { child<QAction>("mnuFileExit").trigger(); }, 1, 1},
        {"closing", [this] { window().close(); }, 1, 2},
    };
    writeTwoEmulators();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open();
        window().show();
        settle();
#ifndef _WIN32 // the writes are counted from inotify
        // Made after the window has settled, so that writes at start-up are not counted.
        test::WriteCounter counter(home.path());
#endif
        c.end();
        EXPECT_FALSE(window().isVisible());
#ifndef _WIN32
        EXPECT_EQ(counter.writes("pelox.ini"), c.whileOpen);
        EXPECT_EQ(counter.writes("a.pxc"), c.whileOpen);
#endif
        closeWindow();
#ifndef _WIN32
        // The counts run on from before, so a 2 for closing means one write at the close and one
        // at the destruction.
        EXPECT_EQ(counter.writes("pelox.ini"), c.afterwards);
        EXPECT_EQ(counter.writes("a.pxc"), c.afterwards);
#endif
    }
}

// Answers each question the window asks, from inside its wait for the answer.
class Answerer {
public:
    // The call that raises the question does not return until it is answered, but the event loop
    // inside that wait still runs this timer. The timer is a member, so the connection ends with
    // the object and no answer is given after the test is done with it.
    explicit Answerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Only a visible modal box named "question" is answered; a message box, which bears
            // another name, is left to the test. The text is noted before the answer, because
            // answering closes the box.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->objectName() != QStringLiteral("question"))
                return;
            texts.push_back(box->text().toStdString() + " " + box->informativeText().toStdString());
            answer_(*box);
        });
        // Looks every 10 ms. The answer has to close the box, or the same question is counted
        // again at the next tick. Qt does not fire a timer again while its timeout is being
        // handled, so an answer may run the event loop itself.
        timer_.start(10);
    }

    std::vector<std::string> texts; // of each question, in order

private:
    std::function<void(QMessageBox&)> answer_;
    QTimer timer_;
};

// name is the object name of the button, such as "keep", and not its caption; the box must have
// such a button. The press goes through mouse events, as the user's would.
void pressButton(QMessageBox& box, const char* name) {
    click(*box.findChild<QPushButton*>(QString::fromLatin1(name)));
}

// a.pxc written by another program while the window runs: Exit asks, and each answer does what
// it says; the program ends once it is answered.
TEST_F(WindowTest, ExitAsksAboutASettingsFileChangedBehindIt) {
    struct Case {
        const char* answer;
        std::function<void(QMessageBox&)> give;
        bool savedOver;
    };
    const std::vector<Case> cases = {
        {"save over it", [](QMessageBox& box) { pressButton(box, "saveOver"); }, true},
        {"keep the file", [](QMessageBox& box) { pressButton(box, "keep"); }, false},
        {"Escape", [](QMessageBox& box) { keyClick(box, Qt::Key_Escape); }, false},
    };
    writeTwoEmulators();
    const std::string others = crlf({"**** a.mdl config file ****", "/elsewhere", "/elsewhere"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Written again in each round, because the exit of the round before has saved this file.
        home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
        open();
        window().show();
        settle();
        // Ticks an option and saves, so that what the window would write differs clearly from what
        // the other program writes next. The saved text is kept as the measure for "save over it".
        controls().Check1[0].setValue(1);
        child<QAction>("mnuEMUSave").trigger();
        const std::string windows = readFile(home / "a.pxc");
        home.write("a.pxc", others);

        Answerer answerer(c.give);
        testing::internal::CaptureStderr();
        click(child("exit"));
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(answerer.texts.size(), 1u);
        EXPECT_NE(answerer.texts[0].find(home / "a.pxc"), std::string::npos) << answerer.texts[0];
        EXPECT_FALSE(window().isVisible());
        // Checked before and after the window is destroyed: the answer has to hold for the
        // destruction too, which must neither write the file nor ask again.
        EXPECT_EQ(readFile(home / "a.pxc"), c.savedOver ? windows : others);
        closeWindow();
        EXPECT_EQ(readFile(home / "a.pxc"), c.savedOver ? windows : others);
        EXPECT_EQ(answerer.texts.size(), 1u);
    }
}

// While the question is open the lists are not read again under the save; what changed meanwhile
// shows once it is answered.
TEST_F(WindowTest, TheListsWaitForTheQuestionToBeAnswered) {
    writeTwoEmulators();
    open();
    window().show();
    settle();
    home.write("a.pxc", crlf({"**** a.mdl config file ****", "/elsewhere", "/elsewhere"}));
    std::vector<std::string> namesWhileAsked;
    Answerer answerer([&](QMessageBox& box) {
        home.write("new.rom", "");
        idle(1500);
        namesWhileAsked = controls().File1.names();
        pressButton(box, "keep");
    });
    testing::internal::CaptureStderr();
    child<QAction>("mnuEMUSave").trigger();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(std::count(namesWhileAsked.begin(), namesWhileAsked.end(), "new.rom"), 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto& names = controls().File1.names(); // a new reading each time it reads again
        return std::count(names.begin(), names.end(), "new.rom") == 1;
    }));
}

// A close asks once for both of its saves; a close request while the question is open is
// ignored; once answered, closing ends the program.
TEST_F(WindowTest, AQuestionHoldsForTheWholeCloseAndACloseWaitsForIt) {
    writeTwoEmulators();
    open();
    window().show();
    settle();
    const std::string others = crlf({"**** a.mdl config file ****", "/elsewhere", "/elsewhere"});
    home.write("a.pxc", others);

    bool shownWhileAsked = false;
    Answerer answerer([&](QMessageBox& box) {
        // A close from inside the question. It has to come to nothing: the window would otherwise
        // go while its own save is still waiting for the answer.
        window().close();
        shownWhileAsked = window().isVisible() && box.isVisible();
        pressButton(box, "keep");
    });
    testing::internal::CaptureStderr();
    child<QAction>("mnuEMUSave").trigger();
    EXPECT_EQ(answerer.texts.size(), 1u);
    EXPECT_TRUE(shownWhileAsked);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(readFile(home / "a.pxc"), others);

    // "keep" left the file unread: the close asks again, once, and then ends
    window().close();
    EXPECT_EQ(answerer.texts.size(), 2u);
    EXPECT_FALSE(window().isVisible());
    closeWindow();
    testing::internal::GetCapturedStderr();
    // Destroying the window after a close saves a second time. The count of 2, one for the menu
    // and one for the close, shows that this save went by the answer already given.
    EXPECT_EQ(answerer.texts.size(), 2u);
    EXPECT_EQ(readFile(home / "a.pxc"), others);
}

// An end asked for from outside while a question is open waits for its answer, and then closes
// as the close button does (its save asks afresh); however many come, there is one close.
TEST_F(WindowTest, AnEndAskedFromOutsideWaitsForTheQuestionThenCloses) {
    writeTwoEmulators();
    open();
    window().show();
    settle();
    const std::string others = crlf({"**** a.mdl config file ****", "/elsewhere", "/elsewhere"});
    home.write("a.pxc", others);
    bool shownWhileAsked = false;
    Answerer answerer([&](QMessageBox& box) {
        for (int i = 0; i < 3; ++i)
            window().closeAsAsked();
        idle(300);
        shownWhileAsked = window().isVisible() && box.isVisible();
        pressButton(box, "keep");
    });
    testing::internal::CaptureStderr();
    child<QAction>("mnuEMUSave").trigger();
    EXPECT_TRUE(shownWhileAsked);
    EXPECT_TRUE(waitUntil([&] { return !window().isVisible(); }));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(answerer.texts.size(), 2u); // the save's, then the close's
    EXPECT_EQ(readFile(home / "a.pxc"), others);
    window().closeAsAsked(); // after the close: nothing more
    settle();
    EXPECT_EQ(answerer.texts.size(), 2u);
}

// A box shown before an end asked from outside is closed with the window, as nobody may be there
// to read it; a save that fails in that close is shown, and the end waits for it.
TEST_F(WindowTest, AnEndAskedFromOutsideClosesTheBoxesShownBefore) {
    writeTwoEmulators();
    open();
    window().show();
    settle();
    window().showUser("told before");
    settle();
    window().closeAsAsked();
    settle();
    EXPECT_FALSE(window().isVisible());
    closeWindow();

    open();
    window().show();
    settle();
    test::makeReadOnly(home / "a.pxc");
    controls().Check1[0].setValue(1);
    testing::internal::CaptureStderr();
    window().closeAsAsked();
    settle();
    testing::internal::GetCapturedStderr();
    QMessageBox* failed = test::shownMessage(window());
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(test::shownText(*failed).find("a.pxc"), std::string::npos);
    EXPECT_TRUE(window().isVisible());
    window().closeAsAsked(); // a second changes nothing
    settle();
    EXPECT_TRUE(failed->isVisible());
    failed->accept();
    settle();
    EXPECT_FALSE(window().isVisible());
    test::makeWritable(home / "a.pxc");
}

// At logout the session's request saves as Save Settings does, asking nothing: a file changed
// behind it is kept, and no box opens.
TEST_F(WindowTest, TheSessionsRequestToSaveSavesWithoutAsking) {
    writeTwoEmulators();
    open();
    window().show();
    settle();
    controls().Check1[0].setValue(1);
    window().saveForSession();
    const std::string saved = readFile(home / "a.pxc");
    EXPECT_NE(saved.find("\r\n 1 \r\n"), std::string::npos) << saved;
    const std::string others = crlf({"**** a.mdl config file ****", "/elsewhere", "/elsewhere"});
    home.write("a.pxc", others);
    Answerer answerer([](QMessageBox& box) { pressButton(box, "saveOver"); });
    testing::internal::CaptureStderr();
    window().saveForSession();
    testing::internal::GetCapturedStderr();
    settle();
    EXPECT_EQ(answerer.texts.size(), 0u);
    EXPECT_EQ(readFile(home / "a.pxc"), others);
    EXPECT_EQ(window().findChildren<QMessageBox*>().size(), 0);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(WindowTest, TheBackgroundDragsTheWindow) {
    open();
    const QPoint start = window().pos();
    QWidget& client = child("client");
    press(client, QPoint(300, 5));
    dragTo(client, QPoint(310, 25));
    release(client, QPoint(310, 25));
    EXPECT_EQ(window().pos(), start + QPoint(10, 20));

    // by a label too, but not by a control
    QWidget& label = child("Label4");
    press(label, QPoint(5, 5));
    dragTo(label, QPoint(0, 0));
    release(label, QPoint(0, 0));
    // The label was dragged by (-5, -5), which takes the earlier offset of (10, 20) to (5, 15). A
    // control such as Text3 keeps the drag for itself, to select text, so the same offset is
    // expected again below.
    EXPECT_EQ(window().pos(), start + QPoint(5, 15));
    QWidget& text3 = child("Text3");
    press(text3, QPoint(5, 5));
    dragTo(text3, QPoint(50, 5));
    release(text3, QPoint(50, 5));
    EXPECT_EQ(window().pos(), start + QPoint(5, 15));
}

} // namespace

TEST_F(WindowTest, ASecondWindowOnTheHomeSaysSoInABox) {
    writeTwoEmulators();
    open();
    testing::internal::CaptureStderr();
    {
        // Declared before the second window so that it outlives it, as in the fixture. The block
        // ends both while the first window is still open.
        const test::InFolder inHome(home.path());
        Pelox second;
        second.load();
        settle();
        testing::internal::GetCapturedStderr();
        auto* box = second.findChild<QMessageBox*>(QStringLiteral("message"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_NE(test::shownText(*box).find(home.path()), std::string::npos);
        box->accept();
    }
    // The first window must not be bothered: the message belongs to the window that came second.
    EXPECT_EQ(window().findChild<QMessageBox*>(QStringLiteral("message")), nullptr);
}

TEST_F(WindowTest, AFailedSaveIsShownInABoxAndExitWaitsForIt) {
    writeTwoEmulators();
    open();
    window().show();
    settle();
    const std::string stored = readFile(home / "a.pxc");
    controls().Check1[0].setValue(1);
    test::makeReadOnly(home / "a.pxc");
    testing::internal::CaptureStderr();
    child<QAction>("mnuEMUNext").trigger();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(controls().Text1.text(), "b.mdl"); // the switch went on
    auto* box = window().findChild<QMessageBox*>(QStringLiteral("message"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_NE(test::shownText(*box).find("a.pxc"), std::string::npos);
    EXPECT_EQ(said.find("pelox: "), said.rfind("pelox: ")) << "said once: " << said;
    EXPECT_EQ(readFile(home / "a.pxc"), stored);
    box->accept();
    settle();

    // Exit with a save that fails: the window stays until the box is closed
    test::makeReadOnly(home / "b.pxc");
    testing::internal::CaptureStderr();
    click(child("exit"));
    testing::internal::GetCapturedStderr();
    box = test::shownMessage(window());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(window().isVisible());
    box->accept();
    settle();
    EXPECT_FALSE(window().isVisible());
    test::makeWritable(home / "a.pxc");
    test::makeWritable(home / "b.pxc");
}

// A handler that fails by the project's own error, or finds no memory, is said in one line and
// stops there; anything else it throws is a programming error, reported as one.
TEST(Guarded, SaysFailuresAndReportsProgrammingErrors) {
    using window::guarded;
    // The result tells whether the handler ran to its end. The expected text is compared whole, so
    // the successful call must say nothing and each failure exactly one line, with the name of the
    // action before the reason.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(guarded("look", [] {}));
    EXPECT_FALSE(guarded("open the folder", [] { throw Error("refused"); }));
    EXPECT_FALSE(guarded("draw", [] { throw std::bad_alloc(); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pelox: open the folder: refused\npelox: draw: out of memory\n");
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // Qt has threads of its own
    // out_of_range is neither the project's Error nor a lack of memory, so guarded ends the
    // process. The statement runs in a child process, and its stderr is matched against the text;
    // the test itself goes on.
    EXPECT_DEATH(guarded("press GO", [] { throw std::out_of_range("no entry 3"); }),
                 "programming error in press GO: no entry 3");
}
