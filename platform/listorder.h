// The order a list box keeps its entries in, for every list that shows titles as it does.
#pragma once

#include <QString>

// Sorted order of a list box: letters compare without regard to case, a space, digit or
// mark comes before any letter, and a text comes before any longer text it begins.
bool listOrderBefore(const QString &a, const QString &b);
