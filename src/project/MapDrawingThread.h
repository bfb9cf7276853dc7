#pragma once
// Where the map bitmap is drawn. Qt's raster engine hands every long run of spans (a line or border more
// than about a hundred pixels long) to its global thread pool unless the painting thread is one of that
// pool's own, and the wake-ups of a large map then cost many times its drawing; so the project draws the
// map on a thread of that pool while the caller waits. The pixels are the same either way: tests compare
// the two by switching this off.

// Whether redraws of the map run on a thread of Qt's global pool (the default) or on the caller's thread.
void SetMapDrawnOnPoolThread(bool onPool);
bool MapDrawnOnPoolThread();
