/*
 * Turns SIGTERM into an ordinary window close by passing one byte from the signal handler through
 * a socket pair to a notifier on the event loop.
 */
#include "app/term_signal.h"

#include <QSocketNotifier>
#include <QWidget>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int termSignalPipe[2] = {-1, -1};

// Only async-signal-safe calls may run in a handler; write is one, closing a widget is not.
void onTermSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(termSignalPipe[0], &byte, 1);
}

}  // namespace

void closeOnTermSignal(QWidget& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, termSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(termSignalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(termSignalPipe[1], &byte, 1);
        window.close();
    });
    // Installed last, so the handler finds the socket pair open.
    struct sigaction action = {};
    action.sa_handler = onTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}
