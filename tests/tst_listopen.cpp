// The titles from the command line, run as a launcher or a script runs the built program:
// --list says which file each title the window offers needs and where it goes, --open and
// --vocabulary open a document as the window does, with no window and no display.
#include "outside.h"
#include "tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// HINTRO_BINARY comes from the build and names the program under test, so the tests run what was
// built and not a copy found on PATH.
const QString kProgram = QStringLiteral(HINTRO_BINARY);

// What the program is run with: its drive folder and viewers in a temporary folder, no viewer
// but those in bin/, and a display that no server answers, so that a window would fail.
QProcessEnvironment environmentOf(const ChildSetup &setup)
{
    // A copy, so the additions below stay out of the setup's own environment.
    QProcessEnvironment env = setup.env;
    // PATH is replaced, not extended: a row that puts no viewer in bin/ can then rely on the
    // program finding none, whatever the machine has installed.
    env.insert(u"PATH"_s, setup.viewerFolder());
    // opens() looks for this same value in the viewer's environment, so the two must change
    // together.
    env.insert(u"DISPLAY"_s, u":4711"_s);
    // Names the X11 platform outright, so a Wayland session or a platform set in the surrounding
    // environment cannot let a window open after all.
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // A launcher's startup id is meant for the program it launches; opens() checks that this one
    // is not passed on to the viewer.
    env.insert(u"DESKTOP_STARTUP_ID"_s, u"meant-for-hintro"_s);
    return env;
}

// Makes each of `entries` in the temporary folder: "drive_c/hintro/doom.txt" a file,
// "LINK -> TARGET" a symbolic link, "FOLDER/" a folder; {root} is the temporary folder.
void makeEntries(const ChildSetup &setup, const QStringList &entries)
{
    // Each entry is taken by value because the placeholder is replaced in it.
    for (QString entry : entries) {
        entry.replace(u"{root}"_s, setup.path());
        // An entry without an arrow leaves `target` empty, and that is what tells files and
        // folders from links below. "drive_c -> real_c" gives the link drive_c and the target
        // real_c.
        const QString link = entry.section(u" -> "_s, 0, 0), target = entry.section(u" -> "_s, 1);
        const QString path = setup.path(link);
        // Neither making a link nor opening a file creates the folders above it, so they come
        // first.
        QDir().mkpath(QFileInfo(path).path());
        // rmdir takes away an empty folder and leaves a filled one alone, so its result is not
        // checked. A link cannot be made over an existing name, so a row that turns drive_c into a
        // link must put its files under another folder, as the rows with real_c do.
        QDir().rmdir(path);                       // drive_c itself may become a link
        QFile file(path);
        // A relative target is stored as written and resolves from the link's own folder:
        // "../games/doom.txt" in drive_c/hintro leads to drive_c/games/doom.txt. The target need
        // not exist, which lets a row make a dangling link.
        if (!target.isEmpty())
            QVERIFY2(QFile::link(target, path), qPrintable(entry));
        else if (entry.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY2(file.open(QIODevice::WriteOnly) && file.write("hints\n") == 6, qPrintable(entry));
    }
}

// The documents --list names, each with its DOS path: the titles the window offers, in its
// order, then the book's vocabulary on a line of its own.
struct Offered {
    // The first field of the title's --list line, and for a title the name that --system takes.
    QString system;
    // The title as the table spells it, trailing space included: "Doom " is the Sega 32X title and
    // "Doom" the DOS one.
    QString key;
    // The DOS path with its backslashes, such as c:\hintro\vocab.txt.
    QString document;
};
// Both the rows and the expected output are built from this list, and the output is compared in
// order, so the order here is part of what is tested.
QList<Offered> listedDocuments()
{
    QList<Offered> offered;
    // The command line is the viewer's name, a space and the document. section(u' ', 1) drops what
    // stands before the first space and keeps the rest whole, even if the path had spaces of its
    // own.
    for (const expected::Offered &title : expected::offeredTitles())
        offered.append({ title.system, title.key, expected::commandLineOf(title.key).section(u' ', 1) });
    // The vocabulary belongs to no system and is not among the offered titles, so its line is
    // added by hand, last, where --list prints it.
    offered.append({ u"vocabulary"_s, u"Vocabulary"_s, uR"(c:\hintro\vocab.txt)"_s });
    return offered;
}

// Takes what follows the last backslash: c:\hintro\vocab.txt gives vocab.txt.
QString fileNameOf(const QString &dosPath)
{
    return dosPath.section(u'\\', -1);
}

// --list's line for a title: its file where the window would look for it, missing.
QString missingLine(const Offered &title, const QString &documentFolder = u"drive_c/hintro"_s)
{
    // --list prints a title without its trailing spaces, so "Doom " and "Doom" both appear as Doom
    // and the system field tells them apart.
    QString shown = title.key;
    while (shown.endsWith(u' '))
        shown.chop(1);
    // Five fields: system, title, DOS path, host path and state. {root} stays a placeholder
    // because the rows are built before the temporary folder of their test exists; the test fills
    // it in.
    return QStringList{ title.system, shown, title.document,
                        u"{root}/"_s + documentFolder + u'/' + fileNameOf(title.document),
                        u"missing"_s }.join(u'\t');
}

// A shim that has not run has pid 0 in its record. The record can arrive after the program has
// ended, so a caller that expects a start has to poll this.
bool viewerRan(const QString &shim)
{
    return shimRecord(shim).pid != 0;
}
} // namespace

