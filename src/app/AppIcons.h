#pragma once
// The icons of the window's buttons and menu items: small SVG pictures in one flat style with the map's
// own (dark outlines, plain fills), kept as resources of the UI (icons/<name>.svg) and drawn afresh at
// the size and pixel ratio the screen asks for, so that they stay sharp at 1x and 2x alike. Disabled
// buttons get the style's greyed form.
#include <QIcon>
#include <QString>
#include <QStringList>

// The named icon (the file name without ".svg"); a null icon for an unknown name.
QIcon AppIcon(const QString& name);
// The names of every icon the resources hold.
QStringList AppIconNames();
// The program's own icon, by the name an installation gives it in the desktop's icon theme (hicolor):
// the theme's when there is one, else the same picture from the resources.
inline const QString ProgramIconName = QStringLiteral("vortisan");
QIcon ProgramIcon();
