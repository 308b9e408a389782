// The About window: the start-up display, and the credits shown again on request.
#pragma once

#include "controls.h"
#include "form.h"

class About : public Form
{
    Q_OBJECT
public:
    About();

protected:
    void load() override;

private:
    void closeAbout();

    Image *Image1;
    Label *Label3;
    Line *Line1;
    Label *Label2;
    Button *Command1;
    Timer *Timer1;
};