// Each test makes its own ChildSetup, so rows share no files and can run alone or in any order.
class tst_ListOpen : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name without
    // the ending once for each row.
    void listsEveryOfferedTitle_data();
    void listsEveryOfferedTitle();
    void listsWhatItMayNotEnter_data();
    void listsWhatItMayNotEnter();
    void opens_data();
    void opens();
};

// A row gives just the lines that differ from "missing"; the test fills in the others, so each row
// still checks the whole output, including that no other title changed.
void tst_ListOpen::listsEveryOfferedTitle_data()
{
    QTest::addColumn<QStringList>("entries");      // what the temporary folder holds
    QTest::addColumn<QString>("documentFolder");   // in it, where a missing document is looked for
    QTest::addColumn<QStringList>("changed");      // the lines that differ from "missing, where the window looks"
    QTest::addColumn<QStringList>("errors");       // stderr, a line each

    const QList<Offered> offered = listedDocuments();
    QStringList stored, storedFound, upper, upperFound;
    for (const Offered &title : offered) {
        const QString file = fileNameOf(title.document);
        stored << u"drive_c/hintro/"_s + file;
        // replace() edits in place, so it works on a copy. The tab before "missing" ties the match
        // to the start of a field.
        storedFound << QString(missingLine(title)).replace(u"\tmissing"_s, u"\tpresent"_s);
        upper << u"drive_c/HINTRO/"_s + file.toUpper();
        // The host path has "hintro/" with a slash and the DOS path has "hintro\", so only the
        // host path turns to capitals; the DOS path keeps the table's spelling.
        upperFound << QString(missingLine(title))
                          .replace(u"hintro/"_s + file, u"HINTRO/"_s + file.toUpper())
                          .replace(u"\tmissing"_s, u"\tpresent"_s);
    }
    // A refused document's line has the refusal's words in a sixth field.
    const auto line = [&](const char *key, const QString &hostPath, const char *state, const QString &words = {}) {
        // Keys are compared exactly, spaces included: line("Doom ", ...) gives the Sega 32X line
        // and line("Doom", ...) the DOS one.
        for (const Offered &title : offered)
            if (title.key == QLatin1String(key)) {
                // Splitting at the tabs puts the host path at index 3 and the state at index 4.
                QStringList fields = missingLine(title).split(u'\t');
                fields[3] = hostPath;
                fields[4] = QLatin1String(state);
                if (!words.isEmpty())
                    fields << words;
                return fields.join(u'\t');
            }
        // A key that no list offers is a mistake in the row itself and there is no line to return
        // for it, so the whole test program stops.
        qFatal("no offered title %s", key);
    };

    // Nothing to open is no failure for --list: the status is 0 and stderr stays empty.
    QTest::newRow("nothing installed") << QStringList{} << u"drive_c/hintro"_s << QStringList{} << QStringList{};
    QTest::newRow("every document, named as stored") << stored << u"drive_c/hintro"_s << storedFound << QStringList{};
    QTest::newRow("every document, in capitals") << upper << u"drive_c/hintro"_s << upperFound << QStringList{};
    // Installing doom32x.txt must turn "Doom " to present and leave the DOS "Doom" missing; the
    // other two pairs are checked the same way.
    QTest::newRow("keys that differ by a space, one of each")
        << QStringList{ "drive_c/hintro/doom32x.txt", "drive_c/hintro/eccocd.txt", "drive_c/hintro/Mortal.txt" } << u"drive_c/hintro"_s
        << QStringList{ line("Doom ", u"{root}/drive_c/hintro/doom32x.txt"_s, "present"),
                        line("Ecco the Dolphin", u"{root}/drive_c/hintro/eccocd.txt"_s, "present"),
                        line("Mortal Kombat", u"{root}/drive_c/hintro/Mortal.txt"_s, "present") }
        << QStringList{};
    // With both spellings on disk the exact one must win, so HOCKEY.TXT may not be reported.
    QTest::newRow("a spelling in the wrong case beside the right one")
        << QStringList{ "drive_c/hintro/HOCKEY.TXT", "drive_c/hintro/Hockey.txt" } << u"drive_c/hintro"_s
        << QStringList{ line("NHL Hockey", u"{root}/drive_c/hintro/Hockey.txt"_s, "present") }
        << QStringList{};
    // The empty HINTRO does not end the search: doom.txt is found in Hintro, while the titles that
    // neither folder has are reported under HINTRO.
    QTest::newRow("an empty folder in capitals beside the documents' own")
        << QStringList{ "drive_c/HINTRO/", "drive_c/Hintro/doom.txt" } << u"drive_c/HINTRO"_s
        << QStringList{ line("Doom", u"{root}/drive_c/Hintro/doom.txt"_s, "present") }
        << QStringList{};
    // The host path shown is the one the link leads to. A dangling link is reported as missing at
    // its target's place, without an error.
    QTest::newRow("links inside, to a file and to nothing")
        << QStringList{ "drive_c/games/doom.txt", "drive_c/hintro/doom.txt -> ../games/doom.txt",
                        "drive_c/hintro/sonic.txt -> gone.txt" } << u"drive_c/hintro"_s
        << QStringList{ line("Doom", u"{root}/drive_c/games/doom.txt"_s, "present"),
                        line("Sonic the Hedgehog", u"{root}/drive_c/hintro/gone.txt"_s, "missing") }
        << QStringList{};
    // The same words are expected twice, as the sixth field of the title's line and on stderr
    // after "hintro: ".
    const QString outside = uR"(Cannot open the document c:\hintro\cdsonic.txt: {root}/drive_c/hintro/cdsonic.txt )"
                            u"leads to {root}/outside.txt, outside the drive folder {root}/drive_c."_s;
    const QString folder = uR"(Cannot open the document c:\hintro\spear.txt: {root}/drive_c/hintro/spear.txt )"
                           u"is a folder, not a file."_s;
    // A refusal concerns its own title: the other lines stay as they were and the program still
    // ends with status 0.
    QTest::newRow("a link out of the drive folder, and a folder")
        << QStringList{ "outside.txt", "drive_c/hintro/cdsonic.txt -> {root}/outside.txt", "drive_c/hintro/spear.txt/" } << u"drive_c/hintro"_s
        << QStringList{ line("Sonic CD", u"{root}/drive_c/hintro/cdsonic.txt"_s, "refused", outside),
                        line("Spear of Destiny", u"{root}/drive_c/hintro/spear.txt"_s, "refused", folder) }
        << QStringList{ u"hintro: "_s + outside, u"hintro: "_s + folder };
    // The links of the drive folder and those below it count in one walk, as the system counts them.
    const auto chains = [](int driveLinks, int documentLinks) {
        // The real file lies under real_c because drive_c itself becomes a link. chains(20, 15)
        // makes drive_c -> d1 -> ... -> d19 -> real_c, 20 links, and doom.txt -> l1 -> ... -> l14
        // -> doom.real, 15 links.
        QStringList entries = { "real_c/hintro/doom.real" };
        for (int i = 0; i < driveLinks; ++i)
            entries << (i ? u"d%1"_s.arg(i) : u"drive_c"_s) + u" -> "_s + (i + 1 < driveLinks ? u"d%1"_s.arg(i + 1) : u"real_c"_s);
        for (int i = 0; i < documentLinks; ++i)
            entries << u"real_c/hintro/"_s + (i ? u"l%1"_s.arg(i) : u"doom.txt"_s) + u" -> "_s
                           + (i + 1 < documentLinks ? u"l%1"_s.arg(i + 1) : u"doom.real"_s);
        return entries;
    };
    // 20 + 15 = 35 links stay within the 40 allowed, so the document is found. The missing ones
    // are listed under real_c/hintro, the folder with its links followed.
    QTest::newRow("20 links to the drive folder and 15 to a document") << chains(20, 15) << u"real_c/hintro"_s
        << QStringList{ line("Doom", u"{root}/real_c/hintro/doom.real"_s, "present") } << QStringList{};
    const QString tooMany = uR"(Cannot open the document c:\hintro\doom.txt: {root}/drive_c/hintro/doom.txt leads )"
                            u"through more than 40 symbolic links (too many symbolic links)."_s;
    // 30 and 15 are each below 40 but make 45 together, so this row fails if the two chains are
    // counted apart. The 30 links to the folder alone still resolve, so the other titles are
    // merely missing.
    QTest::newRow("30 links to the drive folder and 15 to a document") << chains(30, 15) << u"real_c/hintro"_s
        << QStringList{ line("Doom", u"{root}/drive_c/hintro/doom.txt"_s, "refused", tooMany) }
        << QStringList{ u"hintro: "_s + tooMany };
    // A raw tab or newline in a path would break the format of one line a title with tabs between
    // fields, so they are expected as the two characters \t and \n.
    QTest::newRow("a link to a name with a tab and a newline")
        << QStringList{ "drive_c/odd\tname\n/doom.txt", "drive_c/hintro/doom.txt -> ../odd\tname\n/doom.txt" } << u"drive_c/hintro"_s
        << QStringList{ line("Doom", u"{root}/drive_c/odd\\tname\\n/doom.txt"_s, "present") }
        << QStringList{};
    QTest::newRow("a drive folder reached through a link")
        << QStringList{ "real_c/hintro/doom.txt", "drive_c -> real_c" } << u"real_c/hintro"_s
        << QStringList{ line("Doom", u"{root}/real_c/hintro/doom.txt"_s, "present") }
        << QStringList{};
}

