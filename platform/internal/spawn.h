// Starting a program detached: no shell, not waited for, and it runs on after this one ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct Spawned {
    qint64 pid = 0;                       // 0 when it did not start
    QString error;                        // then why
};

// Starts `program` with `arguments` and `environment` ("NAME=value", byte for byte) in a
// session of its own, as a child of no process of ours. `childSetUp`, where given, runs in
// it just before the program does and may only make calls that are safe after a fork.
Spawned spawnDetached(const QByteArray &program, const QList<QByteArray> &arguments,
                      const QList<QByteArray> &environment, void (*childSetUp)());
