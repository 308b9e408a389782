// The session bus of both programs: which one they use, and whether it answers.
#pragma once

#include <QByteArray>
#include <QList>

namespace sessionbus {

// The bus a program of ours uses: the one DBUS_SESSION_BUS_ADDRESS names, else the user's bus
// at $XDG_RUNTIME_DIR/bus where a socket is there, and no other. Never one that the D-Bus
// library starts of its own for the X display (autolaunch), which outlives the program.
struct Choice {
    QByteArray address;                   // for DBUS_SESSION_BUS_ADDRESS; empty where there is none
    QByteArray none;                      // why there is none, for a line to quote
};
Choice choose(const QList<QByteArray> &environment);

// What the D-Bus library and the toolkit take for "no bus": they connect to nothing.
inline constexpr char kNoBus[] = "disabled:";

// Sets DBUS_SESSION_BUS_ADDRESS of this process, which the D-Bus library reads at its first
// connection; viewers are given their environment of their own.
void use(const QByteArray &address);

// The bus asked for the first line of its greeting. A bus answers it at once, be it to accept
// or to refuse; one that takes the connection and says nothing, as a stopped daemon does, is
// silent. Made, it connects and asks without waiting, so that the toolkit's start goes on
// beside it; silent() waits for the answer, until a second after it was asked.
class Greeting
{
public:
    explicit Greeting(const QByteArray &address);
    ~Greeting();
    Greeting(const Greeting &) = delete;
    Greeting &operator=(const Greeting &) = delete;

    // True where the bus gave no answer within its second; asked once. A bus that is not
    // there, or an address of another transport, is not silent: the D-Bus library says so.
    bool silent();

private:
    struct Asking;
    Asking *m_asking;
};

} // namespace sessionbus
