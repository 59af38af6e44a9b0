// The window as a screen reader and a keyboard user meet it: names, roles and relations read
// through Qt's accessibility interface, Tab, Enter and Escape, and the focus mark.
#include "platform/texts.h"
#include "support/cannot_run.h"
#include "support/front_end_fixture.h"
#include "support/reads.h"
#include "support/temp_folder.h"
#include "support/widget_input.h"
#include "window/accessibility.h"
#include "window/pelox_window.h"
#include "window/screen_fit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace pelox;
using test::click;
using test::crlf;
using test::keyClick;
using test::shownMessage;
using window::Pelox;

namespace {

// A focus as a screen reader is told it: what it is on, and what it says there.
struct ToldFocus {
    QAccessible::Role role;
    std::string name;
    std::string description;
    QObject* control; // the widget, or the list whose item it is
};

std::vector<ToldFocus>& toldFocus() {
    static std::vector<ToldFocus> told;
    return told;
}

void recordTold(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface)
        return;
    QObject* control = iface->object();
    if (!control && iface->parent())
        control = iface->parent()->object();
    toldFocus().push_back({iface->role(), iface->text(QAccessible::Name).toStdString(),
                           iface->text(QAccessible::Description).toStdString(), control});
}

// 32 options on four pages, every third one a list.
std::vector<test::ModelOption> fourPages() {
    std::vector<test::ModelOption> options;
    for (int i = 1; i <= 32; ++i) {
        const std::string n = std::to_string(i);
        if (i % 3 == 0)
            options.push_back({"List " + n, "", {{"First " + n, "-a"}, {"Second " + n, "-b"}}});
        else
            options.push_back({"Switch " + n, "-s" + n, {}});
    }
    return options;
}

class AccessibilityTest : public ::testing::Test {
protected:
    // a.mdl: a plain switch and a list; b.mdl: other captions in the same two slots
    void SetUp() override {
        home.write("a.mdl",
                   test::modelText({"rom"}, "emu", 1,
                                   {{"Sound", "-s", {}},
                                    {"Speed", "", {{"Fast one", "-f"}, {"Slow one", "-w"}}},
                                    {"Quiet", "-q", {}}}));
        home.write("b.mdl", test::modelText({"bin"}, "other", 1,
                                            {{"Loud", "-l", {}}, {"Colour", "", {{"Red", "-r"}}}}));
        home.write("c.mdl", test::modelText({"rom"}, "big", 1, fourPages()));
        home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
        home.makeFolder("alpha");
        home.write("game.rom", "x");
        home.write(platform::launcherFileName(),
                   "not a program"); // GO gets as far as its message box
        inFolder_.emplace(home.path());
        window::watchToldEvents(&recordTold);
        toldFocus().clear();
        window_ = std::make_unique<Pelox>();
        window_->load();
        settle();
    }

    // The folders read so far answered and shown.
    void settle() {
        EXPECT_TRUE(test::finishReads(window_->controls()));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    void TearDown() override {
        window_.reset();
        inFolder_.reset();
        window::watchToldEvents(nullptr);
    }

    // The focus events told while action ran, once the window has settled.
    std::vector<ToldFocus> toldDuring(const std::function<void()>& action) {
        QApplication::processEvents();
        QApplication::processEvents();
        toldFocus().clear();
        action();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        return toldFocus();
    }

    // What Qt tells a reader as it does it, once one is listening: offscreen, no reader is.
    static void qtTells(QWidget& widget, QAccessible::Event type, int child = -1) {
        QAccessibleEvent event(&widget, type);
        event.setChild(child);
        window::tellReader(event);
    }

    // The user moves the focus to the control called name, and Qt tells it.
    void focusOn(const char* name) {
        QWidget& widget = child(name);
        widget.setFocus();
        if (auto* list = qobject_cast<QAbstractItemView*>(&widget);
            list && list->currentIndex().isValid())
            qtTells(widget, QAccessible::Focus, list->currentIndex().row());
        qtTells(widget, QAccessible::Focus);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    Pelox& window() { return *window_; }

    // Throws on a wrong name, so the test fails with that name in its message and callers can use
    // the reference unchecked.
    QWidget& child(const char* name) {
        auto* widget = window_->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }

    // The interface belongs to Qt, which keeps it for the object's lifetime, so tests hold a
    // reference and do not delete it.
    static QAccessibleInterface& readerOf(QObject& object) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&object);
        if (!reader)
            throw std::runtime_error("no accessible interface");
        return *reader;
    }

