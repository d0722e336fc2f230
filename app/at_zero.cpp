// A count at zero: the user's command run detached, watched by a pidfd; a desktop notification over D-Bus.
#include "app/at_zero.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSocketNotifier>
#include <QVariantMap>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "text/printable.h"

extern char** environ;

namespace Host {

namespace {

void Say(const Report& report, const std::string& line) {
    if (report) {
        report(line);
        return;
    }
    std::fprintf(stderr, "dotclock: %s\n", Printable(line).c_str());
}

// How a finished child ended, in words; empty for exit status 0.
std::string Failure_Of(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by signal ") + std::to_string(WTERMSIG(status));
    return "ended oddly";
}

// Once the child ends (its pidfd turns readable, one wake and no polling), it is
// reaped and a failure said.
void Watch_Child(pid_t child, const std::string& command, const Report& report) {
    // By its number: glibc 2.36 declares pidfd_open without C linkage for C++.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd < 0) return;  // an old kernel: the child is left for init to reap when the clock ends
    auto* notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [=] {
        int status = 0;
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == 0) return;  // not yet
        notifier->setEnabled(false);
        close(pidfd);
        notifier->deleteLater();
        if (reaped < 0) return;
        if (const std::string failure = Failure_Of(status); !failure.empty())
            Say(report, "--at-zero: '" + command + "' " + failure);
    });
}

}  // namespace

void Run_Detached(const std::string& command, Report report) {
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);  // the clock's blocked signals are not the command's
    posix_spawnattr_setsigdefault(&attributes, &all);
    std::string shell = "sh", dash_c = "-c", text = command;
    char* arguments[] = {shell.data(), dash_c.data(), text.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, "/bin/sh", &files, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        Say(report, "--at-zero: cannot run '" + command + "' (" + std::strerror(failed) + ")");
        return;
    }
    Watch_Child(child, command, report);
}

void Notify(const std::string& summary, const std::string& body, Report report) {
    // Without an address libdbus would try to launch a bus of its own: no session bus is no bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ||
         access((qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus").toLocal8Bit().constData(), F_OK) != 0)) {
        Say(report, "no desktop notification: no session bus");
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Say(report, "no desktop notification: " + bus.lastError().message().toStdString());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call << QStringLiteral("dotclock") << 0u << QStringLiteral("dotclock") << QString::fromStdString(summary)
         << QString::fromStdString(body) << QStringList() << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [report](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError())
            Say(report, "no desktop notification: " + reply.error().message().toStdString());
        done->deleteLater();
    });
}

}  // namespace Host
