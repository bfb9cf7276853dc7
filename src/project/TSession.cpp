/*
 * Puts session state back by assigning freshly constructed structs instead of clearing fields.
 * Reset renews the program part first and then calls ResetProject, so the backward LS settings are
 * rebuilt from defaults that are already fresh.
 */
#include "project/TSession.h"

void TSession::Reset()
{
    TConfiguration* configuration = Program.Configuration;
    TCatalogManager* catalogManager = Program.CatalogManager;
    Program = TProgramState{};
    Program.Configuration = configuration;
    Program.CatalogManager = catalogManager;
    ResetProject();
}

void TSession::ResetProject()
{
    Project = TProjectState{};
    ResetBackwardLSSettings();
}

void TSession::ResetBackwardLSSettings()
{
    const TBackwardLSModelDefaults& d = Program.Defaults.BackwardLSModel;
    TBackwardLSSettings& s = Program.BackwardLS;
    // These two defaults live inside the struct that is overwritten below, so they are read out
    // first. Each is then stored twice, as the kept default and as the value in force.
    const bool userDistance = s.DefaultUserTrackingDistance;
    const bool asRequired = s.DefaultPlaceAsRequired;
    s = TBackwardLSSettings{};
    s.DefaultUserTrackingDistance = userDistance;
    s.DefaultPlaceAsRequired = asRequired;
    s.UseCatalogs = d.UseStoredCatalogs;
    s.StandardCatalogs = d.UseStandardCatalogs;
    s.UserTrackingDistance = userDistance;
    s.PlaceAsRequired = asRequired;
    s.NewParticleNumber = d.ParticleNumber;
    s.NewGroupNumber = 10;
    s.TrackingDistance = d.TrackingDistance;
    s.ZcTolerance = d.ZcTolerance;
    s.ZoTolerance = d.ZoTolerance;
    s.LTolerance = d.LTolerance;
    s.SuTolerance = d.SigmaUTolerance;
    s.SvTolerance = d.SigmaVTolerance;
    s.SwTolerance = d.SigmaWTolerance;
}

TSession& Session()
{
    static TSession session;
    return session;
}