    std::string nameOf(const char* widget) {
        return readerOf(child(widget)).text(QAccessible::Name).toStdString();
    }

    // The window shown and active, so the keys reach the focus as the user's would.
    void showActive() {
        window_->show();
        window_->activateWindow();
        // Tells Qt directly that the window is active, so focus works even where the desktop does
        // not grant the activation asked for above.
        QApplication::setActiveWindow(window_.get());
        QApplication::processEvents();
    }

    test::TempFolder home;

private:
    // Members are destroyed in reverse order, so window_ goes before inFolder_ and home goes last,
    // the same order TearDown keeps.
    std::optional<test::InFolder> inFolder_;
    std::unique_ptr<Pelox> window_;
};

TEST_F(AccessibilityTest, EveryControlHasItsRoleAndName) {
    struct Case {
        const char* widget;
        QAccessible::Role role;
        const char* name;
    };
    const Case cases[] = {
        {"Drive1", QAccessible::ComboBox, nullptr}, // its drive: a drop-down reads as its item
        {"Dir1", QAccessible::List, "Directory"},
        {"File1", QAccessible::List, "Rom Name"},
        {"ModLeft", QAccessible::Button, "Previous emulator"},
        {"Text1", QAccessible::EditableText, "Emulator"},
        {"ModRight", QAccessible::Button, "Next emulator"},
        {"GO", QAccessible::Button, "GO!"},
        {"exit", QAccessible::Button, "Exit"},
        {"Text3", QAccessible::EditableText, "Temporary Directory"},
        {"Text4", QAccessible::EditableText, "Emulator Directory"},
        {"Check1_0", QAccessible::CheckBox, "Sound"},
        {"Check1_1", QAccessible::CheckBox, "Speed"},
        {"List1_1", QAccessible::ComboBox, "Fast one"},
        {"Check1_2", QAccessible::CheckBox, "Quiet"},
        {"CLinePrev", QAccessible::Button, "Previous options page"},
        {"CLineNext", QAccessible::Button, "Next options page"},
        {"Directories", QAccessible::Grouping, "Directory Config"},
        {"Frame1", QAccessible::Grouping, "Command Line Options"},
        {"Line1", QAccessible::Separator, ""},
        {"Line5", QAccessible::Separator, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        QAccessibleInterface& reader = readerOf(child(c.widget));
        EXPECT_EQ(reader.role(), c.role);
        const std::string name =
            c.name ? c.name : static_cast<QComboBox&>(child(c.widget)).currentText().toStdString();
        EXPECT_EQ(reader.text(QAccessible::Name).toStdString(), name);
    }
    EXPECT_EQ(readerOf(window()).role(), QAccessible::Window);
    EXPECT_EQ(readerOf(window()).text(QAccessible::Name).toStdString(), "Pelox 95");
    // a value, and a word on what the less obvious ones do
    EXPECT_EQ(readerOf(child("Text1")).text(QAccessible::Value).toStdString(), "a.mdl");
    for (const char* widget : {"Drive1", "Dir1", "File1", "Text1", "Text3", "Text4", "GO", "exit"})
        EXPECT_FALSE(readerOf(child(widget)).text(QAccessible::Description).isEmpty()) << widget;
}

// Qt's bridge tells a new item as a change of the name: the name is the item, and the caption
// is its label.
TEST_F(AccessibilityTest, ADropDownIsReadAsItsChosenItemLabelledByItsCaption) {
    QAccessibleInterface& speed = readerOf(child("List1_1"));
    EXPECT_EQ(speed.text(QAccessible::Value).toStdString(), "Fast one");
    window().controls().List1[1].setListIndex(1);
    for (QAccessible::Text which : {QAccessible::Name, QAccessible::Value})
        EXPECT_EQ(speed.text(which).toStdString(), "Slow one");
    const auto labels = speed.relations(QAccessible::Label);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().first->text(QAccessible::Name).toStdString(), "Speed");
    // the chosen item is the text a reader takes as what the box shows
    QAccessibleTextInterface* text = speed.textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), "Slow one");
    // its child is the list that drops down, with the items
    ASSERT_EQ(speed.childCount(), 1);
    EXPECT_EQ(speed.child(0)->object(), static_cast<QComboBox&>(child("List1_1")).view());
    EXPECT_EQ(speed.child(0)->childCount(), 2);

    QAccessibleInterface& drive = readerOf(child("Drive1"));
    EXPECT_EQ(drive.text(QAccessible::Value).toStdString(),
              static_cast<QComboBox&>(child("Drive1")).currentText().toStdString());
    EXPECT_TRUE(drive.state().expandable);
    EXPECT_FALSE(drive.state().expanded);
}