// One line a title, tab-separated, in the window's order, then the vocabulary's, also with no
// display; a file is found with the letter case and links the window's start finds it with.
void tst_ListOpen::listsEveryOfferedTitle()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, documentFolder);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, errors);
    // Its temporary folder is what {root} stands for in this row.
    ChildSetup setup;
    makeEntries(setup, entries);

    const ChildRun run = runChild(kProgram, { u"--list"_s }, environmentOf(setup));

    QStringList expectedLines;
    for (const Offered &title : listedDocuments()) {
        const QString missing = missingLine(title, documentFolder);
        // The prefix ends with a tab so that a title matches whole: "DOS, tab, Doom, tab" does not
        // match the line of "Doom II, Hell on Earth". The system in it keeps apart titles that are
        // printed alike.
        const QString prefix = missing.section(u'\t', 0, 1) + u'\t';
        const auto other = std::ranges::find_if(changed, [&](const QString &l) { return l.startsWith(prefix); });
        // The placeholder is filled in last, for default and changed lines alike.
        expectedLines << QString(other == changed.end() ? missing : *other).replace(u"{root}"_s, setup.path());
    }
    for (QString &error : errors)
        error.replace(u"{root}"_s, setup.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, expectedLines);
    // The output ends with a newline, which would otherwise give an empty last part.
    QCOMPARE(run.errors.split(u'\n', Qt::SkipEmptyParts), errors);
}

