// Every refusal of program start made real on disk: the words of each, the same in what
// tryStart() gives back and in the message box, and outside text in them shown as text.
#include "internal/startcheck.h"
#include "startprogram.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// One refusal made real. The steps lay out the test's folder:
//   "f PATH"          a file             "d PATH"     a folder
//   "l PATH>TARGET"   a symbolic link    "u PATH"     a file its user cannot read
//   "c PATH N"        PATH, a chain of N links to a file
//   "v NAME"          the shim viewer NAME on PATH
//   "b NAME"          NAME on PATH, a script whose interpreter does not exist
//   "gone"            the program starts in a folder that no longer exists
// A PATH is within the drive folder, but for one that starts with ROOT/, the test's folder;
// ROOT in a target and in the words is the test's folder too. PATH holds bin/ alone.
struct Case {
    const char *name;
    Refusal::Kind kind;
    QByteArray drive;                     // HINTRO_DRIVE_C, within the test's folder unless relative
    QList<QByteArray> steps;
    QString commandLine;
    QString said;
};

const QString kVocab = uR"(notepad.exe c:\hintro\vocab.txt)"_s;
const QString kOpenVocab = uR"(Cannot open the document c:\hintro\vocab.txt: )"_s;

QList<Case> cases()
{
    const QByteArray drive = "ROOT/drive_c";
    return {
        { "no drive folder", Refusal::NoDriveFolder, "dos/c", { "gone" }, kVocab,
          kOpenVocab + u"the drive folder HINTRO_DRIVE_C=dos/c is relative, and the folder hintro was "
                       u"started in no longer exists."_s },
        { "not on drive c:", Refusal::NotOnDrive, drive, { "v notepad.exe" }, uR"(notepad.exe d:\hintro\doom.txt)"_s,
          uR"(Cannot start notepad.exe on "d:\hintro\doom.txt": only a document on drive c:, inside ROOT/drive_c, can be opened.)"_s },
        { "links in a loop", Refusal::LinkLoop, drive,
          { "d hintro", "l hintro/vocab.txt>a", "l hintro/a>vocab.txt", "v notepad.exe" }, kVocab,
          kOpenVocab + u"the symbolic links of ROOT/drive_c/hintro/vocab.txt go round in a loop."_s },
        { "too many links", Refusal::TooManyLinks, drive, { "c hintro/vocab.txt 41", "v notepad.exe" }, kVocab,
          kOpenVocab + u"ROOT/drive_c/hintro/vocab.txt leads through more than 40 symbolic links (too many symbolic links)."_s },
        { "a link out of the drive", Refusal::LeadsOutside, drive,
          { "f ROOT/secret.txt", "d hintro", "l hintro/vocab.txt>ROOT/secret.txt", "v notepad.exe" }, kVocab,
          kOpenVocab + u"ROOT/drive_c/hintro/vocab.txt leads to ROOT/secret.txt, outside the drive folder ROOT/drive_c."_s },
        { "a folder", Refusal::NotAFile, drive, { "d hintro/vocab.txt", "v notepad.exe" }, kVocab,
          kOpenVocab + u"ROOT/drive_c/hintro/vocab.txt is a folder, not a file."_s },
        { "unreadable", Refusal::Unreadable, drive, { "u hintro/vocab.txt", "v notepad.exe" }, kVocab,
          uR"(Cannot read the document c:\hintro\vocab.txt (ROOT/drive_c/hintro/vocab.txt): Permission denied.)"_s },
        { "viewer a link to nothing", Refusal::ViewerLinkToNothing, drive,
          { "f hintro/vocab.txt", "l ROOT/bin/notepad.exe>ROOT/gone" }, kVocab,
          u"Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link to ROOT/gone, which does not exist."_s },
        { "viewer links in a loop", Refusal::ViewerLinkLoop, drive,
          { "f hintro/vocab.txt", "l ROOT/bin/notepad.exe>a", "l ROOT/bin/a>notepad.exe" }, kVocab,
          u"Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link that goes round in a loop."_s },
        { "viewer through too many links", Refusal::ViewerTooManyLinks, drive,
          { "f hintro/vocab.txt", "c ROOT/bin/notepad.exe 41" }, kVocab,
          u"Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link that leads through more than "
          u"40 symbolic links (too many symbolic links)."_s },
        { "no viewer", Refusal::NoViewer, drive, { "f hintro/vocab.txt" }, kVocab,
          u"Cannot start notepad.exe: there is no program of that name on PATH, and no xdg-open to stand in for it."_s },
        { "missing, for the stand-in", Refusal::MissingDocument, drive, { "d hintro", "v xdg-open" }, kVocab,
          uR"(Cannot find the document c:\hintro\vocab.txt (looked for ROOT/drive_c/hintro/vocab.txt).)"_s },
        { "viewer fails to run", Refusal::ViewerFailed, drive,
          { "f hintro/vocab.txt", "b notepad.exe" }, kVocab,
          u"Cannot start notepad.exe (ROOT/bin/notepad.exe): No such file or directory."_s },

        // Outside text in the words: one line, and nothing in it acts.
        { "a forged line in a link target", Refusal::LeadsOutside, drive,
          { "d hintro", "l hintro/vocab.txt>/nonexistent\x1b[8m\nhintro: Cannot start notepad.exe: \xe2\x80\xa6",
            "v notepad.exe" }, kVocab,
          kOpenVocab + uR"(ROOT/drive_c/hintro/vocab.txt leads to /nonexistent\e[8m\nhintro: Cannot start notepad.exe: …, )"
                       uR"(outside the drive folder ROOT/drive_c.)"_s },
        { "a right-to-left override in a link target", Refusal::LeadsOutside, drive,
          { "d hintro", "l hintro/vocab.txt>/tmp/\xe2\x80\xaetxt.exe", "v notepad.exe" }, kVocab,
          kOpenVocab + uR"(ROOT/drive_c/hintro/vocab.txt leads to /tmp/\u202etxt.exe, outside the drive folder ROOT/drive_c.)"_s },
        { "a drive folder named in no UTF-8", Refusal::NotOnDrive, "ROOT/caf\xe9", { "v notepad.exe" },
          uR"(notepad.exe d:\hintro\doom.txt)"_s,
          uR"(Cannot start notepad.exe on "d:\hintro\doom.txt": only a document on drive c:, inside ROOT/caf\xe9, can be opened.)"_s },
        { "a newline in the drive folder's variable", Refusal::NoDriveFolder, "dos\nc", { "gone" }, kVocab,
          kOpenVocab + uR"(the drive folder HINTRO_DRIVE_C=dos\nc is relative, and the folder hintro was )"
                       uR"(started in no longer exists.)"_s },
        { "an escape in a viewer's link", Refusal::ViewerLinkToNothing, drive,
          { "f hintro/vocab.txt", "l ROOT/bin/notepad.exe>/gone\x1b]0;owned\a" }, kVocab,
          uR"(Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link to /gone\e]0;owned\a, which does not exist.)"_s },
    };
}