TEST_F(AccessibilityTest, NamesFollowASwitchOfEmulators) {
    auto names = [&] {
        return std::vector<std::string>{nameOf("Check1_0"), nameOf("Check1_1"), nameOf("List1_1"),
                                        nameOf("Text1")};
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Sound", "Speed", "Fast one", "Emulator"}));
    click(child("ModRight"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Loud", "Colour", "Red", "Emulator"}));
    EXPECT_EQ(readerOf(child("Text1")).text(QAccessible::Value).toStdString(), "b.mdl");
    window().controls().List1[1].setListIndex(0);
    EXPECT_EQ(readerOf(child("List1_1")).text(QAccessible::Value).toStdString(), "Red");
    click(child("ModLeft"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Sound", "Speed", "Fast one", "Emulator"}));
}

TEST_F(AccessibilityTest, CaptionsAreTiedToTheirControlsAndShadowsAreLeftOut) {
    // Collects the object names of what labels a widget, in the order the interface gives them.
    // The comparisons below are of whole vectors, so a control's own caption must come before the
    // title of its frame.
    auto labelsOf = [&](const char* widget) {
        std::vector<std::string> labels;
        for (const auto& [label, relation] : readerOf(child(widget)).relations(QAccessible::Label))
            labels.push_back(label->object()->objectName().toStdString());
        return labels;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(labelsOf("Drive1"), Names{"Label11"});
    // The outer parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(labelsOf("Text3"), (Names{"Label17", "Directories"})); // the frame's title too
    EXPECT_EQ(labelsOf("Text4"), (Names{"Label18", "Directories"}));
    // A drop-down has no label of its own: the check box in the same slot is its caption.
    EXPECT_EQ(labelsOf("List1_1"), (Names{"Check1_1", "Frame1"}));
    // from each label to its control: Qt's list views give no relation of their own
    auto labelled = [&](const char* label) {
        Names controls;
        for (const auto& [control, relation] :
             readerOf(child(label)).relations(QAccessible::Labelled))
            controls.push_back(control->object()->objectName().toStdString());
        return controls;
    };
    EXPECT_EQ(labelled("Label11"), Names{"Drive1"});
    EXPECT_EQ(labelled("Label9"), Names{"Dir1"}); // "and Directory"
    EXPECT_EQ(labelled("Label10"), Names{"File1"});
    EXPECT_EQ(labelled("Label17"), Names{"Text3"});
    EXPECT_EQ(labelled("Label18"), Names{"Text4"});

    // What a reader lists under the window and its client area: each caption once, no shadow,
    // no focus mark.
    auto childrenOf = [&](QWidget& parent) {
        Names names;
        QAccessibleInterface& reader = readerOf(parent);
        for (int i = 0; i < reader.childCount(); ++i) {
            QAccessibleInterface* item = reader.child(i);
            // Leaving shadows out shifts the positions of the children after them, so child and
            // indexOfChild must count the same shortened list. A reader that goes from an item to
            // its neighbour relies on that.
            EXPECT_EQ(reader.indexOfChild(item), i);
            names.push_back(item->object()->objectName().toStdString());
        }
        return names;
    };
    const Names client = childrenOf(child("client"));
    for (const char* shadow : {"Label5", "Label1", "Label2", "Label12", "Label13", "Line6"})
        EXPECT_EQ(std::count(client.begin(), client.end(), shadow), 0) << shadow;
    for (const char* caption : {"Label11", "Label9", "Label10", "Label6", "Label8", "Line5"})
        EXPECT_EQ(std::count(client.begin(), client.end(), caption), 1) << caption;
    // An exact match: the focus mark is also a child widget of the window, and it must not turn up
    // here.
    EXPECT_EQ(childrenOf(window()), (Names{"client", "menuBar"}));
}

TEST_F(AccessibilityTest, TabFollowsTheReadingOrder) {
    showActive();
    child("Drive1").setFocus();
    std::vector<std::string> order;
    // The name is recorded before Tab is pressed, so sixteen rounds record sixteen stops and the
    // last press moves on from the sixteenth, CLineNext. That is why the focus is expected on
    // Drive1 again after the loop.
    for (int i = 0; i < 16; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        order.push_back(focus->objectName().toStdString());
        keyClick(*focus, Qt::Key_Tab);
    }
    // the hidden list boxes of plain switches and the empty slots are passed over
    EXPECT_EQ(order,
              (std::vector<std::string>{"Drive1", "Dir1", "File1", "ModLeft", "Text1", "ModRight",
                                        "GO", "exit", "Text3", "Text4", "Check1_0", "Check1_1",
                                        "List1_1", "Check1_2", "CLinePrev", "CLineNext"}));
    EXPECT_EQ(QApplication::focusWidget(), &child("Drive1")) << "round again";
    keyClick(child("Drive1"), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &child("CLineNext"));
}

// Keypad Enter comes with the keypad's modifier; it acts wherever Enter does.
TEST_F(AccessibilityTest, EnterAndKeypadEnterActAlike) {
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::KeypadModifier}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "Enter" : "keypad Enter");
        controls::Controls& controls = window().controls();
        settle();                      // the switch of the round before reads its folders
        controls.Dir1.setListIndex(0); // alpha
        QApplication::processEvents();
        keyClick(child("Dir1"), Qt::Key_Enter, modifiers);
        EXPECT_EQ(controls.Dir1.path(), home / "alpha");
        controls.Dir1.setPath(home.path());
        settle();

        controls.File1.setListIndex(0);
        QApplication::processEvents();
        testing::internal::CaptureStderr();
        keyClick(child("File1"), Qt::Key_Enter, modifiers); // GO
        testing::internal::GetCapturedStderr();
        QMessageBox* box = shownMessage(window());
        ASSERT_NE(box, nullptr);
        EXPECT_NE(test::shownText(*box).find(test::CannotRun), std::string::npos);
        delete box;

        // a button, the main Enter key too
        keyClick(child("ModRight"), Qt::Key_Enter, modifiers);
        EXPECT_EQ(controls.Text1.text(), "b.mdl");
        keyClick(child("ModLeft"), Qt::Key_Return, modifiers & ~Qt::KeypadModifier);
        EXPECT_EQ(controls.Text1.text(), "a.mdl");
    }
    // Enter with another modifier is not Enter, and a held key presses once
    keyClick(child("ModRight"), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(window().controls().Text1.text(), "a.mdl");
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&child("ModRight"), &repeated);
    EXPECT_EQ(window().controls().Text1.text(), "a.mdl");
}

TEST_F(AccessibilityTest, EscapeClosesAMessageBoxThatIsReadWithItsText) {
    showActive();
    window().controls().File1.setListIndex(0);
    testing::internal::CaptureStderr();
    click(child("GO"));
    testing::internal::GetCapturedStderr();
    QMessageBox* box = shownMessage(window());
    ASSERT_NE(box, nullptr);
    // a reader finds the text among the box's own
    QAccessibleInterface& reader = readerOf(*box);
    bool found = false;
    for (int i = 0; i < reader.childCount(); ++i)
        found = found ||
                reader.child(i)->text(QAccessible::Name).toStdString() == test::shownText(*box);
    EXPECT_TRUE(found) << test::shownText(*box);

    keyClick(*box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(shownMessage(window()), nullptr);
}

TEST_F(AccessibilityTest, F10OpensTheMenus) {
    showActive();
    child("Text3").setFocus();
    // Sent to a text field on purpose: the F10 action is added to the window, so its shortcut has
    // to work from a child that takes typing.
    keyClick(child("Text3"), Qt::Key_F10);
    QApplication::processEvents();
    // With no popup open, or one that is not a menu, the cast gives null and the next line ends
    // the test.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), "mnuFile");
    // An open popup takes the application's keyboard and mouse input, so it is closed before the
    // test ends.
    menu->close();
}

// The emulators of the Emulator menu are reached with the keys alone and read as checkable
// items, the current one checked.
TEST_F(AccessibilityTest, TheEmulatorMenuIsReachedByKeysAndReadByAScreenReader) {
    showActive();
    child("Text3").setFocus();
    keyClick(child("Text3"), Qt::Key_F10);
    QApplication::processEvents();
    auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(file, nullptr);
    keyClick(*file, Qt::Key_Right);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->objectName().toStdString(), "mnuEMU");

    QAccessibleInterface& reader = readerOf(*menu);
    std::vector<std::string> read;
    for (int i = 0; i < reader.childCount(); ++i) {
        QAccessibleInterface* item = reader.child(i);
        if (item->role() != QAccessible::MenuItem || item->text(QAccessible::Name).isEmpty())
            continue;
        const QAccessible::State state = item->state();
        read.push_back(item->text(QAccessible::Name).toStdString() +
                       (state.checkable ? (state.checked ? " (checked)" : " (not checked)") : ""));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"Save Settings", "Next", "Previous", "a (checked)",
                                              "b (not checked)", "c (not checked)"}));

    auto* b = window().findChild<QAction*>(QStringLiteral("mnuEMUChoice2"));
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 8 && menu->activeAction() != b; ++i)
        keyClick(*menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), b);
    keyClick(*menu, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(nameOf("Check1_0"), "Loud");
    EXPECT_TRUE(test::exists(home / "a.pxc"));
}

