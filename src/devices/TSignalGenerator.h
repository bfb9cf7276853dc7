#pragma once
// A signal generator: a data device that produces y = f(x) from an equation the user types. x runs
// through a domain (start, increment, point count) that repeats a number of times; every step puts out
// the step index, x and y on three channels. When every point of every repetition has been produced
// the generator has finished, and a run without an end time ends when no other source delivers.
//
// The equation is evaluated by muParser, with the constants "Pi" and "e" and the variable "x". A
// rejected equation gives the missing value "-9999" and keeps the parser's message, position and code
// for the property dialog.
#include "devices/TDataDevice.h"

#include <muParser.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSignalGenerator : public TDataDevice
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 78;
    static constexpr uint8_t SettingsChanged = 67;
    static constexpr uint8_t DomainChanged = 111;
    static constexpr int8_t LayerCode = 14;
    // The error code before any evaluation failed.
    static constexpr uint8_t NoParserError = 26;
    // The most points the equation test evaluates, and the most the graph draws over all repetitions.
    static constexpr int64_t MaxCheckPoints = 10'000'000;
    static constexpr int64_t MaxPlotPoints = 100'000;
    static inline const std::string DefaultEquation = "1.0 + 2.0 * x - 3.0 * x^2 + 4.0 * sin(2.0 * Pi * x)";
    static inline const std::string NotConnectedText = "[not connected]";
    static inline const std::string OutputLabel = "Output signal ";

    TSignalGenerator(TProject* project, TPoint position);
    TSignalGenerator(TProject* project, TProjectStream& stream);
    ~TSignalGenerator() override;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void UpdateScreenPosition() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void OnChannelUpdated(TDataChannel* channel) override;
    void EditProperties(void* caller, bool flag) override;
    void OnRunEvent(int event, int argument) override;
    void WriteSummary(TStringList& list) const override;
    void OnChannelConnected(TDataChannel* channel) override;
    void OnChannelDisconnected(TDataChannel* channel) override;
    bool HasChannels(TMapObject* other) const override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;

    // ---- Settings (the property dialog); each acts only on a change ----
    void SetShowLine(bool on);
    void SetShowMarkers(bool on);
    void SetShowLabels(bool on);
    void SetEntireDomain(bool on);
    // Counts below 1 are taken as 1: the point count divides the step index.
    void SetPointCount(int32_t count);
    void SetRepetitionCount(int32_t count);
    void SetStart(double value);
    void SetEnd(double value);
    void SetIncrement(double value);
    // The trimmed text; an empty equation leaves the parser's expression as it was.
    void SetEquation(const std::string& text);

    // The step index grows by one; after the last point of the last repetition the generator has
    // finished and starts again at 0.
    void AdvanceStep();
    // The last parser error met by an evaluation, the test or the graph: its message and the character
    // position (empty and 0 before any).
    struct TParserError
    {
        std::string Message;
        int32_t Position = 0;
    };
    TParserError GetLastError() const { return {ErrorMessage, ErrorPosition}; }
    // Whether a domain can be tested: a positive increment giving fewer than 10,000,000 points.
    static bool DomainValid(double start, double increment, double end);
    // Whether the text evaluates without error at x = start + i * increment for every x up to the end.
    // Refused without evaluating: a domain that is not valid.
    bool CheckSignalEquation(const std::string& text, double start, double increment, double end);
    // The graph of the text over the domain: (x, y) per point, a rejected point at y = -9999. All
    // repetitions side by side with `entireDomain`, each shifted by end - start, else one; at most
    // 100,000 points in all.
    std::vector<std::pair<double, double>> PlotSignalEquation(const std::string& text, bool entireDomain,
                                                              int32_t repetitions, double increment, double end,
                                                              double start);

    // The clock's questions: an enabled generator exists; an enabled one has steps left.
    static bool SignalGeneratorPresent();
    static bool AnyGeneratorRunning();
    static const std::vector<TSignalGenerator*>& Generators();

    TDataChannel* GetStepChannel() const { return StepChannel; }
    TDataChannel* GetXChannel() const { return XChannel; }
    TDataChannel* GetOutputChannel() const { return OutputChannel; }

    // ---- Fields ----
    bool Finished = false;
    bool ShowLine = true;
    bool ShowMarkers = true;
    bool ShowLabels = false;
    bool EntireDomain = true;
    int32_t StepIndex = 0;
    int32_t PointCount = 11;
    int32_t RepetitionCount = 1;
    int32_t ErrorPosition = 0;
    double X = 0.0;
    double Start = 0.0;
    double End = 1.0;
    double Increment = 0.1;
    uint8_t Style = 0;
    std::string ConnectedChannelText = NotConnectedText;
    std::string StepText = "0";
    std::string ValueText;
    std::string Equation = DefaultEquation;
    std::string ErrorMessage;
    uint8_t ParserErrorCode = NoParserError;

private:
    void SetIdentity();
    void SetUpParser();
    void Join();
    // Evaluates the parser's expression; on a parser error the message, position and code are kept and
    // the answer is -9999.
    double Evaluate();
    void RecordError(const mu::Parser::exception_type& error);
    // Gives the parser its own variable and equation again after a test or a graph.
    void RestoreParser();
    void Repaint();

    std::unique_ptr<mu::Parser> Parser;
    TDataChannel* StepChannel = nullptr;
    TDataChannel* XChannel = nullptr;
    TDataChannel* OutputChannel = nullptr;
};
