#pragma once

#include "frontend/front_end.h"
#include "frontend/host.h"
#include "window/controls.h"
#include "window/geometry.h"

#include <QWidget>
#include <string>
#include <string_view>

class QMenuBar;

namespace pelox::window {
class WindowDrag;
}

namespace pelox {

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

    Controls& controls() { return controls_; }

    void tellUser(const std::string& message) override;
    void endProgram() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindowControls();
    void buildDirectories(QWidget& frame);
    void buildOptionFrame(QWidget& frame);
    void buildMenus();
    void run(std::string_view what, void (frontend::FrontEnd::*operation)());

    Controls controls_;
    frontend::FrontEnd frontEnd_;
    window::Twips twips_;
    QWidget* client_;
    QMenuBar* menuBar_;
    window::WindowDrag* drag_;
    bool ending_ = false; // saved and ending: closing must not save again
};

} // namespace pelox