// The folder is withheld at two levels, since the refusal must name the folder that stops the way
// and not just the document's own.
void tst_ListOpen::listsWhatItMayNotEnter_data()
{
    QTest::addColumn<QString>("withheld");         // the folder, in the temporary one, its user may not enter
    QTest::newRow("the drive folder") << u"drive_c"_s;
    QTest::newRow("the documents' folder") << u"drive_c/hintro"_s;
}

// A folder its user may not enter (copied as root with mode 700, another user's on a shared
// disk) hides documents that may well be there: each is refused with the system's reason, on
// its line and on stderr, not called missing.
void tst_ListOpen::listsWhatItMayNotEnter()
{
    QFETCH(QString, withheld);
    ChildSetup setup;
    QStringList entries;
    // The documents are all in place, so a line saying "missing" would be untrue for each of them.
    for (const Offered &title : listedDocuments())
        entries << u"drive_c/hintro/"_s + fileNameOf(title.document);
    makeEntries(setup, entries);
    const QByteArray folder = QFile::encodeName(setup.path(withheld));
    // Root enters any folder: the program runs as a user that is not root, who owns the files.
    const passwd *user = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    // lchown changes a link itself and not what it leads to. The iterator visits what is inside
    // the temporary folder but not that folder, which gets its owner in the next step.
    if (user)
        for (const auto &entry : std::filesystem::recursive_directory_iterator(setup.path().toStdString()))
            QCOMPARE(::lchown(entry.path().c_str(), user->pw_uid, user->pw_gid), 0);
    QVERIFY(!user || ::chown(QFile::encodeName(setup.path()).constData(), user->pw_uid, user->pw_gid) == 0);
    // Mode 0 shuts out the owner too, which is what makes the test work when it is not run as
    // root. It comes after the files are made and handed over.
    QCOMPARE(::chmod(folder.constData(), 0000), 0);
    // Without the mode given back, a user who is not root could not clear the temporary folder.
    // The guard is declared after `setup`, so it runs before `setup` is destroyed, also when a
    // failed check returns early.
    const auto givenBack = qScopeGuard([&] { ::chmod(folder.constData(), 0755); });

    // To be called before start(), since it only stores what the child is to do; without a user to
    // change to it stores nothing.
    const auto asTheUser = [user](RunningProgram &program) {
        if (user)
            program.inChild = [user] {
                // The groups go before the user id, because a process that has given up root may
                // no longer change them. Setting the real, effective and saved ids together leaves
                // no way back to root. _exit ends the child without running the exit handlers it
                // shares with the test.
                if (::setgroups(0, nullptr) != 0 || ::setresgid(user->pw_gid, user->pw_gid, user->pw_gid) != 0
                    || ::setresuid(user->pw_uid, user->pw_uid, user->pw_uid) != 0)
                    ::_exit(127);
            };
    };
    // Run through RunningProgram because the change of user needs its inChild hook.
    RunningProgram hintro;
    asTheUser(hintro);
    QVERIFY(hintro.start(environmentOf(setup), { u"--list"_s }));
    QVERIFY2(hintro.finished(20000), "the program went on running");

    QStringList lines, errors;
    for (const Offered &title : listedDocuments()) {
        // Both arguments go into one arg() call, so a percent sign in the first is not taken for a
        // place marker.
        const QString words = u"Cannot open the document %1: the folder %2 cannot be entered: Permission denied."_s
                                  .arg(title.document, setup.path(withheld));
        // The host path stays where the window would look, as for a missing document; the state
        // becomes "refused" and the words follow as a sixth field.
        lines << QString(missingLine(title)).replace(u"{root}"_s, setup.path()).replace(u"\tmissing"_s, u"\trefused\t"_s + words);
        errors << u"hintro: "_s + words;
    }
    // Even with each document refused, the listing itself succeeded.
    QCOMPARE(hintro.status(), 0);
    QCOMPARE(QString::fromLocal8Bit(hintro.output()).split(u'\n', Qt::SkipEmptyParts), lines);
    QCOMPARE(hintro.errors().split(u'\n', Qt::SkipEmptyParts), errors);

    // A viewer of the user's could not read the document either: it is not started.
    const QString shim = setup.path(u"bin/notepad.exe"_s);
    // The shim is written after the files were handed over, so it needs its own change of owner.
    writeShimViewer(shim, ShimEnd::AtOnce);
    QVERIFY(!user || ::chown(QFile::encodeName(shim).constData(), user->pw_uid, user->pw_gid) == 0);
    RunningProgram vocabulary;
    asTheUser(vocabulary);
    QVERIFY(vocabulary.start(environmentOf(setup), { u"--vocabulary"_s }));
    QVERIFY2(vocabulary.finished(20000), "the program went on running");
    // All of stderr is compared, final newline included; %1 is the withheld folder.
    QCOMPARE(vocabulary.errors(), uR"(hintro: Cannot open the document c:\hintro\vocab.txt: the folder %1 cannot be entered: )"
                                  u"Permission denied.\n"_s.arg(setup.path(withheld)));
    // Opening a document that is refused is a failure, whereas listing it above was not.
    QCOMPARE(vocabulary.status(), 1);
    QVERIFY2(!viewerRan(shim), "the viewer was started on a document it cannot read");
}