// The mark lies over the focused control, yellow inside a black edge: seen on a black list and
// on a grey button alike.
TEST_F(AccessibilityTest, TheFocusMarkFollowsTheFocus) {
    showActive();
    auto* mark = window().findChild<QWidget*>(QStringLiteral("focusMark"));
    ASSERT_NE(mark, nullptr);
    for (const char* name : {"Dir1", "exit", "List1_1", "Text4"}) {
        SCOPED_TRACE(name);
        QWidget& control = child(name);
        control.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(mark->isVisible());
        QWidget& area = *mark->parentWidget();
        EXPECT_EQ(mark->geometry(), QRect(control.mapTo(&area, QPoint(0, 0)), control.size()));
        EXPECT_EQ(area.children().last(), mark) << "drawn over everything";
        const QImage shown = window().grab().toImage();
        const QPoint corner = area.mapTo(&window(), mark->geometry().topLeft());
        EXPECT_EQ(shown.pixelColor(corner + QPoint(0, 5)), QColor(Qt::black));
        EXPECT_EQ(shown.pixelColor(corner + QPoint(1, 5)), QColor(0xFF, 0xFF, 0x00));
        EXPECT_EQ(shown.pixelColor(corner + QPoint(2, 5)), QColor(0xFF, 0xFF, 0x00));
    }
    // a control hidden under the focus (a page turn) hands it on, and the mark goes with it
    child("Check1_2").setFocus();
    QApplication::processEvents();
    child("Check1_2").hide();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(mark->geometry(),
              QRect(focus->mapTo(mark->parentWidget(), QPoint(0, 0)), focus->size()));
}

