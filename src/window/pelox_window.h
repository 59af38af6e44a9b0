#pragma once

#include "controls/controls.h"
#include "frontend/front_end.h"
#include "frontend/host.h"
#include "window/geometry.h"

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QMenu;
class QMenuBar;
class QMessageBox;
class QScrollArea;

namespace pelox::window {

class FolderWatch;
class WindowDrag;

// The main window: the widgets that show the controls, the menus, and the events that start
// the front end's operations.
class Pelox : public QWidget, public frontend::Host {
public:
    Pelox();
    ~Pelox() override;
    Pelox(const Pelox&) = delete;
    Pelox& operator=(const Pelox&) = delete;

    // The window's load event: start-up.
    void load();

    controls::Controls& controls() { return controls_; }

    // Lies on a screen whose free area is room: placed there, never larger, scrolling within.
    void fitTo(const QRect& room);
    FolderWatch& folderWatch() { return *folderWatch_; }

    void tellUser(const std::string& message) override;
    ChangedFileAnswer askAboutChangedFile(const std::string& path) override;
    void showUser(const std::string& message) override;
    void watchLaunch(int reportChannel) override;
    void endProgram() override;

    // An end asked for from outside the window (a signal): the close of its close button, once
    // however many come. A question open is answered first; boxes shown before are closed, as
    // nobody may be there to read them (standard error has what they say).
    void closeAsAsked();
    // The desktop's session asks the program to save (at logout): the save of Save Settings,
    // with no box and no question (a file changed behind it is kept).
    void saveForSession();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitTo(const QRect& room, QPoint place);
    void buildWindowControls();
    void buildDirectories(QWidget& frame);
    void buildOptionFrame(QWidget& frame);
    void buildMenus();
    void addEmulatorChoices(QMenu& emulator);
    void run(std::string_view what, void (frontend::FrontEnd::*operation)());
    void run(std::string_view what, const std::function<void()>& operation);
    void showPageNumber();
    void tellRomCount();
    void sayRomCount();
    void takeReadings();
    QMessageBox* shownMessage() const;
    void closeOnceAnswered();

    controls::Controls controls_;
    frontend::FrontEnd frontEnd_;
    Twips twips_;
    QScrollArea* scroll_;
    QWidget* client_;
    QMenuBar* menuBar_;
    int menuHeight_ = 0;
    WindowDrag* drag_;
    FolderWatch* folderWatch_ = nullptr;
    QLabel* pageNumber_ = nullptr;
    QWidget* folderList_ = nullptr;
    int operating_ = 0; // operations running: what they change is told at their end
    bool screenWatched_ = false;
    bool ending_ = false;      // saved and ending: closing must not save again
    bool leaving_ = false;     // being destroyed: no box could be read
    bool asking_ = false;      // a question is open: a close waits for its answer
    bool endAsked_ = false;    // from outside: the close is under way or waits for an answer
    bool romCountDue_ = false; // a folder was opened: its ROMs are told once they are read
};

} // namespace pelox::window