// Root reads any file; a file its user cannot read needs a user that is not root.
const passwd *unprivilegedUser()
{
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}
} // namespace

Q_DECLARE_METATYPE(Refusal::Kind)

class tst_Refusals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void cleanup();
    void everyRefusalHasARow();
    void wording_data();
    void wording();

private:
    // Lays out the test's folder as `steps` say; false where a step could not be made.
    bool layOut(const QByteArray &root, const QByteArray &drive, const QList<QByteArray> &steps);
    const QByteArray m_path = qgetenv("PATH");
    const QByteArray m_drive = qgetenv("HINTRO_DRIVE_C");
    const QString m_folder = QDir::currentPath();
    bool m_switchedUser = false;                  // to an unprivileged one, for the row under way
};

void tst_Refusals::cleanup()
{
    // A change of user leaves the process undumpable; the leak check at exit needs it dumpable.
    if (m_switchedUser) {
        m_switchedUser = false;
        QCOMPARE(::setresuid(0, 0, 0), 0);
        QCOMPARE(::prctl(PR_SET_DUMPABLE, 1), 0);
    }
    QDir::setCurrent(m_folder);
    qputenv("PATH", m_path);
    qputenv("HINTRO_DRIVE_C", m_drive);
    takeStartEnvironment();
    unloadAllForms();
}

// The next refusal is one row of the wordings and one row here.
void tst_Refusals::everyRefusalHasARow()
{
    const QList<Case> all = cases();
    for (int kind = 0; kind < kRefusalKinds; ++kind)
        QVERIFY2(std::ranges::any_of(all, [&](const Case &c) { return c.kind == kind; }),
                 qPrintable(u"no row makes refusal %1 real"_s.arg(kind)));
}

void tst_Refusals::wording_data()
{
    QTest::addColumn<Refusal::Kind>("kind");
    QTest::addColumn<QByteArray>("drive");
    QTest::addColumn<QList<QByteArray>>("steps");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("said");
    for (const Case &c : cases())
        QTest::newRow(c.name) << c.kind << c.drive << c.steps << c.commandLine << c.said;
}