// What a screen reader is told of the focus for each action: only the control the user is on,
// and what changed there as its description.
TEST_F(AccessibilityTest, TheFocusIsToldOnlyWhereTheUserIsWithWhatChanged) {
    showActive();
    controls::Controls& controls = window().controls();
    struct Case {
        const char* action;
        const char* focus; // where the user is
        std::function<void()> act;
        const char* control;     // every focus told is on it; nullptr: none is told
        QAccessible::Role role;  // of the last one told
        const char* name;        // nullptr: any
        const char* description; // nullptr: any
    };
    const Case cases[] = {
        {"a highlight moved by code in a list without the focus", "File1",
         [&] {
             controls.Dir1.setListIndex(0);
             qtTells(child("Dir1"), QAccessible::Focus, 1); // Qt tells it as a focus
         },
         nullptr, QAccessible::NoRole, nullptr, nullptr},
        {"entering a list reads its current item", "Drive1", [&] { focusOn("Dir1"); }, "Dir1",
         QAccessible::ListItem, "alpha", nullptr},
        {"a switch from the ROM list says the new emulator there", "File1",
         [&] { keyClick(child("File1"), Qt::Key_N, Qt::ControlModifier); }, "File1",
         QAccessible::List, "Rom Name", "b.mdl"},
        {"a switch keeps the focus on a drop-down and says the emulator", "List1_1",
         [&] { keyClick(child("List1_1"), Qt::Key_N, Qt::ControlModifier); }, "List1_1",
         QAccessible::ComboBox, "Red", "b.mdl"},
        {"a closed drop-down changed by Down is read with its new item", "List1_1",
         [&] { keyClick(child("List1_1"), Qt::Key_Down); }, "List1_1", QAccessible::ComboBox,
         "Slow one", nullptr},
        {"a switch by the button says the emulator on the button", "ModRight",
         [&] { keyClick(child("ModRight"), Qt::Key_Space); }, "ModRight", QAccessible::Button,
         "Next emulator", "b.mdl"},
        {"opening a folder says how many ROMs it holds, once they are read", "Dir1",
         [&] {
             keyClick(child("Dir1"), Qt::Key_Return);
             settle();
         },
         "Dir1", QAccessible::ListItem, "alpha", "No ROMs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        while (controls.Text1.text() != "a.mdl") // each case starts on a.mdl in the home
            click(child("ModLeft"));
        controls.Dir1.setPath(home.path());
        controls.Dir1.setListIndex(0); // alpha
        QApplication::processEvents();
        focusOn(c.focus);
        const std::vector<ToldFocus> told = toldDuring(c.act);
        if (!c.control) {
            EXPECT_TRUE(told.empty()) << told.front().name;
            continue;
        }
        ASSERT_FALSE(told.empty());
        for (const ToldFocus& focus : told)
            EXPECT_EQ(focus.control, &child(c.control)) << focus.name;
        EXPECT_EQ(told.back().role, c.role);
        if (c.name) {
            EXPECT_EQ(told.back().name, c.name);
        }
        if (c.description) {
            EXPECT_EQ(told.back().description, c.description);
        }
        EXPECT_EQ(QApplication::focusWidget(), &child(c.control));
    }
}

// Qt's own list items say the current row is focused whether or not the list has the focus.
TEST_F(AccessibilityTest, AListsCurrentItemIsFocusedOnlyWhileTheListHasTheFocus) {
    showActive();
    window().controls().Dir1.setListIndex(0);
    QApplication::processEvents();
    QAccessibleInterface& dir1 = readerOf(child("Dir1"));
    const int current = static_cast<QAbstractItemView&>(child("Dir1")).currentIndex().row();
    ASSERT_GE(current, 0);
    QAccessibleInterface* item = dir1.child(current);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name).toStdString(), "alpha");
    EXPECT_EQ(dir1.indexOfChild(item), current);
    EXPECT_TRUE(item->state().selected);
    focusOn("File1");
    EXPECT_FALSE(item->state().focused);
    focusOn("Dir1");
    EXPECT_TRUE(item->state().focused);
    for (int row = 0; row < dir1.childCount(); ++row)
        EXPECT_EQ(dir1.child(row)->state().focused, row == current) << row;
}

