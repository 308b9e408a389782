// Program start on this system: not available yet.
#include "services.h"

qint64 startOnHost(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle);
    messageBox(QStringLiteral("Cannot start \"%1\": not available.").arg(commandLine), kOkOnly,
               QStringLiteral("hintro"));
    return 0;
}
