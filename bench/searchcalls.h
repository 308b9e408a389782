// What the search benches ask of a service on the session bus: a query timed, a service ended, a median.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace searchcalls {
inline const QStringList kServices = { QStringLiteral("org.quindral.hintro.SearchProvider"),
                                       QStringLiteral("org.quindral.hintro.SearchFloor") };

inline double median(QList<double> values)
{
    std::ranges::sort(values);
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median ratio of each of A's figures to B's taken just before and just after it, where
// the two were taken in turn, A's first: the drift of a busy machine's load moves both alike.
inline double pairedRatio(const QList<double> &a, const QList<double> &b)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        ratios.append(a[i] / b[i]);
        if (i > 0)
            ratios.append(a[i] / b[i - 1]);
    }
    return median(ratios);
}

// One GetInitialResultSet round trip, in microseconds; -1 where it failed, or found nothing
// where `mustFind`.
inline double query(QDBusConnection &bus, const QString &service, const QStringList &terms, bool mustFind = false)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/quindral/hintro/SearchProvider"),
                                                       QStringLiteral("org.gnome.Shell.SearchProvider2"),
                                                       QStringLiteral("GetInitialResultSet"));
    call << terms;
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    const double us = clock.nsecsElapsed() / 1000.0;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(service),
                     qPrintable(reply.errorMessage()));
        return -1;
    }
    if (mustFind && reply.arguments().value(0).toStringList().isEmpty()) {
        std::fprintf(stderr, "%s: %s found nothing for %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(service), qPrintable(terms.join(u' ')));
        return -1;
    }
    return us;
}

inline qint64 pidOf(QDBusConnection &bus, const QString &service)
{
    const QDBusReply<uint> pid = bus.interface()->servicePid(service);
    return pid.isValid() ? qint64(pid.value()) : -1;
}

// Ends a service the bus started and waits until its name is gone; false where it could not.
inline bool endService(QDBusConnection &bus, const QString &service)
{
    const qint64 pid = pidOf(bus, service);
    if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    for (int i = 0; i < 5000 && bus.interface()->isServiceRegistered(service).value(); ++i)
        QThread::usleep(1000);
    return !bus.interface()->isServiceRegistered(service).value();
}
} // namespace searchcalls
