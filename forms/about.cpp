// The About window: the icon, the credit line and the date above OK; it closes itself after three seconds.
#include "about.h"

#include "accessible.h"
#include "compiledpictures.h"
#include "mainform.h"

namespace {

// The client area on the screen, in twips; it opens there every time.
constexpr WindowPlacement kWindow = { 1155, 1440, 5715, 1980 };

// About window controls: place within the client area, in twips; tab -1 takes no focus.
constexpr Placement kLayout[] = {
    //  control     in        left   top  width height  tab
    { "Image1",   nullptr,    240,  360,   480,   480,   -1 },
    { "Label3",   nullptr,    840,  480,  4215,   255,   -1 },
    { "Label2",   nullptr,   1080,  960,  3615,   255,   -1 },
    { "Command1", nullptr,   2280, 1320,  1215,   495,    0 },
};
// What a screen reader reads for the picture; the labels and OK read their own text.
constexpr AccessibleText kAccessible[] = {
    //  control   name            description
    { "Image1",   "Hintro! v1.1", nullptr },
};
constexpr LineEnds kLine1 = { 840, 840, 5040, 840 };   // a rule under the credit line

constexpr int kShownMs = 3000;                          // counted from the load

} // namespace

About::About()
    : Form("About", QStringLiteral("About Hintro! v1.1"), kWindow, Border::FixedDialog)
{
    Image1   = new Image(client(), "Image1", pictures::icon);
    Label3   = new Label(client(), "Label3", QStringLiteral("Programmed by Maelwick of Quindral Software"));
    Line1    = new Line(client(), "Line1", kLine1);
    Label2   = new Label(client(), "Label2", QStringLiteral("Distributed on 7/6/95"), Align::Center);
    Command1 = new Button(client(), "Command1", QStringLiteral("OK"));
    Timer1   = new Timer(this, "Timer1", kShownMs);
    place(kLayout);
    describeControls(this, kAccessible);

    connect(Command1, &Button::click, this, &About::closeAbout);
    connect(Timer1,   &Timer::tick,   this, &About::closeAbout);
}

// Brings up the main window; it is loaded the first time and left as it is after that.
void About::load()
{
    Form::show<Mainform>(Modeless);
}

void About::closeAbout()
{
    unload();
}
