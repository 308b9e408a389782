// Outside text shown as text: the escaping function, and what the built program writes when a
// link target, an argument, DISPLAY or the drive folder holds controls, marks or bytes that are
// no UTF-8.
#include "about.h"
#include "commandline.h"
#include "mainform.h"
#include "outsidetext.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <unistd.h>

using namespace Qt::StringLiterals;

class tst_OutsideText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void fromBytes_data();
    void fromBytes();
    void fromText_data();
    void fromText();
    void programLines_data();
    void programLines();
    void helpNamesTheDriveFolderByItsBytes();
    void toolkitReasonShowsArgumentsAsText();
    void argumentsByTheirBytes_data();
    void argumentsByTheirBytes();
    void valuesKeepTheirBytes_data();
    void valuesKeepTheirBytes();
    void typedBytesQuoted_data();
    void typedBytesQuoted();
    void toolkitMessageIsOneLine_data();
    void toolkitMessageIsOneLine();
};

// The built program on a real X server.
class tst_OutsideTextOnX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusalIsOneLine_data();
    void refusalIsOneLine();

private:
    XServer m_x;
    ControlPoint m_ok, m_book;                    // About's OK; the main window's book
};

void tst_OutsideText::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain path")              << QByteArray("/home/ann/drive_c") << "/home/ann/drive_c";
    QTest::newRow("letters of any script")   << QByteArray("/home/zo\xc3\xab/\xe3\x83\x89\xe3\x82\xad") << u"/home/zoë/ドキ"_s;
    QTest::newRow("outside the BMP")         << QByteArray("a\xf0\x9f\x93\x96z") << u"a📖z"_s;
    QTest::newRow("spaces and quotes")       << QByteArray("my \"docs\" 'here'") << "my \"docs\" 'here'";
    QTest::newRow("empty")                   << QByteArray() << "";
    QTest::newRow("backslash")               << QByteArray(R"(a\b)") << R"(a\\b)";
    QTest::newRow("backslash before n")      << QByteArray(R"(a\n)") << R"(a\\n)";
    QTest::newRow("newline")                 << QByteArray("a\nhintro: forged") << R"(a\nhintro: forged)";
    QTest::newRow("named C0 controls")       << QByteArray("\a\b\t\n\v\f\r\x1b") << R"(\a\b\t\n\v\f\r\e)";
    QTest::newRow("other C0 controls")       << QByteArray("\x01\x1f", 2) << R"(\x01\x1f)";
    QTest::newRow("NUL")                     << QByteArray("a\0b", 3) << R"(a\x00b)";
    QTest::newRow("DEL")                     << QByteArray("a\x7f") << R"(a\x7f)";
    QTest::newRow("escape sequence")         << QByteArray("/x\x1b[8m\x1b]0;owned\a") << R"(/x\e[8m\e]0;owned\a)";
    QTest::newRow("C1 control, in UTF-8")    << QByteArray("a\xc2\x9b" "1m") << R"(a\u009b1m)";
    QTest::newRow("next line, in UTF-8")     << QByteArray("a\xc2\x85z") << R"(a\u0085z)";
    QTest::newRow("lone C1 byte")            << QByteArray("a\x9b" "1m") << R"(a\x9b1m)";
    QTest::newRow("Latin-1 name")            << QByteArray("caf\xe9") << R"(caf\xe9)";
    QTest::newRow("Latin-1 before ASCII")    << QByteArray("caf\xe9s") << R"(caf\xe9s)";
    QTest::newRow("overlong slash")          << QByteArray("\xc0\xaf") << R"(\xc0\xaf)";
    QTest::newRow("surrogate in UTF-8")      << QByteArray("\xed\xa0\x80") << R"(\xed\xa0\x80)";
    QTest::newRow("past U+10FFFF")           << QByteArray("\xf4\x90\x80\x80") << R"(\xf4\x90\x80\x80)";
    QTest::newRow("cut short at the end")    << QByteArray("ab\xe2\x80") << R"(ab\xe2\x80)";
    QTest::newRow("cut short, then text")    << QByteArray("\xe2\x80z") << R"(\xe2\x80z)";
    QTest::newRow("right-to-left override")  << QByteArray("txt.\xe2\x80\xae" "exe") << R"(txt.\u202eexe)";
    QTest::newRow("embeddings and pop")      << QByteArray("\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad") << R"(\u202a\u202b\u202c\u202d)";
    QTest::newRow("isolates")                << QByteArray("\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9") << R"(\u2066\u2067\u2068\u2069)";
    QTest::newRow("marks")                   << QByteArray("\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c") << R"(\u200e\u200f\u061c)";
    QTest::newRow("line and paragraph separators") << QByteArray("a\xe2\x80\xa8" "b\xe2\x80\xa9") << R"(a\u2028b\u2029)";
    QTest::newRow("neighbours of the marks") << QByteArray("\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5") << u"\u200d\u202f\u2065"_s;
}

