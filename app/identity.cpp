// hintro's help text: what the program does, and where it looks for its documents and viewers.
#include "identity.h"

namespace identity {

QString helpText(const QString &documentFolder)
{
    return QStringLiteral(
               "Leads you to per-game hint documents: pick a game system, pick a title in its\n"
               "list and press OK, and a text viewer opens on that title's document.\n"
               "\n"
               "The documents are files in %2 in the drive folder, which stands for drive\n"
               "c: (%2doom.txt, %2vocab.txt, ...; letter case need not match). The\n"
               "drive folder is $HINTRO_DRIVE_C when set (a relative one is taken from the\n"
               "folder hintro starts in, and ~/ is your home folder), else\n"
               "$XDG_DATA_HOME/hintro/drive_c, else ~/.local/share/hintro/drive_c.\n"
               "The documents go into: %1\n"
               "hintro comes with no documents: hintro --list tells which file each title\n"
               "needs and where it goes.\n"
               "The viewer is the program notepad.exe on your PATH (write.exe for a .wri\n"
               "document), or xdg-open when there is none.")
        .arg(documentFolder, QLatin1String(kDocumentFolder));
}

} // namespace identity