// Three results are told apart: 0 when a viewer was started, 1 when the document or its viewer
// cannot be had, and 2 when the arguments settle on no single title.
void tst_ListOpen::opens_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("entries");      // what the temporary folder holds
    QTest::addColumn<QStringList>("viewers");      // shim viewers in bin/
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors");           // the whole of stderr
    QTest::addColumn<QString>("viewer");           // the one that starts; "" for none
    QTest::addColumn<QString>("document");         // what it gets

    const QStringList notepad = { "notepad.exe" }, sonic = { "drive_c/hintro/cdsonic.txt" };
    const QString sonicFile = u"{root}/drive_c/hintro/cdsonic.txt"_s;
    QTest::newRow("exact") << QStringList{ "--open", "Sonic CD" } << sonic << notepad << 0 << "" << "notepad.exe" << sonicFile;
    // Letter case and the spaces around a title do not count.
    QTest::newRow("case and spaces") << QStringList{ "--open", "  SONIC cd " } << sonic << notepad << 0 << ""
                                     << "notepad.exe" << sonicFile;
    // A document that is not there still goes to the viewer named for it, with the path where it
    // was looked for. The row with nothing but xdg-open shows the other case.
    QTest::newRow("missing document, a real viewer") << QStringList{ "--open", "Sonic CD" } << QStringList{} << notepad
                                                     << 0 << "" << "notepad.exe" << sonicFile;
    // The viewer follows the title's own command line: notepad.exe is there too and must stay
    // unstarted.
    QTest::newRow("write.exe") << QStringList{ "--open", "secret of monkey island, the" } << QStringList{}
                               << QStringList{ "write.exe", "notepad.exe" } << 0 << ""
                               << "write.exe" << "{root}/drive_c/hintro/monkey.wri";
    // The viewer gets the path as it is spelled on disk, not as the table spells it.
    QTest::newRow("capitals on disk") << QStringList{ "--open", "super hang on" } << QStringList{ "drive_c/Hintro/HANG_ON.TXT" }
                                      << notepad << 0 << "" << "notepad.exe" << "{root}/drive_c/Hintro/HANG_ON.TXT";
    // Typed "doom" fits both "Doom " and "Doom", so the system decides. Its name is matched like a
    // title, without regard to case or outer spaces.
    QTest::newRow("two systems, one picked") << QStringList{ "--open", "doom", "--system", " sega 32x" } << QStringList{}
                                             << notepad << 0 << "" << "notepad.exe" << "{root}/drive_c/hintro/doom32x.txt";
    // The options may come in either order.
    QTest::newRow("two systems, the other picked") << QStringList{ "--system", "DOS", "--open", "DOOM" } << QStringList{}
                                                   << notepad << 0 << "" << "notepad.exe" << "{root}/drive_c/hintro/doom.txt";
    QTest::newRow("vocabulary") << QStringList{ "--vocabulary" } << QStringList{} << notepad << 0 << ""
                                << "notepad.exe" << "{root}/drive_c/hintro/vocab.txt";

    // The message quotes the title as typed, while the two suggested commands use the table's
    // spelling.
    QTest::newRow("two systems, none picked")
        << QStringList{ "--open", "doom" } << QStringList{} << notepad << 2
        << "hintro: the title 'doom' is on Sega 32X and on DOS; pick one: hintro --open 'Doom' --system 'Sega 32X', "
           "or hintro --open 'Doom' --system 'DOS'\n" << "" << "";
    // A trailing space typed by the user does not pick the title whose key happens to have one;
    // the choice is still put to the user.
    QTest::newRow("two systems, by the space of one")
        << QStringList{ "--open", "Ecco the Dolphin " } << QStringList{} << notepad << 2
        << "hintro: the title 'Ecco the Dolphin ' is on Sega Genesis and on Sega CD; pick one: hintro --open "
           "'Ecco the Dolphin' --system 'Sega Genesis', or hintro --open 'Ecco the Dolphin' --system 'Sega CD'\n" << "" << "";
    // A part of a title is no match, though several titles begin with Sonic.
    QTest::newRow("unknown") << QStringList{ "--open", "Sonic" } << QStringList{} << notepad << 2
                             << "hintro: no list offers the title 'Sonic'; 'hintro --list' shows the titles\n" << "" << "";
    QTest::newRow("in the table, in no list") << QStringList{ "--open", "Sim Ant" } << QStringList{} << notepad << 2
                                              << "hintro: no list offers the title 'Sim Ant'; 'hintro --list' shows the titles\n"
                                              << "" << "";
    // The document is installed, so what stops this one is the system alone.
    QTest::newRow("a system without it") << QStringList{ "--open", "Sonic CD", "--system", "Sega Genesis" } << sonic
                                         << notepad << 2
                                         << "hintro: Sega Genesis has no title 'Sonic CD'; 'hintro --list' shows each "
                                            "system's titles\n" << "" << "";
    QTest::newRow("no such system") << QStringList{ "--open", "Sonic CD", "--system", "Sega Saturn" } << sonic
                                    << notepad << 2
                                    << "hintro: no system 'Sega Saturn' for the title 'Sonic CD'; the systems are "
                                       "Sega Genesis, Sega CD, Sega 32X, DOS, Windows\n" << "" << "";
    // The newline, the escape character and the right-to-left override are printed as escapes, so
    // the title can neither break the message's line nor steer the terminal.
    QTest::newRow("a title that is no text for a terminal") << QStringList{ "--open", "Doom\n\x1b[2J\u202e" }
                                                            << QStringList{} << notepad << 2
                                                            << "hintro: no list offers the title 'Doom\\n\\e[2J\\u202e'; "
                                                               "'hintro --list' shows the titles\n" << "" << "";
    // U+212A, the Kelvin sign, becomes k under Unicode case folding. It must not pass for the K of
    // NHL Hockey, and as a printable letter it is shown unescaped.
    QTest::newRow("a letter that folds to an ASCII one") << QStringList{ "--open", "NHL Hoc\u212Aey" } << QStringList{}
                                                         << notepad << 2
                                                         << "hintro: no list offers the title 'NHL Hoc\u212Aey'; "
                                                            "'hintro --list' shows the titles\n" << "" << "";
    // With xdg-open standing in, a missing document is an error and nothing is started.
    QTest::newRow("missing document, only xdg-open") << QStringList{ "--open", "Sonic CD" } << QStringList{}
                                                     << QStringList{ "xdg-open" } << 1
                                                     << R"(hintro: Cannot find the document c:\hintro\cdsonic.txt )"
                                                        "(looked for {root}/drive_c/hintro/cdsonic.txt).\n" << "" << "";
    QTest::newRow("document there, only xdg-open") << QStringList{ "--open", "Sonic CD" } << sonic
                                                   << QStringList{ "xdg-open" } << 0 << "" << "xdg-open" << sonicFile;
    QTest::newRow("no viewer") << QStringList{ "--open", "Sonic CD" } << sonic << QStringList{} << 1
                               << "hintro: Cannot start notepad.exe: there is no program of that name on PATH, "
                                  "and no xdg-open to stand in for it.\n" << "" << "";
    // The vocabulary is missing here as well, yet the message is about the viewer: the lack of a
    // viewer is what gets reported.
    QTest::newRow("vocabulary, no viewer") << QStringList{ "--vocabulary" } << QStringList{} << QStringList{} << 1
                                           << "hintro: Cannot start notepad.exe: there is no program of that name on PATH, "
                                              "and no xdg-open to stand in for it.\n" << "" << "";
    // notepad.exe is there, so the refusal of the link is what keeps it from starting.
    QTest::newRow("link outside") << QStringList{ "--open", "Sonic CD" }
                                  << QStringList{ "outside.txt", "drive_c/hintro/cdsonic.txt -> {root}/outside.txt" }
                                  << notepad << 1
                                  << R"(hintro: Cannot open the document c:\hintro\cdsonic.txt: {root}/drive_c/hintro/cdsonic.txt )"
                                     "leads to {root}/outside.txt, outside the drive folder {root}/drive_c.\n" << "" << "";
}

