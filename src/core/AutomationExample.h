#pragma once
// The automation example: the field example's site fed by an enabled real-time server instead of a data
// file, for examples/automation/drive_realtime.py to drive over D-Bus. The server's 20 channels carry the
// columns of the field example's data file (the period, the sonic's statistics, the temperature and the
// four concentrations); each period the backward LS model and the LS algebra solve the source's rate and
// the background, and a data logger writes them. The periods to send are written beside the project.
// The batch leaves it out: it steps only when a client asks.
#include "project/ExampleProjects.h"

#include <string>

inline const std::string AutomationExampleProjectName = "AutomationExample.vsx";
inline const std::string AutomationExamplePeriodsName = "AutomationExamplePeriods.csv";
inline const std::string AutomationExampleOutputName = "AutomationExampleOutput.dat";
inline constexpr int AutomationExamplePeriods = 6;

bool WriteAutomationExample(const std::string& folder, std::string& error);

TExtraExample AutomationExample();
