#include "window/pelox_window.h"

#include "platform/folders.h"
#include "window/accessibility.h"
#include "window/artwork.h"
#include "window/box_fit.h"
#include "window/byte_text.h"
#include "window/drive_watch.h"
#include "window/folder_watch.h"
#include "window/gather.h"
#include "window/kept_focus.h"
#include "window/launch_watch.h"
#include "window/look.h"
#include "window/message_text.h"
#include "window/report.h"
#include "window/screen_fit.h"
#include "window/window_drag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <chrono>

namespace pelox::window {

Pelox::Pelox()
    // No border and so no title bar: nothing to maximise with. (Asking for a minimise button
    // here would bring the frame back.)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), frontEnd_(controls_, *this),
      twips_(logicalDpiX(), logicalDpiY()), scroll_(new QScrollArea(this)), client_(new QWidget),
      menuBar_(new QMenuBar(this)), drag_(new WindowDrag(*this)) {
    installAccessibility(); // before a reader asks for any of the controls
    setObjectName(QStringLiteral("Pelox"));
    setWindowTitle(QStringLiteral("Pelox 95"));
    setWindowIcon(peloxIcon());
    setCursor(peloxCursor());
    setFont(makeFont(defaultFontSpec()));
    // The captions' fixed colours were made for the light standard window colour: a dark
    // theme's would hide them. What names no colours of its own takes the theme's pairs.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, style()->standardPalette().color(QPalette::Window));
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    buildMenus();
    menuHeight_ = menuBar_->sizeHint().height();
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(twips_.rect(0, 0, 7440, 5595).size());
    // Larger than the screen (a large scale or font), the client area scrolls.
    scroll_->setObjectName(QStringLiteral("clientArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus); // Tab goes round the controls alone
    seeThrough(*scroll_);
    scroll_->setWidget(client_);
    drag_->watch(*client_);
    buildWindowControls();
    // the reader's threads ask for a turn of this window's event loop to hand over their answers
    controls_.reader.setWake(
        [this] { QMetaObject::invokeMethod(this, &Pelox::takeReadings, Qt::QueuedConnection); });
    folderWatch_ = new FolderWatch(controls_.Dir1, controls_.File1, this);
    new DriveWatch(controls_.Drive1, controls_.Dir1, controls_.File1, this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !client_->isAncestorOf(now))
            return;
        // the whole control, where Qt would show a text box's cursor alone
        const QRect shown(now->mapTo(client_, QPoint(0, 0)), now->size());
        scroll_->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 1,
                               shown.height() / 2 + 1);
    });

    const QPoint place = twips_.point(1275, 1710);
    const QScreen* screen = QGuiApplication::screenAt(place);
    fitTo(screen ? screen->availableGeometry()
                 : QGuiApplication::primaryScreen()->availableGeometry());
}

void Pelox::fitTo(const QRect& room) {
    fitTo(room, twips_.point(1275, 1710));
}

void Pelox::fitTo(const QRect& room, QPoint place) {
    const QSize layout(client_->width(), menuHeight_ + client_->height());
    const QRect shown =
        fitOnScreen(layout, place, room, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    menuBar_->setGeometry(0, 0, shown.width(), menuHeight_);
    scroll_->setGeometry(0, menuHeight_, shown.width(), shown.height() - menuHeight_);
    setFixedSize(shown.size());
    move(shown.topLeft());
}

// Moved onto a screen of another size, the window fits that one, where it is.
void Pelox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (screenWatched_ || !windowHandle())
        return;
    screenWatched_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
        if (screen)
            fitTo(screen->availableGeometry(), pos());
    });
}

// The children go first, while the controls they show still exist.
Pelox::~Pelox() {
    controls_.reader.setWake(nullptr); // a thread still held must not reach a window gone
    leaving_ = true;
    if (!ending_)
        run("save on leaving", &frontend::FrontEnd::saveOnClosing);
    delete scroll_;
    delete menuBar_;
}

void Pelox::load() {
    guarded("start-up", [&] { frontEnd_.startUp(); });
    showPageNumber();
}

// What the operation changed where the user cannot see it is told where the focus is: the new
// emulator after a switch, the page after a page turn.
void Pelox::run(std::string_view what, void (frontend::FrontEnd::*operation)()) {
    run(what, [&] { (frontEnd_.*operation)(); });
}

void Pelox::run(std::string_view what, const std::function<void()>& operation) {
    romCountDue_ = false; // the user has gone on to something else
    const std::string emulator = controls_.Text1.text();
    const int page = frontEnd_.state().PageStart;
    {
        const KeptFocus kept(*this);
        ++operating_;
        guarded(what, operation);
        --operating_;
        showPageNumber();
    }
    if (leaving_ || ending_)
        return;
    if (controls_.Text1.text() != emulator)
        announce(textOfBytes(controls_.Text1.text()));
    else if (frontEnd_.state().PageStart != page)
        announce(pageNumber_->accessibleName());
}

// "Options page 2 of 3", on the line of the frame's title, where no control stands.
void Pelox::showPageNumber() {
    using frontend::PageSize;
    const int pages = std::max(1, (frontEnd_.state().optionCount() + PageSize - 1) / PageSize);
    const int page = std::clamp((frontEnd_.state().PageStart - 1) / PageSize + 1, 1, pages);
    pageNumber_->setText(QStringLiteral("%1/%2").arg(page).arg(pages));
    pageNumber_->setAccessibleName(QStringLiteral("Options page %1 of %2").arg(page).arg(pages));
    pageNumber_->setVisible(pages > 1);
}