// The viewer gets the document the window's OK would hand it, with the environment the window
// gives it (DISPLAY as it was); what opens nothing says why, in the window's words.
void tst_ListOpen::opens()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, viewers);
    QFETCH(int, status);
    QFETCH(QString, errors);
    QFETCH(QString, viewer);
    QFETCH(QString, document);
    ChildSetup setup;
    makeEntries(setup, entries);
    for (const QString &name : viewers)
        setup.addViewer(name, ShimEnd::AtOnce);

    const ChildRun run = runChild(kProgram, args, environmentOf(setup));

    // A failed compare ends the test, so stderr comes first: its words tell more than a wrong
    // status.
    QCOMPARE(run.errors, QString(errors).replace(u"{root}"_s, setup.path()));
    QCOMPARE(run.status, status);
    QCOMPARE(run.output, QStringList{});
    // The viewers of the row are all looked at, so one started in place of the expected one, or
    // beside it, is caught.
    for (const QString &name : viewers) {
        const QString shim = setup.path(u"bin/"_s + name);
        if (name != viewer) {
            // A start comes before the program ends; its note may still be on its way.
            QVERIFY2(!viewerRan(shim), qPrintable(name + u" started"_s));
            continue;
        }
        // The program does not wait for the viewer, so the record may appear after the program has
        // ended.
        QTRY_VERIFY_WITH_TIMEOUT(viewerRan(shim), 5000);
        const ShimRecord record = shimRecord(shim);
        QCOMPARE(record.arguments, QStringList{ QString(document).replace(u"{root}"_s, setup.path()) });
        // One start and no second: a viewer run twice would open the document twice.
        QCOMPARE(record.runs.size(), 1);
        QVERIFY(record.environment.contains(u"DISPLAY=:4711"_s));
        QVERIFY(!record.environment.filter(QRegularExpression(u"^DESKTOP_STARTUP_ID="_s)).size());
    }
    // Without this a misspelt viewer in a row would go unnoticed, since the loop above looks only
    // at those in `viewers`.
    QVERIFY2(viewer.isEmpty() || viewers.contains(viewer), "the row names a viewer it does not put in bin/");
}

// The test itself needs no display either: this main makes a QCoreApplication and no GUI
// application.
QTEST_GUILESS_MAIN(tst_ListOpen)
#include "tst_listopen.moc"
