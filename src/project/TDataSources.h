#pragma once
// What the clock asks the data devices: whether a data source still delivers (another step is due),
// and which sources are usable for the run controls. The data devices answer through one installed
// object: the program's devices (ProgramDataSources), or the sources a test installs in their place.
//
// A source "delivers" while a data device that drives the steps has data left: an input data file or an
// instrument file open (with the "Use files" switch on), a signal generator with steps left. Which kinds
// drive the steps, and how each answers, their kind records say (TKindRecord::DrivesSteps); input files
// close themselves at the end of their data, which is how a run learns that the data have run out.
class TDataSources
{
public:
    virtual ~TDataSources() = default;

    // "Use files" on and at least one input data file open.
    virtual bool AnyFileOpen() const { return false; }
    // Signal generators switched on and at least one with steps left.
    virtual bool AnyGeneratorRunning() const { return false; }
    // "Use files" on, an input data file enabled, and no enabled file data device with error codes.
    virtual bool InputFilesActive() const { return false; }
    // Signal generators switched on and at least one present.
    virtual bool SignalGeneratorPresent() const { return false; }
    // At least one file data device exists (the "Use files" button is then usable at rest).
    virtual bool AnyFileDataDevice() const { return false; }

    // True while some source still delivers: another step is due. The program's devices ask every kind
    // that drives the steps; a stand-in answers from the input files and generators above.
    virtual bool HasMoreSteps() const { return AnyFileOpen() || AnyGeneratorRunning(); }
    // True when some source could drive a step (its files usable, or a generator present).
    virtual bool AnySourceUsable() const { return InputFilesActive() || SignalGeneratorPresent(); }
};

// The sources in use: the ones installed last (tests), else the data devices of the program.
TDataSources& CurrentDataSources();
// Installs the sources (not owned; they must outlive their use); nullptr goes back to the default.
void SetCurrentDataSources(TDataSources* sources);

// Installs sources for the life of the scope and puts the previous ones back afterwards.
class DataSourcesScope
{
public:
    explicit DataSourcesScope(TDataSources& sources) : Previous(&CurrentDataSources())
    {
        SetCurrentDataSources(&sources);
    }
    ~DataSourcesScope() { SetCurrentDataSources(Previous); }
    DataSourcesScope(const DataSourcesScope&) = delete;
    DataSourcesScope& operator=(const DataSourcesScope&) = delete;

private:
    TDataSources* Previous;
};
