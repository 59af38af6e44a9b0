// The window as a screen reader and a keyboard user meet it: names, roles and relations read
// through Qt's accessibility interface, Tab, Enter and Escape, and the focus mark.
#include "platform/texts.h"
#include "support/cannot_run.h"
#include "support/front_end_fixture.h"
#include "support/reads.h"
#include "support/temp_folder.h"
#include "support/widget_input.h"
#include "window/pelox_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace pelox;
using test::click;
using test::crlf;
using test::keyClick;
using window::Pelox;

namespace {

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
        home.write("pelox.ini", crlf({"h", "homedir= " + home.path(), " 1 "}));
        home.makeFolder("alpha");
        home.write("game.rom", "x");
        home.write(platform::launcherFileName(),
                   "not a program"); // GO gets as far as its message box
        inFolder_.emplace(home.path());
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
    }

    Pelox& window() { return *window_; }

    QWidget& child(const char* name) {
        auto* widget = window_->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }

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
        QApplication::setActiveWindow(window_.get());
        QApplication::processEvents();
    }

    QMessageBox* shownMessage() {
        for (QMessageBox* box : window_->findChildren<QMessageBox*>(QStringLiteral("message")))
            if (box->isVisible())
                return box;
        return nullptr;
    }

    test::TempFolder home;

private:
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
        {"Drive1", QAccessible::ComboBox, "Drive"},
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
        {"List1_1", QAccessible::ComboBox, "Speed"},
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
        EXPECT_EQ(reader.text(QAccessible::Name).toStdString(), c.name);
    }
    EXPECT_EQ(readerOf(window()).role(), QAccessible::Window);
    EXPECT_EQ(readerOf(window()).text(QAccessible::Name).toStdString(), "Pelox 95");
    // a value, and a word on what the less obvious ones do
    EXPECT_EQ(readerOf(child("Text1")).text(QAccessible::Value).toStdString(), "a.mdl");
    for (const char* widget : {"Drive1", "Dir1", "File1", "Text1", "Text3", "Text4", "GO", "exit"})
        EXPECT_FALSE(readerOf(child(widget)).text(QAccessible::Description).isEmpty()) << widget;
}

TEST_F(AccessibilityTest, ADropDownIsReadAsItsCaptionWithTheChosenItemAsValue) {
    QAccessibleInterface& speed = readerOf(child("List1_1"));
    EXPECT_EQ(speed.text(QAccessible::Value).toStdString(), "Fast one");
    window().controls().List1[1].setListIndex(1);
    for (QAccessible::Text which : {QAccessible::Name, QAccessible::Value}) {
        EXPECT_EQ(speed.text(which).toStdString(),
                  which == QAccessible::Name ? "Speed" : "Slow one");
    }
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
    EXPECT_EQ(names(), (std::vector<std::string>{"Sound", "Speed", "Speed", "Emulator"}));
    click(child("ModRight"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Loud", "Colour", "Colour", "Emulator"}));
    EXPECT_EQ(readerOf(child("Text1")).text(QAccessible::Value).toStdString(), "b.mdl");
    window().controls().List1[1].setListIndex(0);
    EXPECT_EQ(readerOf(child("List1_1")).text(QAccessible::Value).toStdString(), "Red");
    click(child("ModLeft"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Sound", "Speed", "Speed", "Emulator"}));
}

TEST_F(AccessibilityTest, CaptionsAreTiedToTheirControlsAndShadowsAreLeftOut) {
    auto labelsOf = [&](const char* widget) {
        std::vector<std::string> labels;
        for (const auto& [label, relation] : readerOf(child(widget)).relations(QAccessible::Label))
            labels.push_back(label->object()->objectName().toStdString());
        return labels;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(labelsOf("Drive1"), Names{"Label11"});
    EXPECT_EQ(labelsOf("Text3"), (Names{"Label17", "Directories"})); // the frame's title too
    EXPECT_EQ(labelsOf("Text4"), (Names{"Label18", "Directories"}));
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
    EXPECT_EQ(childrenOf(window()), (Names{"client", "menuBar"}));
}

TEST_F(AccessibilityTest, TabFollowsTheReadingOrder) {
    showActive();
    child("Drive1").setFocus();
    std::vector<std::string> order;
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
        QMessageBox* box = shownMessage();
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
    QMessageBox* box = shownMessage();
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
    EXPECT_EQ(shownMessage(), nullptr);
}

TEST_F(AccessibilityTest, F10OpensTheMenus) {
    showActive();
    child("Text3").setFocus();
    keyClick(child("Text3"), Qt::Key_F10);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), "mnuFile");
    menu->close();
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
        EXPECT_EQ(mark->geometry(), QRect(control.mapTo(&window(), QPoint(0, 0)), control.size()));
        EXPECT_EQ(window().children().last(), mark) << "drawn over everything";
        const QImage shown = window().grab().toImage();
        const QPoint corner = mark->geometry().topLeft();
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
    EXPECT_EQ(mark->geometry(), QRect(focus->mapTo(&window(), QPoint(0, 0)), focus->size()));
}

} // namespace
