#pragma once
// The lines of the simulation log: what a run event, a step's report of the objects and an object's data
// put in it. The project-status window shows them; an unattended batch writes them to its log file.
// Nothing is logged while the log is switched off in the settings.
#include <string>
#include <vector>

class TMapObject;

// Run events (OnRunEvent) of every enabled object.
namespace RunEvent {
constexpr int Initialised = 0;
constexpr int Started = 1; // started or resumed
constexpr int Paused = 3;
constexpr int Stopped = 4;
constexpr int Completed = 5;
constexpr int Rewound = 6;
constexpr int StepCancelled = 7; // the step was cut short by an error
constexpr int StepPaused = 8; // paused after a single step
} // namespace RunEvent

// Whether the settings switch the simulation log on.
bool SimulationLogOn();
// The current date and time in the system's short date and long time format.
std::string SystemTimeText();
// The lines of a run event; `projectFileName` is the project's file.
std::vector<std::string> RunEventLogLines(int event, const std::string& projectFileName);
// A step's report of every object (`force`: also what did not change).
std::vector<std::string> MapObjectsLogLines(bool force);
// The error messages of one object.
std::vector<std::string> ObjectDataLogLines(const TMapObject* object);
