// The list box's order: letters after every other character, and without regard to case.
#include "listorder.h"

#include <algorithm>

namespace {
int orderKey(QChar c)
{
    if (c.isLetter())
        return 0x10000 + c.toLower().unicode();
    return c.unicode();
}
}

bool listOrderBefore(const QString &a, const QString &b)
{
    return std::ranges::lexicographical_compare(a, b, {}, orderKey, orderKey);
}
