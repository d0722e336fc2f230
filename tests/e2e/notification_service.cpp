// A desktop notification service of the tests' own: it takes the name
// org.freedesktop.Notifications on the session bus and writes each Notify it
// receives to the file named on its command line, one line "summary|body".
// Prints "ready" once the name is taken.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit Notifications(QString log) : log_(std::move(log)) {}

public slots:
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                             const QStringList&, const QVariantMap&, int) {
        QFile file(log_);
        if (file.open(QIODevice::Append)) file.write((summary + "|" + body + "\n").toUtf8());
        return ++count_;
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {"body"}; }

private:
    QString log_;
    uint count_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: dotclock-notification-service LOG\n", stderr);
        return 2;
    }
    Notifications service(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "dotclock-notification-service: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "notification_service.moc"
