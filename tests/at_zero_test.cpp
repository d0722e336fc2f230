// What a count does at zero: the user's command, detached, and its failures said;
// the notification's word where there is no session bus.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/at_zero.h"

namespace {

TEST(AtZeroTest, AFailureIsSaidInOneLine) {
    const struct {
        const char* said;
        const char* command;
    } cases[] = {
        {"--at-zero: 'exit 3' exited with status 3", "exit 3"},
        {"--at-zero: 'kill -9 $$' was killed by signal 9", "kill -9 $$"},
        {"--at-zero: '/nonexistent/program' exited with status 127", "/nonexistent/program"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> said;
        Host::Run_Detached(c.command, [&](const std::string& line) { said.push_back(line); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 20000)) << c.command;
        QTest::qWait(50);
        EXPECT_EQ(std::vector<std::string>{c.said}, said);
    }
}

TEST(AtZeroTest, ACommandThatSucceedsIsNotMentioned) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath("made");
    std::vector<std::string> said;
    const auto note = [&](const std::string& line) { said.push_back(line); };
    Host::Run_Detached("touch '" + made.toStdString() + "'", note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(made); }, 20000));
    // A failing command after it is said: by then the first one's end had come too.
    Host::Run_Detached("exit 5", note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(std::vector<std::string>{"--at-zero: 'exit 5' exited with status 5"}, said);
}

TEST(AtZeroTest, TheCommandRunsInASessionOfItsOwnOnNullInputAndOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("seen").toStdString();
    // What the shell's own descriptors are, and its session (field 6 of its stat) against its pid.
    Host::Run_Detached("p=$$; (readlink /proc/$p/fd/0 /proc/$p/fd/1 /proc/$p/fd/2; cut -d' ' -f6 /proc/$p/stat; echo $p) > '" +
                       file + ".part'; mv '" + file + ".part' '" + file + "'");
    const QString seen = QString::fromStdString(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(seen); }, 20000));
    QFile out(seen);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
    ASSERT_EQ(5, lines.size());
    for (int fd = 0; fd < 3; ++fd) EXPECT_EQ("/dev/null", lines[fd]) << fd;
    EXPECT_EQ(lines[4], lines[3]);  // the session leader: no terminal of ours reaches it
}

TEST(AtZeroTest, WithoutASessionBusTheNotificationIsOneLine) {
    QTemporaryDir runtime;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS"), dir = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    std::vector<std::string> said;
    Host::Notify("dotclock: time is up", "25m counted down", [&](const std::string& line) { said.push_back(line); });
    if (address.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (dir.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", dir);
    ASSERT_EQ(1u, said.size());
    EXPECT_EQ("no desktop notification: no session bus", said.front());
}

}  // namespace
