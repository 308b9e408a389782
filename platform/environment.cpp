// A variable of an environment given as a list, read as getenv() reads environ.
#include "environment.h"

std::optional<QByteArray> variableIn(const QList<QByteArray> &environment, const QByteArray &name)
{
    for (const QByteArray &assignment : environment)
        if (assignment.size() > name.size() && assignment.startsWith(name) && assignment[name.size()] == '=')
            return assignment.mid(name.size() + 1);
    return std::nullopt;
}
