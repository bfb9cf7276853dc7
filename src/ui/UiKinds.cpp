// The top of the UI library: the one file that names every button, tool and dialog of the kinds. It
// registers their UI records with the UI registry; see docs/architecture.md.
#include <QApplication>

#include "app/THelpForm.h"
#include "app/TMapToolBar.h"
#include "app/TSaveCatalogForm.h"
#include "app/TUiRegistry.h"
#include "dialogs/TAtmosphereDataForm.h"
#include "dialogs/TBLSMDataForm.h"
#include "dialogs/TCerexDataForm.h"
#include "dialogs/TCerexMapAnalysisForm.h"
#include "dialogs/TChartRecorderForm.h"
#include "dialogs/TColorDataForm.h"
#include "dialogs/TConcentrationSensorDataForm.h"
#include "dialogs/TConditionPlotForm.h"
#include "dialogs/TContourPlotDataForm.h"
#include "dialogs/TDataLoggerForm.h"
#include "dialogs/TFLSMDataForm.h"
#include "dialogs/TInputDataFileForm.h"
#include "dialogs/TRealTimeAutoServerForm.h"
#include "dialogs/TEquationForm.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TMOSurfaceLayerModelForm.h"
#include "dialogs/TMapGridDataForm.h"
#include "dialogs/TMapSurfaceDataForm.h"
#include "dialogs/TMultimeterForm.h"
#include "dialogs/TIHFSensorDataForm.h"
#include "dialogs/TMultiplePointSourceDataForm.h"
#include "dialogs/TImportedImageDataForm.h"
#include "dialogs/TImportedPolygonDataForm.h"
#include "dialogs/TPathSensorDataForm.h"
#include "dialogs/TPointSourceDataForm.h"
#include "dialogs/TProfileDataForm.h"
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TSensorDataForm.h"
#include "dialogs/TSensorProfileForm.h"
#include "dialogs/TSonicAnemometerDataForm.h"
#include "dialogs/TStandardAnemometerDataForm.h"
#include "dialogs/TTransectPlotDataForm.h"
#include "dialogs/TUserMessageForm.h"
#include "dialogs/TVerticalPlotDataForm.h"
#include "dialogs/TWindStatisticsSensorForm.h"
#include "dialogs/TWindVaneDataForm.h"
#include "dialogs/TCameraDataForm.h"
#include "app/TOutputFolderForm.h"
#include "devices/TFileDataDevice.h"
#include "mapobjects/TMapTool.h"
#include "results/TContourPlotResultsForm.h"
#include "results/TLSAEDataForm.h"
#include "results/TProfileResultsForm.h"
#include "results/TTransectResultsForm.h"
#include "results/TCameraImagesForm.h"
#include "results/TChartRecorderResultsForm.h"
#include "results/TResultForm.h"

