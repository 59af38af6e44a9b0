#include "platform/end_requests.h"

#include "platform/platform_error.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pelox::platform {
namespace {

// The self-pipe: the handler writes a byte, the event loop reads them. Neither end ever blocks,
// and a program started later holds neither.
int noteRead = -1;
int noteWrite = -1;

void onEndSignal(int) {
    const int saved = errno;
    if (write(noteWrite, "e", 1) < 0) {
        // a full pipe holds a note already
    }
    errno = saved;
}

} // namespace

void noteEndRequests() {
    if (noteRead >= 0)
        return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw PlatformError(std::string("cannot watch for signals: ") + std::strerror(errno));
    noteRead = ends[0];
    noteWrite = ends[1];
    struct sigaction action {};
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // what the window's thread was doing goes on undisturbed
    action.sa_handler = onEndSignal;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
}

std::intptr_t endRequestHandle() {
    return noteRead;
}

bool takeEndRequests() {
    bool asked = false;
    char bytes[64];
    ssize_t got = 0;
    while ((got = read(noteRead, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR))
        asked = asked || got > 0;
    return asked;
}

} // namespace pelox::platform
