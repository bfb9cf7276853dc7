#pragma once
// A text box: lines of text in a box with an optional border and background, sized to its text. Its
// one input channel "Text" takes a value from the data bus as its only line, so that a box can show a
// changing value on the map. Text boxes follow group rotation and rescaling; they are never copied.
#include "mapobjects/TCanvas.h"
#include "mapobjects/TRotatableMapObject.h"

#include <string>
#include <vector>

class TTextBox : public TRotatableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 88;
    static constexpr uint8_t BoxChanged = 67;
    // Alignment: which edge of the box stays in place when its width changes.
    static constexpr uint8_t AlignLeft = 0;
    static constexpr uint8_t AlignRight = 1;
    static constexpr uint8_t AlignCentre = 2;
    static inline const std::string TextBoxBaseName = "Text Box";
    static inline const std::string TextChannelLabel = "Text";
    // The sample whose height is the line height.
    static inline const std::string LineSample = "ABCQjg";

    TTextBox(TProject* project, TPoint position);
    TTextBox(const TTextBox&) = delete;
    TTextBox(TProject* project, TLegacyStream& legacy);
    TTextBox(TProject* project, TProjectStream& stream);
    ~TTextBox() override;

    // ---- Settings (the text-box dialog) ----
    void SetBorder(bool show);
    void SetTransparent(bool transparent);
    void SetBorderWidth(int width);
    void SetAlignment(uint8_t alignment);
    void SetFont(const TFont& font);
    void SetBackgroundColor(const QColor& color);
    void SetBorderColor(const QColor& color);
    // Width and Height from the lines and the font; the box moves by its alignment.
    // New lines of text: the box fits them and the change is noted; the same lines change nothing.
    void SetLines(const std::vector<std::string>& lines);
    void UpdateBoxSize();
    // The height of one line in the box's font.
    int LineHeight() const;

    // ---- Overrides ----
    void Draw(QPainter* canvas) override;
    void DrawOutline(bool& alsoWindow) override;
    void DefineChannels() override;
    void UpdateScreenPosition() override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void Write(TProjectStream& stream) const override;

    // ---- Fields, in their file order ----
    bool ShowBorder = true;
    bool Transparent = false;
    uint8_t Alignment = AlignCentre;
    QColor BackgroundColor = Qt::white;
    QColor BorderColor = Qt::black;
    int32_t BorderWidth = 1;
    TFont Font;
    std::vector<std::string> Lines;

private:
    std::string FirstLine() const { return Lines.empty() ? std::string() : Lines.front(); }
    const QImage* MeasuringDevice() const;
    void Fail();
};
