#pragma once
// A thin drawing layer over QPainter with the pixel rules the map objects were drawn by: aliased
// drawing in exact colours, rectangles and ellipses given by their edges with right and bottom
// outside, lines that leave out their last pixel, text placed by the top-left corner of its cell in
// the font's own colour, and an inverting pen mode (drawing twice with it restores the pixels).
//
// Fonts carry their colour and styles (TFont); text is measured with the metrics of the device that
// is drawn on, so a measured extent is where the text lands. Text needs a QGuiApplication: without one
// nothing is written and every text measures 0 (headless runs that never show the map).
#include "mapobjects/Units.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <optional>
#include <span>
#include <string>

class QImage;
class QPaintDevice;

enum class TPenMode
{
    Copy,
    Not
};
enum class TPenStyle
{
    Solid,
    Dot,
    Clear
};
enum class TBrushStyle
{
    Solid,
    Clear
};

// A font as objects keep it: family name, size in points, colour and four styles.
struct TFont
{
    std::string Name = "Sans Serif";
    int Size = 8;
    QColor Color = Qt::black;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    QFont ToQFont() const;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// Whether text can be drawn and measured (a QGuiApplication exists).
bool FontsAvailable();
// Width and height of a text in a font, measured for the device (the map bitmap's resolution when
// the device is null). 0 without fonts.
int MeasureTextWidth(const TFont& font, const std::string& text, const QPaintDevice* device = nullptr);
int MeasureTextHeight(const TFont& font, const std::string& text, const QPaintDevice* device = nullptr);

// Fills the area of one colour around the seed point (4-connected) with another colour, as far as
// that colour reaches. Nothing happens when the seed lies outside or already has the fill colour.
void FloodFillSurface(QImage& image, int x, int y, QRgb fill);

class TCanvas
{
public:
    // Draws through a painter that the caller keeps open.
    explicit TCanvas(QPainter& painter);
    // Opens its own painter on the image for its lifetime.
    explicit TCanvas(QImage& image);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    QPainter& Painter() { return *Paint; }

    // The pen: colour, width in pixels, style; a clear pen draws no lines or borders.
    void SetPen(const QColor& color, int width = 1, TPenStyle style = TPenStyle::Solid);
    void SetPenMode(TPenMode mode);
    TPenMode PenMode() const { return Mode; }
    void SetBrush(const QColor& color);
    void SetBrushClear();
    void SetFont(const TFont& font);
    const TFont& Font() const { return CurrentFont; }

    void MoveTo(int x, int y);
    // A line from the current point to (x, y), which becomes the current point; (x, y) itself is
    // not drawn.
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2)
    {
        MoveTo(x1, y1);
        LineTo(x2, y2);
    }
    // Lines through the points, the last point left out.
    void Polyline(std::span<const TPoint> points);
    // A closed figure, filled with the brush and outlined with the pen.
    void Polygon(std::span<const TPoint> points);
    // Figures in the box (left, top)-(right, bottom), right and bottom outside, filled with the
    // brush and outlined with the pen.
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    // The box filled with the brush colour, no outline (right and bottom outside).
    void FillRect(const TRect& rect);
    // The text with the top-left corner of its cell at (x, y), in the font's colour, no background.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    // Copies an image with its top-left corner at (x, y).
    void Draw(int x, int y, const QImage& image);

private:
    void Setup();
    void ApplyPen();
    void ApplyMode();

    std::optional<QPainter> OwnPainter;
    QPainter* Paint = nullptr;
    QColor PenColor = Qt::black;
    int PenWidth = 1;
    TPenStyle PenStyle = TPenStyle::Solid;
    TPenMode Mode = TPenMode::Copy;
    TFont CurrentFont;
    TPoint Current;
};