// After the user opened a folder: how many ROMs the list beside it holds, once its reading is in.
void Pelox::tellRomCount() {
    if (operating_ > 0 || !folderList_ || !folderList_->hasFocus())
        return;
    romCountDue_ = true;
    sayRomCount();
}

void Pelox::sayRomCount() {
    if (!romCountDue_ || controls_.File1.waiting())
        return;
    romCountDue_ = false;
    QTimer::singleShot(0, this, [this] {
        const int count = controls_.File1.listCount();
        announce(count == 0   ? QStringLiteral("No ROMs")
                 : count == 1 ? QStringLiteral("1 ROM")
                              : QStringLiteral("%1 ROMs").arg(count));
    });
}

// What the reader's threads found goes into the controls here, on the window's thread; not under
// a question asked in the middle of a save, whose lists must stay as they are.
void Pelox::takeReadings() {
    if (Gather::held()) {
        QTimer::singleShot(100, this, &Pelox::takeReadings);
        return;
    }
    guarded("take in what a folder's reading found", [&] { controls_.reader.service(); });
}

void Pelox::tellUser(const std::string& message) {
    reportLine(message);
    showUser(message);
}

void Pelox::showUser(const std::string& message) {
    if (leaving_)
        return;
    guarded("show a message", [&] {
        const BoxText shown = boxText(message);
        auto* box =
            new QMessageBox(QMessageBox::Warning, windowTitle(), shown.text, QMessageBox::Ok, this);
        box->setTextFormat(Qt::RichText);
        if (!shown.whole)
            box->setDetailedText(textOfBytes(message));
        box->setObjectName(QStringLiteral("message"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        keepOnScreen(*box);
        box->open(); // no nested event loop: the operation that told it runs on to its end
    });
}

// The one box that waits: the save cannot go on until it knows. Escape keeps the file, the
// answer that overwrites nothing.
frontend::Host::ChangedFileAnswer Pelox::askAboutChangedFile(const std::string& path) {
    const std::string changed =
        platform::lastComponent(path) + " was changed by another program since Pelox read it";
    ChangedFileAnswer answer = ChangedFileAnswer::Keep;
    if (!leaving_) {
        guarded("ask about a changed file", [&] {
            QMessageBox box(QMessageBox::Question, windowTitle(),
                            textOfBytes(changed + ".\n\nSave the settings of this window over it, "
                                                  "or keep the file as the other program left "
                                                  "it?"),
                            QMessageBox::NoButton, this);
            box.setObjectName(QStringLiteral("question"));
            box.setInformativeText(textOfBytes("The file is " + path + "."));
            QPushButton* over =
                box.addButton(QStringLiteral("&Save over it"), QMessageBox::AcceptRole);
            QPushButton* keep =
                box.addButton(QStringLiteral("&Keep the file"), QMessageBox::RejectRole);
            over->setObjectName(QStringLiteral("saveOver"));
            keep->setObjectName(QStringLiteral("keep"));
            box.setDefaultButton(keep);
            box.setEscapeButton(keep);
            keepOnScreen(box);
            asking_ = true;
            const Gather::Hold noReReadsUnderTheSave;
            const HeardFocus read; // the question comes in the middle of a switch or a close
            box.exec();
            if (box.clickedButton() == over)
                answer = ChangedFileAnswer::SaveOver;
        });
    }
    asking_ = false; // however the box ended
    reportLine(changed + (answer == ChangedFileAnswer::SaveOver ? "; saved over it"
                                                                : "; it is left as it was"));
    return answer;
}

void Pelox::watchLaunch(int reportChannel) {
    watchReportChannel(*this, reportChannel,
                       [this](const std::string& message) { tellUser(message); });
}

QMessageBox* Pelox::shownMessage() const {
    for (QMessageBox* box : findChildren<QMessageBox*>(QStringLiteral("message")))
        if (box->isVisible())
            return box;
    return nullptr;
}

// A box still open (a save that failed) is read first: the program ends once it is closed.
void Pelox::endProgram() {
    ending_ = true;
    if (QMessageBox* box = shownMessage()) {
        connect(box, &QMessageBox::finished, this, &Pelox::endProgram, Qt::QueuedConnection);
        return;
    }
    close();
    QCoreApplication::quit();
}

void Pelox::closeAsAsked() {
    if (endAsked_)
        return;
    endAsked_ = true;
    closeOnceAnswered();
}

void Pelox::closeOnceAnswered() {
    if (asking_) {
        QTimer::singleShot(std::chrono::milliseconds(50), this, &Pelox::closeOnceAnswered);
        return;
    }
    if (ending_ || !isVisible())
        return; // closing already
    for (QMessageBox* box : findChildren<QMessageBox*>(QStringLiteral("message")))
        box->close();
    close();
}

void Pelox::saveForSession() {
    const QScopedValueRollback noBoxes(leaving_, true);
    run("save for the session", &frontend::FrontEnd::saveSettings);
}

void Pelox::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    if (asking_) {
        event->ignore(); // the question is answered first; that close asks nothing more
        return;
    }
    run("save on closing", &frontend::FrontEnd::saveOnClosing);
    if (shownMessage()) {
        event->ignore(); // the window stays under the box until it is read
        endProgram();
        return;
    }
    event->accept();
}

} // namespace pelox::window
