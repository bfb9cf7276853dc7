#pragma once
// The objects of higher layers that the atmosphere and its concentration field make for themselves: the
// atmosphere's point platform, the background concentration sensor on it and the three dispersion
// models.
// The core's composition file (core/CoreKinds.cpp) defines these, so that the atmosphere names none of
// their classes.
class TMapObject;
class TModel;
class TProject;

TMapObject* NewAtmospherePointPlatform(TProject* project, TMapObject* atmosphere);
TMapObject* NewBackgroundSensor(TProject* project, TMapObject* platform);
TModel* NewAlgebraEngine(TProject* project);
TModel* NewBackwardModel(TProject* project);
TModel* NewForwardModel(TProject* project);
// A new wind vane in Measured mode on the platform of `sensor`, reading the direction (radians); null when
// the platform refuses it.
TMapObject* NewWindVaneBeside(TMapObject* sensor, double direction);
