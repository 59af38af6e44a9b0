// Build tool: writes the program's icon, drawn in code, as the PNG the desktop menu shows.
#include "window/artwork.h"

#include <QGuiApplication>
#include <iostream>

namespace {

QtMessageHandler qtHandler = nullptr;

// A build runs outside any desktop session: Qt's note that there is no runtime folder says
// nothing about the icon, and would only clutter the build's output.
void withoutSessionNotes(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (!message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: pelox_write_icon SIZE FILE.png\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(withoutSessionNotes);
    QGuiApplication application(argc, argv);
    const int size = std::atoi(argv[1]);
    if (size <= 0 || !pelox::window::iconPixmap(size).save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "pelox_write_icon: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
