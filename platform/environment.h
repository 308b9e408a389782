// An environment as a list of NAME=value, byte for byte: a variable read as the C library reads it.
#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The value of NAME in `environment`; nullopt where it is not set. Where NAME is given more
// than once, the first wins, as getenv() and a program looked up on PATH by execvp() take it.
std::optional<QByteArray> variableIn(const QList<QByteArray> &environment, const QByteArray &name);
