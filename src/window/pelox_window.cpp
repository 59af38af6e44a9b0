#include "window/pelox_window.h"

#include "platform/folders.h"
#include "window/accessibility.h"
#include "window/artwork.h"
#include "window/byte_text.h"
#include "window/drive_watch.h"
#include "window/folder_watch.h"
#include "window/gather.h"
#include "window/launch_watch.h"
#include "window/look.h"
#include "window/message_text.h"
#include "window/report.h"
#include "window/window_drag.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace pelox::window {

Pelox::Pelox()
    // No border and so no title bar: nothing to maximise with. (Asking for a minimise button
    // here would bring the frame back.)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), frontEnd_(controls_, *this),
      twips_(logicalDpiX(), logicalDpiY()), client_(new QWidget(this)),
      menuBar_(new QMenuBar(this)), drag_(new WindowDrag(*this)) {
    installAccessibility(); // before a reader asks for any of the controls
    setObjectName(QStringLiteral("Pelox"));
    setWindowTitle(QStringLiteral("Pelox 95"));
    setWindowIcon(peloxIcon());
    setCursor(peloxCursor());
    setFont(makeFont(defaultFontSpec()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    buildMenus();
    const int menuHeight = menuBar_->sizeHint().height();
    const QRect client = twips_.rect(0, 0, 7440, 5595);
    menuBar_->setGeometry(0, 0, client.width(), menuHeight);
    client_->setObjectName(QStringLiteral("client"));
    client_->setGeometry(client.translated(0, menuHeight));
    drag_->watch(*client_);
    buildWindowControls();
    // the reader's threads ask for a turn of this window's event loop to hand over their answers
    controls_.reader.setWake(
        [this] { QMetaObject::invokeMethod(this, &Pelox::takeReadings, Qt::QueuedConnection); });
    folderWatch_ = new FolderWatch(controls_.Dir1, controls_.File1, this);
    new DriveWatch(controls_.Drive1, controls_.Dir1, controls_.File1, this);

    move(twips_.point(1275, 1710));
    setFixedSize(client.width(), menuHeight + client.height());
}

// The children go first, while the controls they show still exist.
Pelox::~Pelox() {
    controls_.reader.setWake(nullptr); // a thread still held must not reach a window gone
    leaving_ = true;
    if (!ending_)
        run("save on leaving", &frontend::FrontEnd::saveOnClosing);
    delete client_;
    delete menuBar_;
}

void Pelox::load() {
    run("start-up", &frontend::FrontEnd::startUp);
}

void Pelox::run(std::string_view what, void (frontend::FrontEnd::*operation)()) {
    guarded(what, [&] { (frontEnd_.*operation)(); });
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
            asking_ = true;
            const Gather::Hold noReReadsUnderTheSave;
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
