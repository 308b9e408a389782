// The message box: a prompt with buttons, answered before the caller goes on.
#pragma once

#include <QString>

// Message box buttons codes and answer codes.
constexpr int kOkOnly = 0;
constexpr int kYesNo = 4;                 // Yes and No, no icon, Yes the default
constexpr int kAnswerOk = 1;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Blocks until answered; other windows' events, timer ticks included, go on meanwhile.
// Returns 0 when the program ends while the box is open.
int messageBox(const QString &prompt, int buttons, const QString &title);