// Each row also read as text that keeps its bytes, as the command line reads its arguments:
// shown the same, and its bytes given back exactly.
void tst_OutsideText::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(outsideText(bytes), shown);
    const QString text = textKeepingBytes(bytes);
    QCOMPARE(outsideText(text), shown);
    QCOMPARE(keptBytes(text), bytes);
}

void tst_OutsideText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain")            << u"doom.txt café"_s << u"doom.txt café"_s;
    QTest::newRow("controls")         << u"a\nb\u001b[0m\u009b"_s << R"(a\nb\e[0m\u009b)";
    QTest::newRow("override")         << u"a\u202eb"_s << R"(a\u202eb)";
    QTest::newRow("backslash")        << u"c:\\x"_s << R"(c:\\x)";
    QTest::newRow("lone surrogate")   << QString(QChar(0xd800)) + u"x"_s << R"(\ud800x)";
    QTest::newRow("surrogate pair")   << u"📖"_s << u"📖"_s;
    QTest::newRow("a kept byte")      << QString(QChar(0xdce9)) + u"x"_s << R"(\xe9x)";
}

void tst_OutsideText::fromText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(outsideText(text), shown);
}

void tst_OutsideText::programLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display");          // DISPLAY; "UNSET" for none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");             // all of stderr
    const QString help = u"; try 'hintro --help'\n"_s;
    QTest::newRow("a newline in a stray argument")
        << QStringList{ u"a\nhintro: forged"_s } << u"UNSET"_s << 2
        << uR"(hintro: unexpected argument 'a\nhintro: forged' (hintro takes none))"_s + help;
    QTest::newRow("a title escape in a stray argument")
        << QStringList{ u"\x1b]0;owned\a"_s } << u"UNSET"_s << 2
        << uR"(hintro: unexpected argument '\e]0;owned\a' (hintro takes none))"_s + help;
    QTest::newRow("an override in a stray argument")
        << QStringList{ u"txt.\u202eexe"_s } << u"UNSET"_s << 2
        << uR"(hintro: unexpected argument 'txt.\u202eexe' (hintro takes none))"_s + help;
    QTest::newRow("an escape in an unknown option")
        << QStringList{ u"--x\x1b[2J"_s } << u"UNSET"_s << 2
        << uR"(hintro: unknown option '--x\e[2J')"_s + help;
    QTest::newRow("a newline in an unknown option")
        << QStringList{ u"-bogus\nhintro: forged=1"_s } << u"UNSET"_s << 2
        << uR"(hintro: unknown option '-bogus\nhintro: forged')"_s + help;
    QTest::newRow("a newline in DISPLAY")
        << QStringList{} << u":1\nhintro: forged"_s << 1
        << uR"(hintro: cannot open display :1\nhintro: forged)"_s + u"\n"_s;
    QTest::newRow("an escape in -display")
        << QStringList{ u"-display"_s, u":1\x1b[8m"_s } << u"UNSET"_s << 1
        << uR"(hintro: cannot open display :1\e[8m)"_s + u"\n"_s;
}

// A message that quotes what the user or the environment gave is one line, and nothing in it
// reaches the terminal as control.
void tst_OutsideText::programLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(int, status);
    QFETCH(QString, said);
    ChildSetup setup;
    setup.env.remove(u"DISPLAY"_s);
    if (display != u"UNSET"_s)
        setup.env.insert(u"DISPLAY"_s, display);
    const ChildRun run = runChild(QStringLiteral(HINTRO_BINARY), args, setup.env);
    QCOMPARE(run.errors, said);
    QCOMPARE(run.status, status);
}

