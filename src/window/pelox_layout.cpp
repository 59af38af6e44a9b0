/*
 * Builds the widgets of the window's client area and joins them to the front end. Static pieces
 * such as titles and rules come from tables; the interactive views are constructed over the
 * objects in controls_, so a view and the front end share one state. The window's builder makes
 * the two group boxes and passes each to a builder of its own, which fills it. Button clicks go
 * through run with a FrontEnd operation. Captions, tab order and one shadow line find widgets by
 * object name, and a name that is not found is passed over silently, so a rename must be made in
 * both places.
 */
#include "window/accessibility.h"
#include "window/byte_text.h"
#include "window/check_box_view.h"
#include "window/drive_list_view.h"
#include "window/file_list_view.h"
#include "window/folder_list_view.h"
#include "window/keyboard.h"
#include "window/line_view.h"
#include "window/list_box_view.h"
#include "window/look.h"
#include "window/pelox_window.h"
#include "window/text_box_view.h"
#include "window/window_drag.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// The controls of the window and of its two frames, with their places in twips.
namespace pelox::window {
namespace {

// The flags after the size are bold, then italic; one left out is false, so PlainBold is bold and
// upright.
constexpr FontSpec Plain{"MS Sans Serif", QFont::SansSerif, 8.25};
constexpr FontSpec PlainBold{"MS Sans Serif", QFont::SansSerif, 8.25, true};
constexpr FontSpec SmallTitle{"MS Sans Serif", QFont::SansSerif, 8.25, true, true};
constexpr FontSpec Heading{"MS Sans Serif", QFont::SansSerif, 9.75, true, true};
constexpr FontSpec Logo{"MS Sans Serif", QFont::SansSerif, 24, true, true};
// A symbol character set here only ever meant the look of the digits: any sans will do.
constexpr FontSpec LogoDigits{"Arial Alternative", QFont::SansSerif, 24, true, true};
constexpr FontSpec SmallLogoDigits{"Arial Alternative", QFont::SansSerif, 9.75, true, true};
// Also the font of Label3, which heads the lower part of the option frame as a title heads a
// frame.
constexpr FontSpec FrameTitle{"Arial", QFont::SansSerif, 9.75, true, true};
constexpr FontSpec Fixed{"Courier New", QFont::Monospace, 8.25};

const QColor Black(0x00, 0x00, 0x00);
const QColor Green(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
// For the copies set slightly aside from a title or line to look like its shadow.
const QColor Shadow(0x40, 0x40, 0x40);
const QColor White(0xFF, 0xFF, 0xFF);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor DarkBlue(0x00, 0x00, 0xC0);
const QColor LightGrey(0xE0, 0xE0, 0xE0);

// In twips, 1440 to the inch, so 15 make a pixel at 96 dpi. The origin is the parent's top left
// corner: a control in a frame counts from the frame, not from the window. Negative values are
// allowed, as in Label6.
struct Place {
    int x, y, width, height;
};

// One row of a label table. The fields after font have defaults, but they are filled in order: a
// row that sets shadow must write transparent too, as Label5 does.
struct LabelSpec {
    const char* name;
    Place place;
    const char* caption;
    QColor colour;
    FontSpec font;
    bool transparent = true;
    // Marks the dark copy of a title: addLabels puts it at the bottom of the stack and hides it
    // from screen readers.
    bool shadow = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

// The ends are in twips and may lie outside the parent or run right to left, as in Line3; width
// goes to LineView without conversion.
struct LineSpec {
    const char* name;
    int x1, y1, x2, y2;
    int width;
    QColor colour;
};

// Captions here are read with fromLatin1, so keep them to ASCII: a character that takes two bytes
// in UTF-8 would show as two.
const char* const Notice = "v0.01 - an emulator front end, free software";

// Gives a new widget its name, place and font and returns it in its own type, so making and
// placing fit in one expression. The widget must already have its parent, as the place is relative
// to it.
template <class Widget>
Widget* placed(Widget* widget, const char* name, const Twips& twips, Place place,
               const FontSpec& font) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(twips.rect(place.x, place.y, place.width, place.height));
    // Set on every widget placed here, since a child without a font takes its parent's: in a frame
    // that would be the bold italic of the title.
    widget->setFont(makeFont(font));
    return widget;
}

void addLabels(QWidget& parent, const Twips& twips, WindowDrag& drag,
               std::initializer_list<LabelSpec> labels) {
    std::vector<QLabel*> shadows;
    for (const LabelSpec& entry : labels) {
        auto* label = placed(new QLabel(QString::fromLatin1(entry.caption), &parent), entry.name,
                             twips, entry.place, entry.font);
        label->setAlignment(entry.alignment);
        setTextColour(*label, entry.colour);
        label->setAutoFillBackground(!entry.transparent);
        // The window has no title bar to take hold of, so the labels are given to the drag as the
        // bare client area is.
        drag.watch(*label);
        if (entry.shadow) {
            shadows.push_back(label);
            // Without this a reader would come upon the same title twice.
            hideFromAccessibility(*label);
        }
    }
    // Each call sends its label below all its siblings, so a shadow may stand after its coloured
    // copy in the table and still end up under it.
    for (QLabel* shadow : shadows)
        shadow->lower(); // under the coloured copy it is offset from
}

void addLines(QWidget& parent, const Twips& twips, std::initializer_list<LineSpec> lines) {
    for (const LineSpec& entry : lines) {
        auto* line = new LineView(&parent, twips.point(entry.x1, entry.y1),
                                  twips.point(entry.x2, entry.y2), entry.width, entry.colour);
        // buildWindowControls finds Line6 by this name.
        line->setObjectName(QString::fromLatin1(entry.name));
    }
}

// The caption is read from the control once, here. Clicks are not connected: the caller does that
// with the button it gets back.
QPushButton* addButton(QWidget& parent, const Twips& twips, const char* name,
                       const controls::Button& button, Place place, const FontSpec& font) {
    auto* widget =
        placed(new QPushButton(textOfBytes(button.caption), &parent), name, twips, place, font);
    // The theme's face and text together, unless it names colours of its own: a frame's title
    // colour must not reach it.
    const QPalette theme = QApplication::palette(widget);
    // This palette has already inherited from the parent. In a frame its ButtonText is yellow, set
    // by addFrame through setTextColour, and the page buttons would be written in it.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::ButtonText})
        palette.setColor(role, theme.color(role));
    // A caller that wants other colours must set them after this call, as is done for ModLeft and
    // GO.
    widget->setPalette(palette);
    clickOnEnter(*widget);
    return widget;
}

// The frame comes back empty but already sized, which buildOptionFrame needs when it measures from
// the right edge.
QGroupBox* addFrame(QWidget& parent, const Twips& twips, WindowDrag& drag, const char* name,
                    const char* caption, Place place) {
    auto* frame = placed(new QGroupBox(QString::fromLatin1(caption), &parent), name, twips, place,
                         FrameTitle);
    setTextColour(*frame, Yellow); // the title; every child sets its own colours
    drag.watch(*frame);
    return frame;
}

// Makes a list view over control, which must outlive it. View is named by the caller and must take
// the control and a parent; Control is deduced. With shown false the view exists but stays hidden,
// as File2 and File3 do.
template <class View, class Control>
View* addListing(QWidget& parent, const Twips& twips, const char* name, Control& control,
                 Place place, const FontSpec& font, bool shown) {
    auto* view = placed(new View(control, &parent), name, twips, place, font);
    // 240 twips are a sixth of an inch: 16 pixels at 96 dpi.
    view->setIconSize(QSize(twips.x(240), twips.y(240))); // rows as tall as the text
    setColours(*view, Black, Green);
    // The explicit hide matters: a child merely not shown yet would appear along with its parent.
    view->setVisible(shown);
    return view;
}

// The label that captions control, tied to it: a reader reaches the control from its caption.
void tieCaption(QWidget& parent, const char* label, QWidget& control) {
    // label is an object name, not the caption's words. The label must already exist and be a
    // direct child of parent, or the control is left without a buddy.
    if (auto* caption =
            parent.findChild<QLabel*>(QString::fromLatin1(label), Qt::FindDirectChildrenOnly))
        caption->setBuddy(&control);
}

// A null argument leaves that text as it was.
void describe(QWidget& control, const char* name, const char* description) {
    if (name)
        control.setAccessibleName(QString::fromLatin1(name));
    if (description)
        control.setAccessibleDescription(QString::fromLatin1(description));
}

// Tab follows the window as it reads: the lists along the top, the emulator with GO and Exit
// under them, the folder boxes beside those, then the options' column on the right.
void orderTabs(QWidget& window) {
    std::vector<QWidget*> order;
    auto add = [&](const std::string& name) {
        // A missing name drops out and its neighbours are linked to each other.
        if (auto* widget = window.findChild<QWidget*>(QString::fromStdString(name)))
            order.push_back(widget);
    };
    for (const char* name : {"Drive1", "Dir1", "File1", "ModLeft", "Text1", "ModRight", "GO",
                             "exit", "Text3", "Text4"})
        add(name);
    // The slots of every page go in, each check box before its list. Tab skips hidden widgets, so
    // the chain need not be rebuilt when the page turns.
    for (int k = 0; k < controls::Controls::SlotCount; ++k) {
        add("Check1_" + std::to_string(k));
        add("List1_" + std::to_string(k));
    }
    add("CLinePrev");
    add("CLineNext");
    // Each call puts the second widget right after the first, so the pairs are linked from front
    // to back: A to B, then B to C.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace

// Runs once, from the constructor. It also sets folderList_ and, through buildOptionFrame,
// pageNumber_, which showPageNumber uses unchecked, so it must come before the first load or run.
void Pelox::buildWindowControls() {
    QWidget& w = *client_;
    // A shadow lies to the left of its title and below it: Label5 at 75, 90 against Label11 at
    // 105, 75 is two pixels left and one down at 96 dpi. Move both rows together.
    addLabels(w, twips_, *drag_,
              {
                  {"Label11", {105, 75, 615, 255}, "Drive", Yellow, Heading},
                  {"Label5", {75, 90, 660, 255}, "Drive", Shadow, Heading, true, true},
                  {"Label9", {705, 75, 1530, 255}, "and Directory", Yellow, Heading},
                  {"Label1", {675, 90, 1575, 255}, "and Directory", Shadow, Heading, true, true},
                  {"Label10", {2445, 75, 1305, 255}, "Rom Name", Yellow, Heading},
                  {"Label2", {2415, 90, 1320, 255}, "Rom Name", Shadow, Heading, true, true},
                  {"Label6", {4785, -45, 2055, 495}, "Pelox", Red, Logo},
                  {"Label12", {4725, 0, 2205, 495}, "Pelox", Shadow, Logo, true, true},
                  {"Label8", {6405, 120, 855, 495}, "95", Red, LogoDigits},
                  {"Label13", {6360, 165, 735, 495}, "95", Shadow, LogoDigits, true, true},
                  {"Label7", {6885, 360, 915, 255}, "v0.01", White, SmallTitle},
                  {"Label14", {150, 5370, 780, 285}, "Pelox", Red, SmallTitle, false},
                  {"Label15", {765, 5430, 390, 390}, "95", Red, SmallLogoDigits},
                  {"Label4", {1125, 5400, 6330, 255}, Notice, Yellow, PlainBold},
              });
    // Line2 and Line3 reach beyond both sides of the 7440 twips of the client area and are cut off
    // there, so they cross its whole width.
    addLines(w, twips_,
             {
                 {"Line5", 4785, 480, 6305, 480, 3, Red},
                 {"Line6", 4755, 510, 6275, 510, 3, Shadow},
                 {"Line7", 180, 5565, 735, 5565, 2, Red},
                 {"Line2", -30, 0, 10635, 0, 1, Blue},
                 {"Line3", 10620, 15, -45, 15, 1, White},
             });
    // LineSpec has no shadow flag, so the shadow of Line5 is treated by hand as addLabels treats a
    // label's.
    if (QWidget* shadow = w.findChild<QWidget*>(QStringLiteral("Line6"))) {
        shadow->lower();
        hideFromAccessibility(*shadow);
    }

    QPushButton* modLeft =
        addButton(w, twips_, "ModLeft", controls_.ModLeft, {90, 4185, 165, 285}, Plain);
    setColours(*modLeft, White, Black);
    // run compares the text of this control before and after an operation to see whether the
    // emulator was switched.
    auto* text1 = placed(new TextBoxView(controls_.Text1, &w), "Text1", twips_,
                         {270, 4170, 1500, 300}, Plain);
    setColours(*text1, Black, Green);
    QPushButton* modRight =
        addButton(w, twips_, "ModRight", controls_.ModRight, {1785, 4170, 165, 285}, Plain);

    auto* drive1 = placed(new DriveListView(controls_.Drive1, &w), "Drive1", twips_,
                          {45, 330, 2220, 315}, Plain);
    setColours(*drive1, Black, Green);
    auto* dir1 = addListing<FolderListView>(w, twips_, "Dir1", controls_.Dir1,
                                            {60, 660, 2220, 3390}, Plain, true);
    auto* file1 = addListing<FileListView>(w, twips_, "File1", controls_.File1,
                                           {2355, 345, 2325, 3630}, Fixed, true);
    // Opening a file does the same as clicking GO.
    file1->setOpenAction([this] { run("GO", &frontend::FrontEnd::launch); });
    // tellRomCount asks this list for the focus, so the pointer is set before the signal is
    // connected.
    folderList_ = dir1;
    // Two steps, as the files may arrive later than the change of folder: change marks the count
    // as due, and updated tells it once File1 no longer waits. An update with no count due says
    // nothing.
    controls_.Dir1.change.connect([this] { tellRomCount(); });
    controls_.File1.updated.connect([this] { sayRomCount(); });
    addListing<FileListView>(w, twips_, "File2", controls_.File2, {7425, 5550, 120, 225}, Plain,
                             false);

    QPushButton* go = addButton(w, twips_, "GO", controls_.GO, {90, 4785, 900, 285}, PlainBold);
    // The style sheet below names no text colour, so the black still comes from this palette.
    setColours(*go, Blue, Black);
    // the style would draw the face as a lighter gradient of its colour: the face is this blue
    go->setStyleSheet(QStringLiteral("QPushButton { background-color: #0000FF;"
                                     " border: 2px outset #6060FF; }"
                                     " QPushButton:pressed { border-style: inset; }"));
    QPushButton* exit =
        addButton(w, twips_, "exit", controls_.exit, {1050, 4785, 900, 285}, PlainBold);

    // "Drive" and "and Directory" read as one caption over the two lists: each half names one
    tieCaption(w, "Label11", *drive1);
    // The coloured labels are tied, not their shadows, which readers do not see.
    tieCaption(w, "Label9", *dir1);
    tieCaption(w, "Label10", *file1);
    describe(*drive1, nullptr, "The drive whose folders the list below shows");
    // Named outright, since its caption "and Directory" is only half a phrase by itself.
    describe(*dir1, "Directory", "The folders of the drive; Enter opens the highlighted one");
    describe(
        *file1, "Rom Name",
        "The files of the open folder that the emulator takes; Enter starts the highlighted one");
    describe(*text1, "Emulator", "The model file of the current emulator");
    describe(*modLeft, "Previous emulator", nullptr);
    describe(*modRight, "Next emulator", nullptr);
    describe(*go, nullptr, "Starts the emulator on the chosen ROM with the ticked options");
    describe(*exit, nullptr, "Saves the settings and ends Pelox");

    buildDirectories(
        *addFrame(w, twips_, *drag_, "Directories", "Directory Config", {2010, 4050, 2700, 1320}));
    buildOptionFrame(
        *addFrame(w, twips_, *drag_, "Frame1", "Command Line Options", {4755, 540, 2655, 4830}));

    using frontend::FrontEnd;
    // Go through run rather than calling FrontEnd directly: run also keeps the focus, refreshes
    // the page number and announces a new emulator or page.
    connect(modLeft, &QPushButton::clicked, this,
            [this] { run("ModLeft", &FrontEnd::previousEmulator); });
    connect(modRight, &QPushButton::clicked, this,
            [this] { run("ModRight", &FrontEnd::nextEmulator); });
    connect(go, &QPushButton::clicked, this, [this] { run("GO", &FrontEnd::launch); });
    connect(exit, &QPushButton::clicked, this, [this] { run("exit", &FrontEnd::saveAndEnd); });

    // Must follow both frames, whose controls it looks up. The search from the window reaches them
    // because the constructor has already put client_ into the scroll area.
    orderTabs(*this);
    new FocusMark(*client_);
}

// Two captioned boxes, the second pair 525 twips below the first: 210 and 420 become 735 and 945.
void Pelox::buildDirectories(QWidget& frame) {
    addLabels(frame, twips_, *drag_,
              {
                  {"Label17", {45, 210, 2610, 240}, "Temporary Directory", DarkBlue, PlainBold},
                  {"Label18", {30, 735, 2610, 240}, "Emulator Directory", DarkBlue, PlainBold},
              });
    auto* text3 = placed(new TextBoxView(controls_.Text3, &frame), "Text3", twips_,
                         {30, 420, 2625, 315}, Fixed);
    setColours(*text3, Black, Yellow);
    auto* text4 = placed(new TextBoxView(controls_.Text4, &frame), "Text4", twips_,
                         {30, 945, 2625, 315}, Fixed);
    setColours(*text4, Black, Yellow);
    // The search starts at the frame, because tieCaption looks at direct children and these labels
    // are not children of client_.
    tieCaption(frame, "Label17", *text3);
    tieCaption(frame, "Label18", *text4);
    describe(*text3, nullptr, "Where the launcher keeps its log; not stored");
    describe(*text4, nullptr, "The folder of the emulator's program");
}

void Pelox::buildOptionFrame(QWidget& frame) {
    // Four pages of eight slots share the same eight rows.
    for (int k = 0; k < controls::Controls::SlotCount; ++k) {
        // Slot 9 gets row 1, so its check box is at 720 and its list at 960, exactly over those of
        // slot 1. Row 7 ends at 3840 + 255 = 4095, just above Label3 at 4170: a ninth row would
        // not fit.
        const int row = k % 8;
        const std::string number = std::to_string(k);
        // The joined name is a temporary that lives until this statement ends; placed copies it
        // into a QString before then. orderTabs builds the same names from the same numbers.
        auto* check =
            placed(new CheckBoxView(controls_.Check1[static_cast<std::size_t>(k)], &frame),
                   ("Check1_" + number).c_str(), twips_, {120, 240 + 480 * row, 2175, 255}, Plain);
        // Replaces the yellow inherited from the frame; the background is left alone.
        setTextColour(*check, Black);
        auto* list =
            placed(new ListBoxView(controls_.List1[static_cast<std::size_t>(k)], &frame),
                   ("List1_" + number).c_str(), twips_, {240, 480 + 480 * row, 2295, 255}, Plain);
        setColours(*list, Black, Green);
        labelWith(*list, *check); // read as its item, captioned by its option's check box
    }
    // Both flags are written out because the alignment comes after them.
    addLabels(frame, twips_, *drag_,
              {
                  {"Label3",
                   {120, 4170, 1575, 255},
                   "Window Control",
                   Yellow,
                   FrameTitle,
                   false,
                   false,
                   Qt::AlignHCenter | Qt::AlignTop},
              });
    // Blue with light grey 15 twips below it, so the pair looks like one engraved rule across the
    // frame.
    addLines(frame, twips_,
             {
                 {"Line1", 0, 4275, 2640, 4275, 1, Blue},
                 {"Line4", 15, 4290, 2625, 4290, 1, LightGrey},
             });
    QPushButton* previous = addButton(frame, twips_, "CLinePrev", controls_.CLinePrev,
                                      {240, 4440, 975, 315}, PlainBold);
    QPushButton* next = addButton(frame, twips_, "CLineNext", controls_.CLineNext,
                                  {1455, 4440, 975, 315}, PlainBold);
    addListing<FileListView>(frame, twips_, "File3", controls_.File3, {2625, 2025, 135, 255}, Plain,
                             false);
    // The page on the title's line, at its right end: the layout has no place for it, and
    // there it moves nothing.
    pageNumber_ = new QLabel(&frame);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setFont(makeFont(PlainBold));
    pageNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(*pageNumber_, Yellow);
    // Measured with the frame's font, not the label's own, so that the number is centred on the
    // line of the title.
    const int titleHeight = QFontMetrics(frame.font()).height();
    // Starts 600 twips from the right edge and is 540 wide, which leaves 60 free: four pixels at
    // 96 dpi.
    pageNumber_->setGeometry(frame.width() - twips_.x(600), 0, twips_.x(540), titleHeight);
    // It has no text yet; showPageNumber fills it and shows it when there is more than one page.
    pageNumber_->hide();
    describe(*previous, "Previous options page", nullptr);
    describe(*next, "Next options page", nullptr);

    using frontend::FrontEnd;
    connect(previous, &QPushButton::clicked, this,
            [this] { run("CLinePrev", &FrontEnd::previousPage); });
    connect(next, &QPushButton::clicked, this, [this] { run("CLineNext", &FrontEnd::nextPage); });
}

} // namespace pelox::window
