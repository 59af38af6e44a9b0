// Build tool: writes the program's icon, drawn in code: as the PNG the desktop menu shows, or as
// the Windows icon file (every size the shell asks for in one file) that pelox.exe carries.
#include "error/error.h"
#include "platform/environment.h"
#include "platform/safe_write.h"
#include "window/artwork.h"
#include "window/byte_text.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <iostream>
#include <string>
#include <vector>

namespace {

QtMessageHandler qtHandler = nullptr;

// A build runs outside any desktop session: Qt's note that there is no runtime folder says
// nothing about the icon, and would only clutter the build's output.
void withoutSessionNotes(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (!message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        qtHandler(type, context, message);
}

void appendLittleEndian(QByteArray& bytes, unsigned value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An .ico whose images are PNGs, as Windows takes them since Vista: a header, one entry for
// each size, then the images.
bool writeWindowsIcon(const std::string& path) {
    const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) ||
            !pelox::window::iconPixmap(size).save(&buffer, "PNG"))
            return false;
        images.push_back(png);
    }
    QByteArray icon;
    appendLittleEndian(icon, 0, 2); // reserved
    appendLittleEndian(icon, 1, 2); // an icon, not a cursor
    appendLittleEndian(icon, static_cast<unsigned>(sizes.size()), 2);
    auto offset = static_cast<unsigned>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto side = static_cast<unsigned>(sizes[i] >= 256 ? 0 : sizes[i]); // 0 is 256
        appendLittleEndian(icon, side, 1);
        appendLittleEndian(icon, side, 1);
        appendLittleEndian(icon, 0, 1);  // no palette
        appendLittleEndian(icon, 0, 1);  // reserved
        appendLittleEndian(icon, 1, 2);  // planes
        appendLittleEndian(icon, 32, 2); // bits a pixel
        appendLittleEndian(icon, static_cast<unsigned>(images[i].size()), 4);
        appendLittleEndian(icon, offset, 4);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const QByteArray& image : images)
        icon.append(image);
    try {
        pelox::platform::replaceFile(
            path, std::string_view(icon.constData(), static_cast<std::size_t>(icon.size())));
        return true;
    } catch (const pelox::Error& error) {
        std::cerr << "pelox_write_icon: " << error.what() << '\n';
        return false;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = pelox::platform::programArguments(argc, argv);
    if (arguments.size() != 2) {
        std::cerr << "usage: pelox_write_icon SIZE FILE.png | pelox_write_icon ico FILE.ico\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(withoutSessionNotes);
    int qtArgc = 1; // Qt reads none of the arguments: they were ours
    QGuiApplication application(qtArgc, argv);
    const std::string& file = arguments[1];
    const int size = std::atoi(arguments[0].c_str());
    const bool written =
        arguments[0] == "ico"
            ? writeWindowsIcon(file)
            : size > 0 && pelox::window::iconPixmap(size).save(pelox::window::textOfBytes(file));
    if (!written) {
        std::cerr << "pelox_write_icon: cannot write " << file << '\n';
        return 1;
    }
    return 0;
}