// --help names the drive folder by its bytes, a name in no UTF-8 too.
void tst_OutsideText::helpNamesTheDriveFolderByItsBytes()
{
    ChildSetup setup;
    // A variable keeps its bytes where it is read from this process's environment; a value set
    // as text would be encoded.
    const QByteArray before = qgetenv("HINTRO_DRIVE_C");
    qputenv("HINTRO_DRIVE_C", QFile::encodeName(setup.path()) + "/caf\xe9\x1b[8m");
    QProcessEnvironment driveOnly = QProcessEnvironment::systemEnvironment();
    qputenv("HINTRO_DRIVE_C", before);
    for (const QString &name : driveOnly.keys())
        if (name != u"HINTRO_DRIVE_C"_s)
            driveOnly.remove(name);
    QProcessEnvironment env = setup.env;
    env.insert(driveOnly);

    const ChildRun run = runChild(QStringLiteral(HINTRO_BINARY), { u"--help"_s }, env);
    QCOMPARE(run.status, 0);
    const QString line = u"The documents go into: "_s + setup.path() + uR"(/caf\xe9\e[8m/hintro/)"_s;
    QVERIFY2(run.output.contains(line), qPrintable(run.output.join(u'\n')));
}

// The toolkit's own reason for not starting, lines of its own, quotes the platform asked for
// as text too.
void tst_OutsideText::toolkitReasonShowsArgumentsAsText()
{
    ChildSetup setup;
    const ChildRun run = runChild(QStringLiteral(HINTRO_BINARY), { u"-platform"_s, u"\x1b]0;owned\a"_s }, setup.env);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errors.contains(uR"("\e]0")"_s) && run.errors.contains(uR"("owned\a")"_s), qPrintable(run.errors));
    QVERIFY2(std::ranges::none_of(run.errors, [](QChar c) { return c != u'\n' && c.category() == QChar::Other_Control; }),
             qPrintable(outsideText(run.errors)));
}

void tst_OutsideText::argumentsByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a stray argument")  << QByteArray("caf\xe9") << uR"(unexpected argument 'caf\xe9' (hintro takes none))"_s;
    QTest::newRow("an unknown option") << QByteArray("--caf\xe9=1") << uR"(unknown option '--caf\xe9')"_s;
}

// An argument in no UTF-8 is quoted by the bytes typed, as no decoding could show them.
void tst_OutsideText::argumentsByTheirBytes()
{
    QFETCH(QByteArray, argument);
    QFETCH(QString, problem);
    char name[] = "hintro";
    char *argv[] = { name, argument.data(), nullptr };
    const CommandLine line = readCommandLine(2, argv, {});
    QCOMPARE(line.action, CommandLine::Action::UsageError);
    QCOMPARE(line.problem, problem);
}

void tst_OutsideText::valuesKeepTheirBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<QString>("title");            // as shown; "" for none
    QTest::addColumn<QString>("system");           // as shown; "" for none
    QTest::addColumn<QList<QByteArray>>("toolkit");
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("--open")
        << QList<QByteArray>{ "--open", "caf\xe9 doom" } << uR"(caf\xe9 doom)"_s << u""_s
        << QList<QByteArray>{} << QByteArray();
    QTest::newRow("--open=")
        << QList<QByteArray>{ "--open=\xff\xfe" } << uR"(\xff\xfe)"_s << u""_s << QList<QByteArray>{} << QByteArray();
    QTest::newRow("--system")
        << QList<QByteArray>{ "--open", "doom", "--system", "d\xffs" } << u"doom"_s << uR"(d\xffs)"_s
        << QList<QByteArray>{} << QByteArray();
    QTest::newRow("a cut sequence and a surrogate")
        << QList<QByteArray>{ "--open", "\xe2\x80 \xed\xa0\x80" } << uR"(\xe2\x80 \xed\xa0\x80)"_s << u""_s
        << QList<QByteArray>{} << QByteArray();
    QTest::newRow("-platform, -style")
        << QList<QByteArray>{ "-platform", "xcb:\xe9", "-style=\xc0\xaf" } << u""_s << u""_s
        << QList<QByteArray>{ "-platform", "xcb:\xe9", "-style", "\xc0\xaf" } << QByteArray();
    QTest::newRow("-display")
        << QList<QByteArray>{ "-display", ":1\xff" } << u""_s << u""_s
        << QList<QByteArray>{ "-display", ":1\xff" } << QByteArray(":1\xff");
}

