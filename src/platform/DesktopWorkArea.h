#pragma once
// The free desktop area of the primary screen: the screen's available geometry, which already leaves
// out panels and docks that stay in view; 1024 x 768 from the origin without a screen (headless).
#include <QRect>

QRect GetDesktopWorkArea();
