// Stop signals as a message: the handler writes the signal's number, which
// the modal loop reads; the process ends by that signal once the window is gone,
// or by the timer the handler starts, whatever the loop is waiting for.
#include "app/stop_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Host {

namespace {

constexpr int Stop_Signals[] = {SIGTERM, SIGINT, SIGHUP};

int Signal_Sockets[2] = {-1, -1};  // a socket pair: the handler writes to [1], the loop reads [0]
volatile std::sig_atomic_t Received = 0;  // the first terminating signal, 0: none
const char* Start_Line = nullptr;  // what a start that took too long says

void Arm_Alarm(long ms) {
    itimerval timer{};
    timer.it_value.tv_sec = ms / 1000;
    timer.it_value.tv_usec = ms % 1000 * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

[[noreturn]] void Die_By(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, signal);
    pthread_sigmask(SIG_UNBLOCK, &just_it, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the default action of each ends the process
}

// The alarm: a stop signal the loop did not act on in time, or a start that hung.
void On_Alarm(int) {
    if (Received != 0) Die_By(Received);
    if (Start_Line) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, Start_Line, std::strlen(Start_Line));
    }
    _exit(1);
}

void Set_Handler(int signal, void (*handler)(int)) {
    struct sigaction handling {};
    handling.sa_handler = handler;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    sigaction(signal, &handling, nullptr);
}

void Write_Stop_Byte(int signal) {
    if (Received == 0) {
        Received = signal;
        Arm_Alarm(Stop_Grace_Ms);
    }
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(Signal_Sockets[1], &byte, 1);  // all a handler may do
}

}  // namespace

void On_Stop_Signal(void (*action)()) {
    if (Signal_Sockets[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Signal_Sockets) != 0) return;
    auto* notifier = new QSocketNotifier(Signal_Sockets[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read_bytes = read(Signal_Sockets[0], &byte, 1);
        notifier->setEnabled(false);
        action();
    });
    Set_Handler(SIGALRM, On_Alarm);
    for (const int signal : Stop_Signals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        Set_Handler(signal, Write_Stop_Byte);
    }
}

void End_By_Stop_Signal() {
    if (Received != 0) Die_By(Received);
}

void Bound_Start(int seconds, const char* line) {
    Start_Line = line;
    Set_Handler(SIGALRM, On_Alarm);
    Arm_Alarm(seconds * 1000L);
}

void Started() {
    Arm_Alarm(0);
    Start_Line = nullptr;
}

}  // namespace Host