// What --open, --system and the toolkit's options are given keeps its bytes: a title in no
// UTF-8 is shown by them, and the toolkit is handed what was typed.
void tst_OutsideText::valuesKeepTheirBytes()
{
    QFETCH(QList<QByteArray>, args);
    QFETCH(QString, title);
    QFETCH(QString, system);
    QFETCH(QList<QByteArray>, toolkit);
    QFETCH(QByteArray, display);
    args.prepend("hintro");
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const CommandLine line = readCommandLine(int(args.size()), argv.data(), {});
    QCOMPARE_NE(line.action, CommandLine::Action::UsageError);
    QCOMPARE(outsideText(line.title), title);
    QCOMPARE(line.system ? outsideText(*line.system) : QString(), system);
    QCOMPARE(line.toolkitArguments, toolkit);
    QCOMPARE(line.display, display);
}

void tst_OutsideText::typedBytesQuoted_data()
{
    QTest::addColumn<QString>("args");             // printf(1) format of the arguments, one a line
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");             // all of stderr
    QTest::newRow("--open") << uR"(--open\ncaf\351 doom)"_s << 2
        << uR"(hintro: no list offers the title 'caf\xe9 doom'; 'hintro --list' shows the titles)"_s + u"\n"_s;
    QTest::newRow("--system") << uR"(--open\ndoom\n--system\nd\377s)"_s << 2
        << uR"(hintro: no system 'd\xffs' for the title 'doom'; the systems are Sega Genesis, Sega CD, Sega 32X, DOS, Windows)"_s + u"\n"_s;
    QTest::newRow("-display") << uR"(-display\n:1\377)"_s << 1 << uR"(hintro: cannot open display :1\xff)"_s + u"\n"_s;
}

// The built program quotes a title, system or display in no UTF-8 by the bytes typed: two that
// differ are never told the same.
void tst_OutsideText::typedBytesQuoted()
{
    QFETCH(QString, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    ChildSetup setup;
    setup.env.remove(u"DISPLAY"_s);
    // The arguments' bytes are made by the shell: QProcess would encode them as text.
    const QString script = uR"(IFS='
'; exec "$0" $(printf '%b' "$1"))"_s;
    const ChildRun run = runChild(u"/bin/sh"_s, { u"-c"_s, script, QStringLiteral(HINTRO_BINARY), args }, setup.env);
    QCOMPARE(run.errors, said);
    QCOMPARE(run.status, status);
}

void tst_OutsideText::toolkitMessageIsOneLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("variable");         // set to `value`; "" for none
    QTest::addColumn<QString>("value");            // FOLDER: the setup's folder
    QTest::addColumn<QString>("shown");            // in one line of stderr
    const QString forged = u"x\nhintro: forged"_s;
    const QStringList offscreen{ u"-platform"_s, u"offscreen"_s };
    QTest::newRow("QT_STYLE_OVERRIDE") << offscreen << u"QT_STYLE_OVERRIDE"_s << forged
        << uR"(QApplication: invalid style override 'x\nhintro: forged' passed, ignoring it.\n\tAvailable styles: )"_s;
    QTest::newRow("-style") << offscreen + QStringList{ u"-style"_s, forged } << u""_s << u""_s
        << uR"(QApplication: invalid style override 'x\nhintro: forged' passed, ignoring it.\n\tAvailable styles: )"_s;
    QTest::newRow("-plugin") << offscreen + QStringList{ u"-plugin"_s, forged } << u""_s << u""_s
        << uR"( "x\nhintro: forged")"_s;
    QTest::newRow("XDG_RUNTIME_DIR with wrong permissions") << offscreen << u"XDG_RUNTIME_DIR"_s
        << u"FOLDER/run\nhintro: forged"_s
        << uR"(QStandardPaths: wrong permissions on runtime directory FOLDER/run\nhintro: forged, 0755 instead of 0700)"_s;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << u"QT_QPA_PLATFORM"_s << forged
        << uR"(qt.qpa.plugin: Could not find the Qt platform plugin "x\nhintro" in "")"_s;
}

