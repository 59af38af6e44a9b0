#include "app/console.h"
#include "error/error.h"
#include "error/programming_error.h"
#include "window/pelox_window.h"

#include <QApplication>
#include <iostream>
#include <new>

int main(int argc, char* argv[]) {
    pelox::app::attachParentConsole();
    QApplication application(argc, argv);
    try {
        pelox::window::Pelox window;
        window.load();
        window.show();
        return QApplication::exec();
    } catch (const pelox::Error& error) {
        // the controls could not even open the current folder
        std::cerr << "pelox: " << error.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "pelox: out of memory\n";
    } catch (...) {
        pelox::reportProgrammingError("pelox", "the start of the window");
    }
    return 1;
}