// Orca reads a shortcut from the third of "access key;path;shortcut", as GTK gives them.
TEST_F(AccessibilityTest, MenuItemsAreReadWithTheirShortcuts) {
    auto* bar = window().findChild<QMenuBar*>(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* item;
        const char* name;
        const char* shortcut;
        std::vector<const char*> bindings;
    };
    const Case cases[] = {
        {"mnuFileExit", "Exit", "Ctrl+X", {"x", "", "Ctrl+X"}},
        {"mnuEMUNext", "Next", "Ctrl+N", {"n", "", "Ctrl+N"}},
        {"mnuEMUPrev", "Previous", "Ctrl+P", {"p", "", "Ctrl+P"}},
        {"mnuEMUSave", "Save Settings", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto* action = window().findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr);
        // reached as a reader reaches it: from the menu it is in
        QMenu* menu = nullptr;
        for (QObject* shownIn : action->associatedObjects())
            if (auto* inMenu = qobject_cast<QMenu*>(shownIn))
                menu = inMenu;
        ASSERT_NE(menu, nullptr);
        QAccessibleInterface& list = readerOf(*menu);
        QAccessibleInterface* item = list.child(static_cast<int>(menu->actions().indexOf(action)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(item->text(QAccessible::Accelerator).toStdString(), c.shortcut);
        ASSERT_NE(item->actionInterface(), nullptr);
        QStringList bindings;
        for (const char* binding : c.bindings)
            bindings.push_back(QString::fromLatin1(binding));
        EXPECT_EQ(item->actionInterface()->keyBindingsForAction(
                      QAccessibleActionInterface::pressAction()),
                  bindings);
    }
    // one added later is read the same way
    QMenu* emulator = window().findChild<QMenu*>(QStringLiteral("mnuEMU"));
    QAction* later = emulator->addAction(QStringLiteral("&Later"));
    later->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    QAccessibleInterface* item =
        readerOf(*emulator).child(static_cast<int>(emulator->actions().indexOf(later)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(
        item->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        (QStringList{QStringLiteral("l"), QString(), QStringLiteral("Ctrl+L")}));
}

// A switch while an option's drop-down on page two is open: the box closes, and the focus goes
// to the nearest option shown, never to a page button.
TEST_F(AccessibilityTest, ASwitchWithADropDownOpenKeepsTheFocusAmongTheOptions) {
    showActive();
    click(child("ModRight"));
    click(child("ModRight")); // c.mdl: 32 options on four pages
    ASSERT_EQ(window().controls().Text1.text(), "c.mdl");
    click(child("CLineNext"));
    auto& list = static_cast<QComboBox&>(child("List1_11")); // "List 12", on page two
    ASSERT_TRUE(list.isVisible());
    focusOn("List1_11");
    list.showPopup();
    QApplication::processEvents();
    const std::vector<ToldFocus> told =
        toldDuring([&] { click(child("ModLeft")); }); // back to b.mdl, the box still open
    EXPECT_EQ(window().controls().Text1.text(), "b.mdl");
    EXPECT_FALSE(list.view()->isVisible());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), "List1_1"); // b's one list, the nearest shown
    ASSERT_FALSE(told.empty());
    for (const ToldFocus& f : told)
        EXPECT_EQ(f.control, focus) << f.name;
    EXPECT_EQ(told.back().description, "b.mdl");
    // a page turn says the page, on the button
    click(child("ModRight"));
    focusOn("CLineNext");
    const std::vector<ToldFocus> turned =
        toldDuring([&] { keyClick(child("CLineNext"), Qt::Key_Space); });
    ASSERT_FALSE(turned.empty());
    EXPECT_EQ(turned.back().control, &child("CLineNext"));
    EXPECT_EQ(turned.back().description, "Options page 2 of 4");
    EXPECT_EQ(child("pageNumber").accessibleName().toStdString(), "Options page 2 of 4");
}

// An emulator chosen from the menu is a switch as a step is: the focus stays among the options,
// the new emulator is told there, and the page number is the new emulator's.
TEST_F(AccessibilityTest, AnEmulatorChosenFromTheMenuIsToldAndItsPagesCounted) {
    showActive();
    focusOn("Check1_2"); // a's "Quiet": c has an option in its slot too
    Q_EMIT static_cast<QMenu&>(child("mnuEMU")).aboutToShow(); // the choices are made as it opens
    auto* choose = window().findChild<QAction*>(QStringLiteral("mnuEMUChoice3"));
    ASSERT_NE(choose, nullptr);
    const std::vector<ToldFocus> told = toldDuring([&] { choose->trigger(); });
    EXPECT_EQ(window().controls().Text1.text(), "c.mdl");
    EXPECT_EQ(QApplication::focusWidget(), &child("Check1_2"));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().description, "c.mdl");
    EXPECT_TRUE(child("pageNumber").isVisibleTo(&window()));
    EXPECT_EQ(child("pageNumber").accessibleName().toStdString(), "Options page 1 of 4");

    Q_EMIT static_cast<QMenu&>(child("mnuEMU")).aboutToShow();
    window().findChild<QAction*>(QStringLiteral("mnuEMUChoice1"))->trigger();
    EXPECT_EQ(window().controls().Text1.text(), "a.mdl");
    EXPECT_FALSE(child("pageNumber").isVisibleTo(&window()));
}

// Where the window goes on a screen's free area, for the layout's size at 96 dpi (496 x 395),
// with scroll bars 16 wide.
TEST(ScreenFit, TheWindowLiesOnTheScreenNeverLargerThanIt) {
    const QSize layout(496, 395);
    const QPoint place(85, 114);
    struct Case {
        const char* screen;
        QRect room;
        QRect window;
    };
    const Case cases[] = {
        {"large enough: where the layout puts it", {0, 0, 1920, 1080}, {85, 114, 496, 395}},
        {"800x600 with a panel at the top", {0, 40, 800, 560}, {85, 114, 496, 395}},
        {"too low at its place: moved up", {0, 0, 640, 480}, {85, 85, 496, 395}},
        {"smaller than the layout: its size, at its top left", {0, 0, 400, 300}, {0, 0, 400, 300}},
        {"three times the size on 1920x1080: a bar, no sideways scrolling",
         {0, 0, 640, 360},
         {0, 0, 512, 360}},
        {"too narrow alone", {0, 0, 480, 1000}, {0, 0, 480, 411}},
        {"a bar's width too wide for the screen", {0, 0, 500, 390}, {0, 0, 500, 390}},
        {"a second screen of another size", {1920, 0, 1024, 768}, {1920, 114, 496, 395}},
        {"a second screen above, smaller", {0, -300, 400, 300}, {0, -300, 400, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window::fitOnScreen(layout, place, c.room, 16), c.window) << c.screen;
}

// On a screen smaller than the window, the client area scrolls and the focus is always in sight.
TEST_F(AccessibilityTest, OnASmallScreenTheFocusedControlIsScrolledIntoView) {
    const QRect room(0, 0, 300, 200);
    window().fitTo(room);
    showActive();
    EXPECT_EQ(window().frameGeometry().size(), room.size());
    EXPECT_TRUE(room.contains(window().frameGeometry()));
    auto& area = *window().findChild<QScrollArea*>(QStringLiteral("clientArea"));
    for (const char* name : {"GO", "CLineNext", "Drive1", "exit", "Text4"}) {
        SCOPED_TRACE(name);
        QWidget& control = child(name);
        control.setFocus();
        QApplication::processEvents();
        const QRect shown(control.mapTo(area.viewport(), QPoint(0, 0)), control.size());
        EXPECT_TRUE(area.viewport()->rect().contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << " in " << area.viewport()->width() << "x" << area.viewport()->height();
    }
    // at the normal size nothing scrolls
    window().fitTo(QRect(0, 0, 1920, 1080));
    QApplication::processEvents();
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(area.viewport()->size(), child("client").size());
}

// The text of a long message scrolls in its box, whose buttons stay on the screen.
TEST_F(AccessibilityTest, AMessageBoxIsNeverLargerThanTheScreen) {
    showActive();
    std::string message = "cannot launch:";
    for (int i = 0; i < 19; ++i)
        message += "\n" + std::string(70, static_cast<char>('a' + i)) + " and more words to wrap";
    window().showUser(message);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QMessageBox* box = shownMessage(window());
    ASSERT_NE(box, nullptr);
    const QRect screen = box->screen()->availableGeometry();
    EXPECT_LE(box->frameGeometry().height(), screen.height());
    for (QAbstractButton* button : box->buttons()) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(onScreen)) << button->text().toStdString();
    }
    delete box;
}

// A dark theme's window colour would hide the captions' fixed colours: the window keeps the
// light standard one, and what names no colours takes the theme's text and background together.
TEST(WindowColours, TheWindowKeepsItsDesignedBackgroundUnderADarkTheme) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (auto [role, colour] : {std::pair{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                                {QPalette::WindowText, QColor(Qt::white)},
                                {QPalette::Button, QColor(0x45, 0x45, 0x45)},
                                {QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE)},
                                {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                                {QPalette::Text, QColor(Qt::white)}})
        dark.setColor(role, colour);
    QApplication::setPalette(dark);
    test::TempFolder home;
    home.write("a.mdl", test::modelText({"rom"}, "emu", 1, {{"Sound", "-s", {}}}));
    home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
    {
        const test::InFolder inHome(home.path());
        Pelox window;
        window.load();
        const QColor light = window.style()->standardPalette().color(QPalette::Window);
        EXPECT_EQ(window.palette().color(QPalette::Window), light);
        auto colourOf = [&](const char* name, QPalette::ColorRole role) {
            return window.findChild<QWidget*>(QString::fromLatin1(name))->palette().color(role);
        };
        EXPECT_EQ(colourOf("Label17", QPalette::WindowText), QColor(0x00, 0x00, 0xC0));
        EXPECT_EQ(colourOf("Check1_0", QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(colourOf("Check1_0", QPalette::Window), light);
        for (const char* button : {"exit", "ModRight", "CLineNext"}) {
            SCOPED_TRACE(button);
            EXPECT_EQ(colourOf(button, QPalette::Button), dark.color(QPalette::Button));
            EXPECT_EQ(colourOf(button, QPalette::ButtonText), dark.color(QPalette::ButtonText));
        }
        EXPECT_EQ(colourOf("ModLeft", QPalette::ButtonText), QColor(Qt::black)); // on white
        EXPECT_EQ(colourOf("ModLeft", QPalette::Button), QColor(Qt::white));
    }
    QApplication::setPalette(before);
}

} // namespace