bool tst_Refusals::layOut(const QByteArray &root, const QByteArray &drive, const QList<QByteArray> &steps)
{
    const auto at = [&](QByteArray path) {
        path.replace("ROOT", root);
        return path.startsWith('/') ? path : drive + '/' + path;
    };
    const auto file = [](const QByteArray &path, mode_t mode) {
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
        return fd >= 0 && ::write(fd, "hints\n", 6) == 6 && ::close(fd) == 0;
    };
    for (const QByteArray &step : steps) {
        const qsizetype space = step.indexOf(' ');
        const QByteArray what = space < 0 ? step : step.left(space), rest = space < 0 ? QByteArray() : step.mid(space + 1);
        bool made = true;
        if (what == "f") {
            made = file(at(rest), 0644);
        } else if (what == "u") {
            made = file(at(rest), 0000);
        } else if (what == "d") {
            std::filesystem::create_directories(at(rest).toStdString());
        } else if (what == "l") {
            QByteArray target = rest.mid(rest.indexOf('>') + 1);
            target.replace("ROOT", root);
            const QByteArray link = at(rest.left(rest.indexOf('>')));
            std::filesystem::create_directories(std::filesystem::path(link.toStdString()).parent_path());
            made = ::symlink(target.constData(), link.constData()) == 0;
        } else if (what == "c") {
            const QByteArray link = at(rest.left(rest.indexOf(' ')));
            const int links = rest.mid(rest.indexOf(' ') + 1).toInt();
            made = file(link + ".0", 0644);
            for (int n = 1; made && n <= links; ++n)
                made = ::symlink(QFileInfo(QFile::decodeName(link)).fileName().toUtf8() + '.' + QByteArray::number(n - 1),
                                 (n == links ? link : link + '.' + QByteArray::number(n)).constData()) == 0;
        } else if (what == "v") {
            writeShimViewer(QFile::decodeName(root) + u"/bin/"_s + QString::fromUtf8(rest), ShimEnd::AtOnce);
        } else if (what == "b") {
            const QByteArray viewer = root + "/bin/" + rest;
            const int fd = ::open(viewer.constData(), O_WRONLY | O_CREAT, 0755);
            made = fd >= 0 && ::write(fd, "#!/nonexistent/interpreter\n", 27) == 27 && ::close(fd) == 0;
        } else if (what == "gone") {
            const QByteArray gone = root + "/gone-start";
            made = ::mkdir(gone.constData(), 0755) == 0 && ::chdir(gone.constData()) == 0 && ::rmdir(gone.constData()) == 0;
        } else {
            qWarning("unknown step %s", step.constData());
            made = false;
        }
        if (!made) {
            qWarning("cannot make %s", step.constData());
            return false;
        }
    }
    return true;
}

// Each refusal is said in the same words by tryStart() and in the box, names what it refused,
// and starts nothing.
void tst_Refusals::wording()
{
    QFETCH(Refusal::Kind, kind);
    QFETCH(QByteArray, drive);
    QFETCH(QList<QByteArray>, steps);
    QFETCH(QString, commandLine);
    QFETCH(QString, said);
    ChildSetup setup;
    const QByteArray root = QFile::encodeName(setup.path());
    drive.replace("ROOT", root);
    // A name that is no UTF-8 is beyond QTemporaryDir's clean-up.
    auto removeDrive = qScopeGuard([&] { std::filesystem::remove_all((root + "/caf\xe9").toStdString()); });
    if (drive.startsWith('/'))
        QCOMPARE(::mkdir(drive.constData(), 0755) == 0 || errno == EEXIST, true);
    QVERIFY(layOut(root, drive.startsWith('/') ? drive : root + "/drive_c", steps));
    said.replace(u"ROOT"_s, setup.path());

    qputenv("PATH", root + "/bin");
    qputenv("HINTRO_DRIVE_C", drive);
    takeStartEnvironment();
    QDir::setCurrent(m_folder);
    if (const passwd *user = unprivilegedUser(); user && steps.contains("u hintro/vocab.txt")) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root.toStdString()))
            QCOMPARE(::lchown(entry.path().c_str(), user->pw_uid, user->pw_gid), 0);
        QCOMPARE(::chown(root.constData(), user->pw_uid, user->pw_gid), 0);
        QCOMPARE(::setresuid(user->pw_uid, user->pw_uid, 0), 0);
        m_switchedUser = true;
    }

    const auto checked = checkStart(commandLine);
    if (kind == Refusal::ViewerFailed)
        QVERIFY2(std::holds_alternative<ToStart>(checked), "the checks refused before the start was tried");
    else
        QCOMPARE(std::get<Refusal>(checked).kind, kind);
    const Started started = tryStart(commandLine);
    QCOMPARE(started.refusal, said);
    QCOMPARE(started.task, 0);

    MessageBoxAnswer answer(Qt::Key_Return);
    QCOMPARE(startProgram(commandLine, kNormalWindow), 0);
    QVERIFY(answer.answered());
    QCOMPARE(answer.text, said);
    QCOMPARE(answer.buttons, QStringList{ u"OK"_s });
    for (const char *viewer : { "notepad.exe", "xdg-open" })
        QCOMPARE(shimRecord(setup.viewerFolder() + u'/' + QLatin1String(viewer)).pid, 0);
}

QTEST_MAIN(tst_Refusals)
#include "tst_refusals.moc"
