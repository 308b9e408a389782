// hintro: the About window starts the program and brings up the main window.
#include "about.h"
#include "program.h"

int main(int argc, char **argv)
{
    Program program(argc, argv);
    program.setIcon(QStringLiteral(":/icon.xpm"));
    return program.run<About>();
}
