#pragma once
// The program-wide state, in one place. Two parts:
// - Program: kept from start to exit — the configuration's default settings, the remembered
//   folders, the file history and the sound switches, and the one configuration.
// - Project: whatever lives exactly as long as one project. ResetProject() replaces it by a
//   fresh one whenever a project is created, opened or closed.
// There is one session, reached through Session().
#include "project/Programdefaults.h"

#include <string>
#include <vector>

class TConfiguration;

// The folders in which the file dialogs start, remembered across runs.
struct TRememberedFolders
{
    std::string ProjectFolder;      // "PWPD": project files
    std::string BatchFileFolder;    // "PWBFD": batch files
    std::string DataInputFolder;    // "PWDID": input data files
    std::string DataOutputFolder;   // "PWDOD": output data files and result files
    std::string ImageInputFolder;   // "PWIID": imported map images
    std::string ImageOutputFolder;  // "PWIOD": saved map images and camera images
};

struct TSoundFlags
{
    bool OnStep = true;  // "SoundOnStep": beep after each simulation step
    bool OnDone = true;  // "SoundOnDone": an option of the options dialog
};

struct TProgramState
{
    TProgramDefaults Defaults;
    TRememberedFolders Folders;
    std::vector<std::string> FileHistory;  // most recent first, as the main window keeps it
    TSoundFlags Sound;
    // The one configuration while it exists (it enters itself here); not owned.
    TConfiguration* Configuration = nullptr;
};

// State that belongs to the current project. Each member has a default member initialiser and is
// move-assignable: ResetProject() assigns a value-initialised TProjectState, so a member's
// initialiser is its state in a new project.
struct TProjectState
{
};

class TSession
{
public:
    TProgramState Program;
    TProjectState Project;

    // A fresh project state (a project is created, opened or closed).
    void ResetProject() { Project = TProjectState{}; }
    // Everything back to its state at program start (tests). The configuration, if one exists,
    // stays entered.
    void Reset();
};

TSession& Session();
