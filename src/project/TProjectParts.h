#pragma once
// What the model layer asks of the classes above it. The core's composition file (core/CoreKinds.cpp)
// defines these, so that the project names no class of a higher layer.
class TAtmosphere;
class TDataSources;
class TProject;

// The owned objects of a new project: clock, project status, map surface, map grid, compass, rotation
// point and atmosphere, entered in the project's links.
void CreateNewProjectObjects(TProject& project);
// The instrument tower of a new project, beside the map grid's origin, with a standard anemometer in
// Measured mode, chosen by the wind model as its parameter and direction source.
void AddStandardAnemometerTower(TProject& project);
// The atmosphere of an opened project: the file's own (current files), or a new one (older files hold
// none; the new one makes a wind model only when the file holds none). Null when a current file's
// record of that kind is not an atmosphere.
TAtmosphere* FindOrMakeAtmosphere(TProject& project, bool currentFormat);
// Asks the touchdown-catalog manager, while there is one, to stop a generation in progress.
void CancelCatalogGeneration();
// Puts the selected drawn shapes first in the shapes' list, as bringing to front and sending to back
// leave them.
void MoveSelectedShapesFirst();
// Merges the selected drawn shapes of the project into one group.
void MergeSelectedShapes(TProject& project);
// The data devices' answers to the clock: which sources still deliver and which can drive a run.
TDataSources& ProgramDataSources();
// The remembered folders of the data devices after a project was read: the data input and output
// folders from the first input data file and data logger whose folder exists.
void RememberDeviceFolders();
