// Stop signals as a message: the handler writes the signal's number, which
// the modal loop reads; the process ends by that signal once the window is gone.
#include "app/stop_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace Host {

namespace {

constexpr int Stop_Signals[] = {SIGTERM, SIGINT, SIGHUP};

int Signal_Sockets[2] = {-1, -1};  // a socket pair: the handler writes to [1], the loop reads [0]
volatile std::sig_atomic_t Received = 0;  // the first terminating signal, 0: none

void Write_Stop_Byte(int signal) {
    if (Received == 0) Received = signal;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(Signal_Sockets[1], &byte, 1);  // all a handler may do
}

}  // namespace

void On_Stop_Signal(void (*action)()) {
    if (Signal_Sockets[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, Signal_Sockets) != 0) return;
    auto* notifier = new QSocketNotifier(Signal_Sockets[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read_bytes = read(Signal_Sockets[0], &byte, 1);
        notifier->setEnabled(false);
        action();
    });
    struct sigaction handling {};
    handling.sa_handler = Write_Stop_Byte;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    for (const int signal : Stop_Signals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &handling, nullptr);
    }
}

void End_By_Stop_Signal() {
    const int signal = Received;
    if (signal == 0) return;
    std::signal(signal, SIG_DFL);
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, signal);
    sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the default action of each ends the process
}

}  // namespace Host
