// SIGTERM as a message: the handler writes a byte that the modal loop reads.
#include "app/terminate.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Host {

namespace {

int Terminate_Pipe[2] = {-1, -1};

void Write_Terminate_Byte(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(Terminate_Pipe[1], &byte, 1);  // all a handler may do
}

}  // namespace

void On_Terminate(void (*action)()) {
    if (Terminate_Pipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, Terminate_Pipe) != 0) return;
    auto* notifier = new QSocketNotifier(Terminate_Pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read_bytes = read(Terminate_Pipe[0], &byte, 1);
        notifier->setEnabled(false);
        action();
    });
    struct sigaction handling {};
    handling.sa_handler = Write_Terminate_Byte;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &handling, nullptr);
}

}  // namespace Host
