// Layout tables: where a control stands in its container and a form's client area on the screen, in twips.
#pragma once

// One control's place within its container, in twips; tab -1 takes no focus.
struct Placement {
    const char *control;
    const char *in;                     // the container's name; nullptr is the form's client area
    int left, top, width, height;
    int tab;
};

// Where a form's client area stands on the screen, in twips.
struct WindowPlacement { int left, top, width, height; };
