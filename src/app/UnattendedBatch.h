#pragma once
// A batch of projects run without a window (`vortisan --batch`). The plots' result windows are made
// as in the window's runs, hidden, so that per-step images are drawn; nothing is shown. Needs a widget
// application (on the offscreen platform).
#include <string>

class TConfiguration;

int RunUnattendedBatch(TConfiguration& configuration, const std::string& batchFile);