// The toolkit's own messages may quote what it was given: each is one line, whatever the value
// holds, so that nobody can write a line of the program's on its standard error.
void tst_OutsideText::toolkitMessageIsOneLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    ChildSetup setup;
    value.replace(u"FOLDER"_s, setup.path());
    shown.replace(u"FOLDER"_s, outsideText(setup.path()));
    if (variable == u"XDG_RUNTIME_DIR"_s)
        QVERIFY(QDir().mkdir(value) && QFile::setPermissions(value, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                    | QFile::ReadGroup | QFile::ExeGroup
                                                                    | QFile::ReadOther | QFile::ExeOther));
    if (!variable.isEmpty())
        setup.env.insert(variable, value);
    RunningProgram hintro;
    QVERIFY(hintro.start(setup, args));
    const QString start = shown.section(uR"(\n)"_s, 0, 0);   // the same, escaped or not
    QTRY_VERIFY2_WITH_TIMEOUT(hintro.errors().contains(start) || !hintro.running(), qPrintable(hintro.errors()), 10000);
    hintro.end();
    const QStringList lines = hintro.errors().split(u'\n');
    QVERIFY2(std::ranges::any_of(lines, [&](const QString &l) { return l.contains(shown); }), qPrintable(hintro.errors()));
    QVERIFY2(std::ranges::none_of(lines, [](const QString &l) { return l.startsWith(u"hintro: forged"_s); }),
             qPrintable(hintro.errors()));
    // A message's own last line break ends its line, not shown as an escape.
    QVERIFY2(std::ranges::none_of(lines, [](const QString &l) { return l.endsWith(uR"(\n)"_s); }), qPrintable(hintro.errors()));
}

void tst_OutsideTextOnX::initTestCase()
{
    ignorePlatformLimits();
    m_ok = controlPoint<About>("Command1");
    m_book = controlPoint<Mainform>("Image3");
    const QString failed = m_x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void tst_OutsideTextOnX::refusalIsOneLine_data()
{
    QTest::addColumn<QByteArray>("target");        // of the link hintro/vocab.txt
    QTest::addColumn<QString>("shown");            // where it leads, as the message shows it
    QTest::newRow("a forged line and an escape")
        << QByteArray("/nonexistent\x1b[8m\nhintro: Cannot start notepad.exe: \xe2\x80\xa6")
        << uR"(/nonexistent\e[8m\nhintro: Cannot start notepad.exe: …)"_s;
    QTest::newRow("a right-to-left override")
        << QByteArray("/tmp/\xe2\x80\xaetxt.exe") << uR"(/tmp/\u202etxt.exe)"_s;
}

// A link in the drive folder that leads out is refused in one line on stderr, its target shown
// as text: no second "hintro: ..." line, no escape sequence reaches the session's log.
void tst_OutsideTextOnX::refusalIsOneLine()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, shown);
    ChildSetup setup;
    setup.onDisplay(m_x);
    setup.addViewer();
    QVERIFY(QDir().mkpath(setup.driveFolder() + u"/hintro"_s));
    const QByteArray link = QFile::encodeName(setup.driveFolder()) + "/hintro/vocab.txt";
    QCOMPARE(::symlink(target.constData(), link.constData()), 0);

    RunningProgram hintro(m_x);
    QVERIFY(hintro.start(setup));
    const QString main = hintro.window(kMainCaption), about = hintro.window(kAboutCaption);
    QVERIFY2(!main.isEmpty() && !about.isEmpty(), qPrintable(hintro.why()));
    m_x.clickOn(about, m_ok);
    QVERIFY(hintro.windowGone(kAboutCaption));
    m_x.clickOn(main, m_book);
    const QString box = hintro.window(kMessageCaption, 5000);
    QVERIFY2(!box.isEmpty(), "no message came up");
    m_x.keyIn(box, u"Return"_s);
    QVERIFY(hintro.windowGone(kMessageCaption));
    QCOMPARE(hintro.end(), 0);

    const QString said = hintro.errors();
    const QString drive = outsideText(QFile::encodeName(setup.driveFolder()));
    QCOMPARE(said, uR"(hintro: Cannot open the document c:\hintro\vocab.txt: )"_s + drive
                       + u"/hintro/vocab.txt leads to "_s + shown + u", outside the drive folder "_s + drive + u".\n"_s);
    QCOMPARE(shimRecord(setup.viewerFolder() + u"/notepad.exe"_s).pid, 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_OutsideText unit;
    tst_OutsideTextOnX onX;
    return runTests(argc, argv, unit, onX);
}
#include "tst_outsidetext.moc"