// Fills the registry in one pass: the tool buttons, the property dialogs of the kinds, the help
// handler, then the windows, questions and notices registered under a form name. RegisterTool
// gives back something that InDrawMenu and Measures extend in the same statement, so a call
// without them states no Draw menu item and no measuring caption. The records are positional
// lists, and trailing fields left out keep their defaults. Form names are plain strings beside the
// function that shows the form, so the compiler does not notice when the two stop matching.
void RegisterUiKinds(TUiRegistry& r)
{
    using T = TMapToolBar;
    // The buttons and tools of the tabs, in the order of their buttons: tab, tag, button, tool, hint, icon
    // (app/icons/<name>.svg), hidden, help context and the page it opens; the name shown in ToolTypePanel
    // is the tool's in the tool table. Then the tool's Draw menu item: submenu, place in it, item, caption.
    r.RegisterTool(
         {T::EditTab, 0, "RotateSB", TMapTool::Rotate, "Rotate object(s)", "rotate", false, 406, "IDH_ROTATETOOL"})
        .InDrawMenu("DrawToolsMI", 5, "DrawRotateMI", "&Rotate");
    // The ampersand marks the menu letter. It stands before the s because R already belongs to
    // Rotate in the same submenu.
    r.RegisterTool({T::EditTab, 1, "RescaleSB", TMapTool::Rescale, "Rescale selected shape(s)", "rescale", false, 410,
                    "IDH_RESCALETOOL"})
        .InDrawMenu("DrawToolsMI", 6, "DrawRescaleMI", "Re&scale");
    // Has no Draw menu item, so the button is the only way to this tool that is registered here.
    r.RegisterTool({T::EditTab, 2, "MapGridSB", TMapTool::MapGrid, "Adjust map grid/origin", "mapgrid", false, 412,
                    "IDH_MAPGRIDTOOL"});
    // The menu place is separate from the tag: this is tag 3 on the tab but place 4 in the
    // submenu. The caption starts with a space, like the other measuring captions.
    r.RegisterTool(
         {T::EditTab, 3, "TapeSB", TMapTool::TapeMeasure, "Tape measure", "tape", false, 414, "IDH_TAPEMEASURETOOL"})
        .InDrawMenu("DrawToolsMI", 4, "DrawTapeMI", "&Tape Measure")
        .Measures(" Distance:");
    // Takes place 3, the lowest given out for DrawToolsMI in this function; Tape, Rotate and
    // Rescale follow at 4, 5 and 6.
    r.RegisterTool({T::EditTab, 4, "PaintCanSB", TMapTool::PaintCan, "Change shape colour", "paintcan", false, 416,
                    "IDH_PAINTCANTOOL"})
        .InDrawMenu("DrawToolsMI", 3, "DrawPaintCanMI", "Paint &Can");
    // The Actions records name no map tool and stop after the hidden flag, so their help context
    // and page stay at the defaults of the record.
    r.RegisterTool({T::ActionsTab, 29, "DeleteSB", TMapTool::None, "Delete selected object(s)", "delete", false});
    // The tags of this tab run 29, 32, 33, 30, 31, 26. The order of the calls gives the order of
    // the buttons, so sorting these lines by tag would move the buttons.
    r.RegisterTool({T::ActionsTab, 32, "FrontSB", TMapTool::None, "Bring selected shape(s) to front", "front", false});
    r.RegisterTool({T::ActionsTab, 33, "BackSB", TMapTool::None, "Send selected shape(s) to back", "back", false});
    r.RegisterTool({T::ActionsTab, 30, "MergeSB", TMapTool::None, "Merge selected shapes", "merge", false});
    r.RegisterTool({T::ActionsTab, 31, "UnmergeSB", TMapTool::None, "Unmerge selected shape(s)", "unmerge", false});
    r.RegisterTool({T::ActionsTab, 26, "LockSB", TMapTool::None, "Lock object positions", "lock", false});
    // Tags start again at 0 on this tab, as they do on the Edit tab, so a tag means nothing
    // without its tab. All the tools of this tab share help context 424 and one page.
    r.RegisterTool(
         {T::PlatformsTab, 0, "TowerSB", TMapTool::InstrumentTower, "Tower", "tower", false, 424, "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlatformMI", 1, "DrawTowerMI", "&Tower");
    // The menu letter is k, since T is taken by Tower in the same submenu.
    r.RegisterTool(
         {T::PlatformsTab, 1, "TruckSB", TMapTool::InstrumentTruck, "Truck", "truck", false, 424, "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlatformMI", 2, "DrawTruckMI", "Truc&k");
    // Registered as hidden and without a Draw menu item. The kind InstrumentSonde still gets its
    // property dialog further down, so that record does not depend on this button being shown.
    r.RegisterTool(
        {T::PlatformsTab, 2, "SondeSB", TMapTool::InstrumentSonde, "Sonde", "sonde", true, 424, "IDH_PLATFORMTOOLS"});
    // The plots sit on the Platforms tab but go to a submenu of their own, DrawPlotMI, where the
    // places count from 1 again.
    r.RegisterTool({T::PlatformsTab, 3, "ProfileSB", TMapTool::VertProfilePlot, "Vertical profile plot", "profile",
                    false, 424, "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlotMI", 1, "DrawProfileMI", "&Profile");
    r.RegisterTool({T::PlatformsTab, 4, "ContourSB", TMapTool::HorzContourPlot, "Horizontal contour plot", "contour",
                    false, 424, "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlotMI", 2, "DrawContourMI", "&Contour");
    // The tool is called VertContourPlot, while the kind with the matching dialog below is
    // CrossSectionPlot; tool and kind names do not always agree.
    r.RegisterTool({T::PlatformsTab, 5, "CrossSectionSB", TMapTool::VertContourPlot, "Vertical contour plot",
                    "crosssection", false, 424, "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlotMI", 3, "DrawCrossSectionMI", "Cross-&Section");
    // The caption is written a second time in the TransectPlot kind record below. Change both
    // together, or the length is labelled differently for the tool and for the object.
    r.RegisterTool({T::PlatformsTab, 6, "TransectSB", TMapTool::TransectPlot, "Transect plot", "transect", false, 424,
                    "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlotMI", 4, "DrawTransectMI", "&Transect")
        .Measures(" Length:");
    // The last argument of InDrawMenu is false only here and for the multi-path sensor; the other
    // items leave it at its default. The menu letter is u because C belongs to Contour.
    r.RegisterTool({T::PlatformsTab, 7, "CurvedTransectSB", TMapTool::CurvedPlot, "Curved transect plot",
                    "curvedtransect", false, 424, "IDH_PLATFORMTOOLS"})
        .InDrawMenu("DrawPlotMI", 5, "DrawCurvedTransectMI", "C&urved Transect", false)
        .Measures(" Length:");
    // Five sensor tools share help context 200 and its page: this one, concentration, thermometer,
    // heat flux and pressure.
    r.RegisterTool({T::SensorsTab, 0, "StandardAnemometerSB", TMapTool::StandardAnemometer,
                    "Standard anemometer (speed + direction)", "anemometer", false, 200, "IDH_PLACINGSENSOR"})
        .InDrawMenu("DrawAnemometersMI", 1, "DrawAnemometerMI", "&Standard Anemometer");
    // Second button on the tab but fourth item in its submenu: the menu keeps its own order
    // through the place number, whatever the order of these calls.
    r.RegisterTool({T::SensorsTab, 1, "StatisticsSensorSB", TMapTool::WindStatisticsSensor, "Wind statistics sensor",
                    "windstatistics", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawAnemometersMI", 4, "DrawWindStatisticsMI", "Wind &Statistics");
    r.RegisterTool({T::SensorsTab, 2, "ConcentrationSensorSB", TMapTool::ConcentrationSensor, "Concentration sensor",
                    "concentration", false, 200, "IDH_PLACINGSENSOR"})
        .InDrawMenu("DrawConcentrationMI", 1, "DrawPointConcentrationMI", "&Point Concentration");
    // The tool is LaserSensor and the kind is Laser. The path length caption appears in both
    // records and has to be kept the same in both.
    r.RegisterTool({T::SensorsTab, 3, "LaserSB", TMapTool::LaserSensor, "Line concentration sensor", "laser", false,
                    440, "IDH_LASERSENSORTOOL"})
        .InDrawMenu("DrawConcentrationMI", 2, "DrawLineSensorMI", "&Line Concentration")
        .Measures(" Path length:");
    r.RegisterTool({T::SensorsTab, 4, "IHFSensorSB", TMapTool::IHFSensor, "Integrated horizontal flux sensor", "ihf",
                    false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawConcentrationMI", 3, "DIHFMI", "&IHF Sensor");
    // Comes before the pressure sensor on the tab but after it in DrawSensorMI, where pressure
    // holds place 1.
    r.RegisterTool({T::SensorsTab, 5, "TemperatureSensorSB", TMapTool::Thermometer, "Thermometer", "thermometer", false,
                    200, "IDH_PLACINGSENSOR"})
        .InDrawMenu("DrawSensorMI", 2, "DrawThermometerMI", "&Thermometer");
    // Has no Draw menu item. Tag 6 lies between the thermometer (5) and the pressure sensor (7),
    // and the property dialog of the kind is the general sensor form registered below.
    r.RegisterTool({T::SensorsTab, 6, "", TMapTool::HeatFluxSensor, "", "", false, 200, "IDH_PLACINGSENSOR"});
    r.RegisterTool({T::SensorsTab, 7, "PressureSensorSB", TMapTool::PressureSensor, "Pressure sensor", "pressure",
                    false, 200, "IDH_PLACINGSENSOR"})
        .InDrawMenu("DrawSensorMI", 1, "DrawPressureMI", "&Pressure");
    // The first of two records for this tool; the other is on the Miscellaneous tab with tag 5.
    // Code that looks a record up by tool alone has to reckon with both.
    r.RegisterTool({T::SensorsTab, 8, "", TMapTool::ConditionNumberPlot, "", "", false, 1000, "IDH_MAINWINDOW"});
    // Tag 9 on the tab but place 2 in DrawAnemometersMI, directly after the standard anemometer.
    r.RegisterTool({T::SensorsTab, 9, "CupAnemometerSB", TMapTool::CupAnemometer, "Cup anemometer (speed only)",
                    "cupanemometer", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawAnemometersMI", 2, "DrawCupAnemometerMI", "&Cup Anemometer");
    r.RegisterTool({T::SensorsTab, 10, "WindVaneSB", TMapTool::WindVane, "Wind vane (direction only)", "windvane",
                    false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawAnemometersMI", 5, "DrawWindVaneMI", "&Wind Vane");
    r.RegisterTool({T::SensorsTab, 11, "SonicAnemometerSB", TMapTool::SonicAnemometer, "Sonic anemometer", "sonic",
                    false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawAnemometersMI", 3, "DrawSonicAnemometerMI", "S&onic Anemometer");
    // Passes false as the last InDrawMenu argument, like the curved transect. The tool itself has
    // no Measures call; the path length caption is given in the record of its kind.
    r.RegisterTool({T::SensorsTab, 12, "MultiPathSB", TMapTool::MultiPathSensor, "Multi-path concentration sensor",
                    "multipath", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawConcentrationMI", 4, "DrawMultiPathConcentrationMI", "&Multi-path Concentration", false);
    // Has no Draw menu item and no Measures call, yet its kind has both a property dialog and a
    // path length caption below.
    r.RegisterTool({T::SensorsTab, 13, "MultiPointSB", TMapTool::MultiPointSensor, "Multi-point concentration sensor",
                    "multipoint", false, 1000, "IDH_MAINWINDOW"});
    // The two line tools go to DrawLinesMI and the six filled shapes to DrawShapesMI, each with
    // places counted from 1. All eight share help context 442 and one page.
    r.RegisterTool({T::ShapesTab, 0, "FreeLineSB", TMapTool::FreeLine, "Draw free line", "freeline", false, 442,
                    "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawLinesMI", 1, "DrawFreeLineMI", "&Free Line");
    r.RegisterTool({T::ShapesTab, 1, "PolyLineSB", TMapTool::PolyLine, "Draw straight line(s)", "polyline", false, 442,
                    "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawLinesMI", 2, "DrawPolyLineMI", "&Poly Line");
    // Comes before the polygon on the tab but after it in the menu, where the polygon holds place
    // 1.
    r.RegisterTool({T::ShapesTab, 2, "FreeShapeSB", TMapTool::FreeShape, "Draw arbitrary filled shape", "freeshape",
                    false, 442, "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawShapesMI", 2, "DrawFreeShapeMI", "&Free Shape");
    r.RegisterTool({T::ShapesTab, 3, "PolygonSB", TMapTool::Polygon, "Draw filled polygon", "polygon", false, 442,
                    "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawShapesMI", 1, "DrawPolygonMI", "&Polygon");
    // A circle is described by one length, its diameter, so anyone changing what is measured must
    // change this caption too.
    r.RegisterTool(
         {T::ShapesTab, 4, "CircleSB", TMapTool::Circle, "Draw filled circle", "circle", false, 442, "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawShapesMI", 5, "DrawCircleMI", "&Circle")
        .Measures(" Diameter:");
    // One caption serves for the side length, since the sides of a square are equal; the
    // rectangle's caption names two values.
    r.RegisterTool(
         {T::ShapesTab, 5, "SquareSB", TMapTool::Square, "Draw filled square", "square", false, 442, "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawShapesMI", 3, "DrawSquareMI", "&Square")
        .Measures(" Sides:");
    // The caption announces two values, width and then height. The rectangle uses the same text,
    // so the two tools read alike.
    r.RegisterTool({T::ShapesTab, 6, "EllipseSB", TMapTool::Ellipse, "Draw filled ellipse", "ellipse", false, 442,
                    "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawShapesMI", 6, "DrawEllipseMI", "&Ellipse")
        .Measures(" (W,H):");
    r.RegisterTool({T::ShapesTab, 7, "RectangleSB", TMapTool::Rectangle, "Draw filled rectangle", "rectangle", false,
                    442, "IDH_SHAPETOOLS"})
        .InDrawMenu("DrawShapesMI", 4, "DrawRectangleMI", "&Rectangle")
        .Measures(" (W,H):");
    // Help context 450 and its page are shared with the formatted instrument data file further
    // down this tab.
    r.RegisterTool({T::DataTab, 0, "InputFileSB", TMapTool::InputDataFile, "Data source (input file)", "inputfile",
                    false, 450, "IDH_INPUTFILETOOL"})
        .InDrawMenu("DrawDataMI", 1, "DrawIFMI", "&Input File");
    // The hint speaks of a data logger and the menu of an output file, but both start the same
    // DataLogger tool.
    r.RegisterTool({T::DataTab, 1, "DataLoggerSB", TMapTool::DataLogger, "Data logger (output file)", "datalogger",
                    false, 452, "IDH_DATALOGGERTOOL"})
        .InDrawMenu("DrawDataMI", 2, "DrawDLMI", "&Output File");
    r.RegisterTool({T::DataTab, 2, "MultiMeterSB", TMapTool::MultiMeter, "Multimeter (data display)", "multimeter",
                    false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawDataMI", 3, "DMMMI", "&Multimeter");
    // Fourth button on the tab but last in its submenu, at place 8. The menu letter is h because C
    // belongs to Camera.
    r.RegisterTool({T::DataTab, 3, "ChartRecorderSB", TMapTool::ChartRecorder, "Chart recorder (data display)",
                    "chartrecorder", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawDataMI", 8, "DrawChartRecorderMI", "C&hart Recorder");
    // Has a tool and a help page of its own but no Draw menu item, and no kind of this name is
    // given a property dialog below.
    r.RegisterTool({T::DataTab, 4, "", TMapTool::DataConnector, "", "", false, 456, "IDH_DATACONNECTORTOOL"});
    r.RegisterTool({T::DataTab, 5, "CameraSB", TMapTool::Camera, "Camera (stores map images)", "camera", false, 1000,
                    "IDH_MAINWINDOW"})
        .InDrawMenu("DrawDataMI", 4, "DrawCameraMI", "&Camera");
    // The tool is RealTimeServer; the kind that gets the property dialog is
    // RealTimeAutomationServer.
    r.RegisterTool({T::DataTab, 6, "RealTimeAutoServerSB", TMapTool::RealTimeServer,
                    "Real-time data source (automation server)", "realtimeserver", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawDataMI", 5, "DrawRealtimeCOMServerMI", "&Real-time Data Server");
    // Hidden and tied to no map tool. The next record has tag 7 on this tab as well, so here the
    // button name tells the two apart, not tab and tag.
    r.RegisterTool({T::DataTab, 7, "ODSB", TMapTool::None, "Object data display", "objectdata", true});
    r.RegisterTool({T::DataTab, 7, "CerexDataSB", TMapTool::CerexDataFile, "Cerex formatted input data file", "cerex",
                    false, 450, "IDH_INPUTFILETOOL"})
        .InDrawMenu("DrawDataMI", 6, "DrawCerexDataMI", "Cere&x Data File");
    // The property dialog of this kind is registered below under the name TEquationForm, so a
    // search for a form named after the generator finds nothing.
    r.RegisterTool({T::DataTab, 8, "SignalGeneratorSB", TMapTool::SignalGenerator, "Data source (signal generator)",
                    "signalgenerator", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawDataMI", 7, "DrawSignalGeneratorMI", "&Signal Generator");
    // Tags and menu places run side by side for the first five tools of this tab: tag 0 has place
    // 1, tag 4 has place 5.
    r.RegisterTool({T::MiscellaneousTab, 0, "PointSourceSB", TMapTool::PointSource, "Point source", "pointsource",
                    false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawMiscellaneousMI", 1, "DPSMI", "&Point Source");
    r.RegisterTool({T::MiscellaneousTab, 1, "LocationLabelSB", TMapTool::LocationLabel, "Location label",
                    "locationlabel", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawMiscellaneousMI", 2, "DLLMI", "&Location Label");
    r.RegisterTool(
         {T::MiscellaneousTab, 2, "TextBoxSB", TMapTool::TextBox, "Text box", "textbox", false, 1000, "IDH_MAINWINDOW"})
        .InDrawMenu("DrawMiscellaneousMI", 3, "DrawTextBoxMI", "&Text Box");
    // By menu custom the three dots tell the user that more input is asked for before anything
    // happens. Hint and caption both carry them, here and for the polygon import.
    r.RegisterTool({T::MiscellaneousTab, 3, "BitmapSB", TMapTool::ImportedBitmap, "Import image...", "bitmap", false,
                    444, "IDH_IMPORTBITMAPTOOL"})
        .InDrawMenu("DrawMiscellaneousMI", 4, "DBIMI", "&Bitmap Image...");
    r.RegisterTool({T::MiscellaneousTab, 4, "ImportedPolygonSB", TMapTool::ImportedPolygon, "Import polygon...",
                    "importedpolygon", false, 445, "IDH_IMPORTPOLYGONTOOL"})
        .InDrawMenu("DrawMiscellaneousMI", 5, "DIPMI", "&Import Polygon...");
    // The second record of the condition number plot. Unlike the one on the Sensors tab it fills
    // one more field, the text at the end.
    r.RegisterTool({T::MiscellaneousTab, 5, "", TMapTool::ConditionNumberPlot, "", "", false, 1000, "IDH_MAINWINDOW",
                    "Condition Number"});

    // The property dialogs of the kinds: kind, form, dialog, the help page its Help button opens (and the
    // caption of its length in the main window, whether its dialog edits nothing). A form shared by
    // several kinds is named by each (the carriers and their platforms open the same platform dialog).
    r.RegisterKind({TKind::LSConcentrationSensor, "TConcentrationSensorDataForm", ShowConcentrationSensorDataForm,
                    "IDH_POINTCSENSOR"});
    // The first of six kinds that open the general sensor form; thermometer, heat flux, pressure,
    // PSFluxSensor and StabilitySensor are the others. A change to that form shows in all six.
    r.RegisterKind({TKind::BGConcentrationSensor, "TSensorDataForm", ShowSensorDataForm, "IDH_SENSORDATA"});
    // The only record that sets the last flag. The fields are positional, so the length caption
    // has to be given, though unused, to reach it.
    r.RegisterKind({TKind::LSAlgebraEngine, "TLSAEDataForm", ShowLSAEDataForm, "IDH_ALGEBRASUMMARY", "", true});
    r.RegisterKind({TKind::Thermometer, "TSensorDataForm", ShowSensorDataForm, "IDH_SENSORDATA"});
    r.RegisterKind({TKind::HeatFluxSensor, "TSensorDataForm", ShowSensorDataForm, "IDH_SENSORDATA"});
    r.RegisterKind({TKind::PressureSensor, "TSensorDataForm", ShowSensorDataForm, "IDH_SENSORDATA"});
    r.RegisterKind({TKind::PSFluxSensor, "TSensorDataForm", ShowSensorDataForm, "IDH_SENSORDATA"});
    r.RegisterKind({TKind::StabilitySensor, "TSensorDataForm", ShowSensorDataForm, "IDH_SENSORDATA"});
    // Standard, cup, vane and sonic each have a form of their own but share one help page; the
    // wind statistics sensor has a different page.
    r.RegisterKind({TKind::StandardAnemometer, "TStandardAnemometerDataForm", ShowStandardAnemometerDataForm,
                    "IDH_SLOWANEMOMETER"});
    r.RegisterKind({TKind::CupAnemometer, "TCupAnemometerDataForm", ShowCupAnemometerDataForm, "IDH_SLOWANEMOMETER"});
    r.RegisterKind({TKind::WindVane, "TWindVaneDataForm", ShowWindVaneDataForm, "IDH_SLOWANEMOMETER"});
    r.RegisterKind(
        {TKind::SonicAnemometer, "TSonicAnemometerDataForm", ShowSonicAnemometerDataForm, "IDH_SLOWANEMOMETER"});
    r.RegisterKind(
        {TKind::WindStatisticsSensor, "TWindStatisticsSensorForm", ShowWindStatisticsSensorForm, "IDH_FASTANEMOMETER"});
    // Laser, multi-path and multi-point sensors share help page and length caption but not the
    // form.
    r.RegisterKind({TKind::Laser, "TLaserDataForm", ShowLaserDataForm, "IDH_LINECSENSOR", " Path length:"});
    r.RegisterKind(
        {TKind::MultiPathSensor, "TMultiPathDataForm", ShowMultiPathDataForm, "IDH_LINECSENSOR", " Path length:"});
    r.RegisterKind(
        {TKind::MultiPointSensor, "TMultiPointDataForm", ShowMultiPointDataForm, "IDH_LINECSENSOR", " Path length:"});
    r.RegisterKind({TKind::IHFSensor, "TIHFSensorDataForm", ShowIHFSensorDataForm, "IDH_IHFSENSOR"});
    // Tower, truck, sonde and PointPlatform open the same form, so it must cope with each of these
    // four kinds.
    r.RegisterKind(
        {TKind::InstrumentTower, "TInstrumentPlatformDataForm", ShowInstrumentPlatformDataForm, "IDH_PLACINGSENSOR"});
    r.RegisterKind(
        {TKind::InstrumentTruck, "TInstrumentPlatformDataForm", ShowInstrumentPlatformDataForm, "IDH_PLACINGSENSOR"});
    r.RegisterKind(
        {TKind::InstrumentSonde, "TInstrumentPlatformDataForm", ShowInstrumentPlatformDataForm, "IDH_PLACINGSENSOR"});
    r.RegisterKind(
        {TKind::PointPlatform, "TInstrumentPlatformDataForm", ShowInstrumentPlatformDataForm, "IDH_PLACINGSENSOR"});
    // Not to be confused with the next two: Profile opens the sensor profile form, while
    // ProfilePlot and ProfilePlatform share TProfileDataForm.
    r.RegisterKind({TKind::Profile, "TSensorProfileForm", ShowSensorProfileForm, "IDH_PROFILES"});
    r.RegisterKind({TKind::ProfilePlot, "TProfileDataForm", ShowProfileDataForm, "IDH_WORKPROFILE"});
    r.RegisterKind({TKind::ProfilePlatform, "TProfileDataForm", ShowProfileDataForm, "IDH_WORKPROFILE"});
    r.RegisterKind(
        {TKind::TransectPlot, "TTransectPlotDataForm", ShowTransectPlotDataForm, "IDH_WORKPROFILE", " Length:"});
    // The vertical and the horizontal contour plot have separate forms but one help page.
    r.RegisterKind({TKind::CrossSectionPlot, "TVerticalPlotDataForm", ShowVerticalPlotDataForm, "IDH_WORKCONTOUR"});
    r.RegisterKind({TKind::ContourPlot, "TContourPlotDataForm", ShowContourPlotDataForm, "IDH_WORKCONTOUR"});
    // The named constant takes the place of a page keyword; this is the only kind registered
    // without a help page.
    r.RegisterKind(
        {TKind::ConditionNumberPlot, "TConditionPlotForm", ShowConditionPlotForm, TKindUiRecord::NoHelpPage});
    r.RegisterKind({TKind::MapGrid, "TMapGridDataForm", ShowMapGridDataForm, "IDH_MAPGRID"});
    r.RegisterKind({TKind::InputDataFile, "TInputDataFileForm", ShowInputDataFileForm, "IDH_CONNECTINPUT"});
    r.RegisterKind({TKind::CerexDataFile, "TCerexDataForm", ShowCerexDataForm, "IDH_CEREXDATAFILE"});
    r.RegisterKind({TKind::DataLogger, "TDataLoggerForm", ShowDataLoggerForm, "IDH_OUTPUTFILEOPTIONS"});
    r.RegisterKind(
        {TKind::RealTimeAutomationServer, "TRealTimeAutoServerForm", ShowRealTimeAutoServerForm, "IDH_REALTIMECAS"});
    r.RegisterKind({TKind::SignalGenerator, "TEquationForm", ShowEquationForm, "IDH_SIGNALGENERATOR"});
    r.RegisterKind({TKind::ChartRecorder, "TChartRecorderForm", ShowChartRecorderForm, "IDH_CHARTRECORDER"});
    r.RegisterKind({TKind::MultiMeter, "TMultimeterForm", ShowMultimeterForm, "IDH_MULTIMETER"});
    r.RegisterKind({TKind::ForwardLSModel, "TFLSMDataForm", ShowFLSMDataForm, "IDH_FLSM"});
    r.RegisterKind({TKind::Compass, "TCompassDataForm", ShowCompassDataForm, "IDH_MAPORIENT"});
    r.RegisterKind({TKind::LocationLabel, "TLocationLabelDataForm", ShowLocationLabelDataForm, "IDH_LOCATIONLABEL"});
    r.RegisterKind({TKind::TextBox, "TTextBoxDataForm", ShowTextBoxDataForm, "IDH_TEXTBOX"});
    r.RegisterKind({TKind::Atmosphere, "TAtmosphereDataForm", ShowAtmosphereDataForm, "IDH_ATMOSPHERE"});
    r.RegisterKind({TKind::BackwardLSModel, "TBLSMDataForm", ShowBLSMDataForm, "IDH_BLSM"});
    r.RegisterKind({TKind::MapSurface, "TMapSurfaceDataForm", ShowMapSurfaceDataForm, "IDH_SPECIFYZO"});
    // Source and surface colours open the same form with the same help page, so edits to
    // TColorDataForm affect both.
    r.RegisterKind({TKind::SourceColor, "TColorDataForm", ShowColorDataForm, "IDH_AREASOURCEDATA"});
    r.RegisterKind({TKind::SurfaceColor, "TColorDataForm", ShowColorDataForm, "IDH_AREASOURCEDATA"});
    r.RegisterKind(
        {TKind::MOSurfaceLayerModel, "TMOSurfaceLayerModelForm", ShowMOSurfaceLayerModelForm, "IDH_DEFAULTWIND"});
    r.RegisterKind({TKind::PointSource, "TPointSourceDataForm", ShowPointSourceDataForm, "IDH_POINTSOURCE"});
    r.RegisterKind({TKind::ImportedImage, "TImportedImageDataForm", ShowImportedImageDataForm, "IDH_IMPORTBITMAP"});
    // This is the dialog with the camera's settings; the window that plays its images is
    // registered separately near the end.
    r.RegisterKind({TKind::Camera, "TCameraDataForm", ShowCameraDataForm, "IDH_CAMERA"});

    // The Help buttons of the dialogs open their topic in the help window.
    TPropertyDialog::SetHelpHandler([](const std::string& keyword) { THelpForm::ShowKeyword(keyword); });

    // The result windows that objects keep.
    r.RegisterResultWindow("TChartRecorderResultsForm", ResultFormFactory<TChartRecorderResultsForm>());

    // The program's questions that belong to no object.
    r.RegisterQuestion("TSaveCatalogForm", AskSaveCatalogs);
    // The notices an object shows besides its dialog.
    r.RegisterObjectForm("TUserMessageForm", ShowUserMessageForm);
    // A second form for colours besides TColorDataForm. It is registered by name alone, not for a
    // kind, so it has to be asked for by that name.
    r.RegisterObjectForm("TColorDialog", ShowSurfaceColorDialog);
    r.RegisterObjectForm("TMultiplePointSourceDataForm", ShowMultiplePointSourceDataForm);
    // The results window of the grid plots: contour, cross-section and condition-number plots.
    r.RegisterResultWindow("TContourPlotResultsForm", ResultFormFactory<TContourPlotResultsForm>());
    // The map analysis wizard of the instrument data file, run from the device's file check.
    r.RegisterObjectForm("TCerexMapAnalysisForm", ShowCerexMapAnalysisForm);
    // The polygon import's question, asked for the map surface of the project the polygons go into.
    r.RegisterObjectForm("TImportedPolygonDataForm", ShowImportedPolygonDataForm);
    // The result windows the plots ask the result-window service for.
    r.RegisterResultWindow("TProfileResultsForm", ResultFormFactory<TProfileResultsForm>());
    // The template argument fixes which window is built, the string only the name it is registered
    // under; rename both together.
    r.RegisterResultWindow("TTransectResultsForm", ResultFormFactory<TTransectResultsForm>());
    // The camera's image player: kept by the camera, or modal from its dialog.
    r.RegisterResultWindow("TCameraImagesForm", ResultFormFactory<TCameraImagesForm>());
    // The same name is registered twice on purpose: above as a result window, here as an object
    // form. Dropping either one takes away one of the two ways to open the player.
    r.RegisterObjectForm("TCameraImagesForm", ShowCameraImagesForm);
    // The folder of a file device's output, chosen from its dialog; OK sets the folder.
    r.RegisterObjectForm("TOutputFolderForm", [](TMapObject& object, bool) {
        // The registry hands over a plain TMapObject, so the type is checked at run time. The
        // second parameter has no name because this form makes no use of it.
        auto* device = dynamic_cast<TFileDataDevice*>(&object);
        // For an object that is not a file device no dialog appears, and the caller gets the same
        // false as after Cancel.
        if (device == nullptr)
            return false;
        // The active window becomes the parent, which keeps the form above the dialog it was
        // opened from; with no active window the pointer is null and the form stands alone. It
        // lives on the stack and is gone on return.
        TOutputFolderForm form(QApplication::activeWindow(), device);
        // Blocks until the user closes the form; closing it by any way other than accepting gives
        // false.
        return form.exec() == QDialog::Accepted;
    });
}
