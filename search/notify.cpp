// A notification sent through org.freedesktop.Notifications, with the fallback where none answers.
#include "notify.h"

#include "streams.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// A notification service that is running answers at once; one that the bus has to start
// answers within a second or two. Longer than this, and the user is told another way.
constexpr int kAnswerMs = 5000;
constexpr int kExpireDefault = -1;                  // as long as the server keeps notifications

// Why the notification service did not take it, on stderr, which the session keeps in its log.
void said(const QDBusError &error)
{
    complain(QStringLiteral("no notification: %1: %2"), { error.name(), error.message() });
}

QDBusMessage call(const char *method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                          QLatin1String(kService), QLatin1String(method));
    message.setArguments(arguments);
    return message;
}

// Runs `then` with the watcher once the call has an answer, an error or timed out.
void whenAnswered(QObject *context, const QDBusPendingCall &pending, std::function<void(QDBusPendingCallWatcher *)> then)
{
    auto *watcher = new QDBusPendingCallWatcher(pending, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then] {
        then(watcher);
        watcher->deleteLater();
    });
}
} // namespace

QString bodyMarkup(const QString &text)
{
    return text.toHtmlEscaped();
}

Notifier::Notifier(QString appName, QString icon, QString desktopEntry, QObject *parent)
    : QObject(parent), m_appName(std::move(appName)), m_icon(std::move(icon)), m_desktopEntry(std::move(desktopEntry))
{
}

void Notifier::notify(const QString &summary, const QString &body, std::function<void()> unanswered)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        unanswered();
        return;
    }
    emit asking();
    const QDBusPendingCall capabilities = bus.asyncCall(call("GetCapabilities", {}), kAnswerMs);
    whenAnswered(this, capabilities, [this, bus, summary, body, unanswered](QDBusPendingCallWatcher *watcher) mutable {
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            said(reply.error());
            unanswered();
            return;
        }
        const bool markup = reply.value().contains(QLatin1String("body-markup"));
        const QVariantMap hints = { { QStringLiteral("urgency"), QVariant::fromValue(uchar(1)) },
                                    { QStringLiteral("desktop-entry"), m_desktopEntry } };
        emit asking();
        const QDBusPendingCall sent = bus.asyncCall(
            call("Notify", { m_appName, 0u, m_icon, summary, markup ? bodyMarkup(body) : body, QStringList(), hints,
                             kExpireDefault }),
            kAnswerMs);
        whenAnswered(this, sent, [unanswered](QDBusPendingCallWatcher *watcher) {
            if (watcher->isError()) {
                said(watcher->error());
                unanswered();
            }
        });
    });
}
