#pragma once
// Named colours that the map pictures of several objects share.
#include <QColor>

inline const QColor Red{255, 0, 0};
inline const QColor Silver{192, 192, 192};
