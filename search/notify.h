// What cannot open is told where the user is: a desktop notification, else hintro's own message box.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Sends one notification through org.freedesktop.Notifications on the session bus, without
// waiting for it: first the server's capabilities (a body with markup is escaped as markup),
// then the notification itself. Where no notification service answers within a few seconds,
// or it refuses, `unanswered` runs instead.
class Notifier : public QObject
{
    Q_OBJECT
public:
    // `desktopEntry` is the desktop entry of the program the notifications speak for.
    Notifier(QString appName, QString icon, QString desktopEntry, QObject *parent = nullptr);
    void notify(const QString &summary, const QString &body, std::function<void()> unanswered);

signals:
    // Each time it asks the notification service, which then has a few seconds to answer.
    void asking();

private:
    QString m_appName, m_icon, m_desktopEntry;
};

// `text` as a notification body where the server reads markup: &, < and > as entities.
QString bodyMarkup(const QString &text);
