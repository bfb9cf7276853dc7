/*
 * Keeps a line edit's text and a double in step, admitting only characters that fit a number of
 * the chosen style. Typed and input-method characters go through KeyPress, which asks CheckKey and
 * DefaultCheck; Ctrl+V over existing text goes through FilteredPaste. Enter or leaving the control
 * reaches Commit, which parses the text and hands the number to SetValue. SetValue alone changes
 * FValue, FPattern and FShown, and it wraps, clamps, formats and signals in that order. The key
 * rules judge one character at a time, so range and final syntax are settled only at the commit.
 * The message and beep functions are shared by all edits.
 */
#include "controls/TNumberEdit.h"

#include "mapobjects/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

const QString InputErrorCaption = QStringLiteral("Input Error");

// Both limits are compared with the magnitude, so a whole style also refuses -2147483648.
constexpr double MaxWhole = 2147483647.0;
constexpr double MaxSingle = 3.4028235e38;

// A local static is built at first use, and the reference lets SetMessageFunction swap the
// function in place for all edits at once.
TNumberEdit::TMessageFunction& MessageFunction()
{
    static TNumberEdit::TMessageFunction f;
    return f;
}

TNumberEdit::TBeepFunction& BeepFunction()
{
    static TNumberEdit::TBeepFunction f;
    return f;
}

// Takes ASCII digits only, because std::from_chars in ParseNumber reads no digits of other
// scripts.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Trims blanks and control characters at both ends.
QString TrimBlanks(const QString& s)
{
    // The kept part is the half-open range from first to last. In a text of blanks alone first
    // runs up to last, the second loop stops at once and the result is empty.
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && s.at(last - 1).unicode() <= 0x20)
        --last;
    return s.mid(first, last - first);
}

} // namespace

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    // A plain edit takes no dropped text: everything typed or pasted passes the key rules.
    setAcceptDrops(false);
    // Set past SetValue, so FShown is still empty and a commit of this untouched text parses it to
    // 0.
    setText(QStringLiteral("0.0"));
}

// ---------------------------------------------------------------------------------------------------
// Formatting and parsing

std::string TNumberEdit::FormatPattern(std::string_view pattern, double v)
{
    // Words stand in for values no digits can show. ParseNumber refuses them through its finite
    // test, which is how SetValue notices such a value.
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    // The program's one pattern formatter, so that an edit shows a number as files and summaries do.
    return FormatByPattern(v, pattern);
}

// Leaves v untouched on failure. std::from_chars ignores the locale, so the separator is a point
// everywhere.
bool TNumberEdit::ParseNumber(std::string_view text, double& v)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    if (text.empty())
        return false;
    double parsed = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // The end pointer must reach the end of the text: "12x" stops after 12 and "1e" after 1, so
    // both fail. "1e400" fails as out of range.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    v = parsed;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Value

bool TNumberEdit::IsNonNegativeStyle() const
{
    return FStyle == esWhole || FStyle == esPositiveFloat || FStyle == esPositiveDouble;
}

bool TNumberEdit::IsWholeStyle() const
{
    return FStyle == esWhole || FStyle == esInteger;
}

// Relies on the enum's order: a style inserted before esFloat would count as single precision as
// well.
bool TNumberEdit::IsSinglePrecisionStyle() const
{
    return FStyle <= esFloat;
}

// The ending starts with the closing quote, as SetValue puts the opening quote and the old text
// before it. NaN passes, since each comparison with it is false.
QString TNumberEdit::RangeRefusal(double v) const
{
    const double a = std::fabs(v);
    if (IsWholeStyle() && a > MaxWhole)
        return QStringLiteral("' is not a valid integer.");
    if (IsSinglePrecisionStyle() && a > MaxSingle)
        return QStringLiteral("' is not a valid float.");
    return {};
}

std::string TNumberEdit::PatternFor(double v) const
{
    // Whole numbers show every digit: the range test lets nothing beyond 2147483647 through.
    if (IsWholeStyle())
        return "#######0";
    // Magnitudes from 1e8 take exponent notation. Smaller ones below 1 do so only with
    // FHasMaxDigits, when their decimal order exceeds FMaxDigits: with 3 digits, 0.002 (2.7) stays
    // fixed and 0.0005 (3.3) does not. Zero never reaches the logarithm.
    const double a = std::fabs(v);
    bool exponent = a >= 1e8;
    if (!exponent && v != 0 && a > 1e-100 && a < 1e100 && a < 1.0 && FHasMaxDigits)
        exponent = std::fabs(std::log10(a)) > FMaxDigits;
    if (!FHasMinDigits && !FHasMaxDigits)
        return exponent ? "0.0#####e-" : "###############0.##############";
    // With both flags on and digits 2 and 3 this builds "0.00#", which ends as "#########0.00#" or
    // "0.00#e-". The max with 0 keeps a negative count from turning into a huge unsigned one.
    std::string pattern = "0.";
    if (FHasMinDigits)
        pattern.append(static_cast<std::size_t>(std::max(0, FMinDigits)), '0');
    if (FHasMaxDigits)
        pattern.append(static_cast<std::size_t>(std::max(0, FMaxDigits - FMinDigits)), '#');
    else
        pattern.append(8, '#');
    if (exponent)
        pattern += "e-";
    else
        pattern.insert(0, 9, '#');
    return pattern;
}

// The order matters: sign, modulus, minimum, maximum, then the style's range, and only then is
// anything stored. One call ends in one ValueChange, even if the value stays the same.
void TNumberEdit::SetValue(double v)
{
    // Read before clear() empties the edit, because the refusal message quotes it.
    const QString remembered = text();
    clear();
    if (IsNonNegativeStyle() && v < 0)
        v = 0;
    // std::fmod keeps the sign of v: with modulus 360, 370 gives 10 and -30 stays -30. A zero
    // modulus gives 0, where std::fmod would give NaN.
    if (FHasModulus)
        v = FModulus == 0 ? 0 : std::fmod(v, FModulus);
    // With a modulus, a value below the minimum is moved up by one turn instead of clamped: for 0
    // to 360, -30 becomes 330.
    if (FHasMinValue) {
        if (FHasModulus && v < FMinValue)
            v += FModulus;
        else
            v = std::max(FMinValue, v);
    }
    // The mirror case: with modulus 360 and limits -180 and 180, 270 becomes -90. Without a
    // modulus the value is cut to the limit.
    if (FHasMaxValue) {
        if (FHasModulus && v > FMaxValue)
            v -= FModulus;
        else
            v = std::min(FMaxValue, v);
    }

    // Tested after clamping, so 5e9 in a whole style with a maximum of 100 becomes 100 without a
    // message.
    const QString refusal = RangeRefusal(v);
    if (!refusal.isEmpty()) {
        ShowMessage(QLatin1Char('\'') + remembered + refusal);
        // The old value lies outside the range too when the style changed since it was set;
        // putting it back would be refused for ever, so 0 takes its place.
        const double back = RangeRefusal(FValue).isEmpty() ? FValue : 0.0;
        // The nested call shows the number and fires the signal, so this one must return without
        // doing either again.
        SetValue(back);
        return;
    }

    const double old = FValue;
    FValue = v;
    FPattern = PatternFor(v);
    const std::string shown = FormatPattern(FPattern, v);
    setText(QString::fromStdString(shown));
    // Read back from the edit, so that Commit compares like with like when it looks for an edit by
    // the user.
    FShown = text();
    double parsed = 0;
    // In a whole style 2.6 is shown as 3 and becomes 3. In a float style 1.23456 may be shown as
    // 1.235 but stays 1.23456.
    if (ParseNumber(shown, parsed)) {
        // A whole style holds the whole number shown; the others keep the value set, whatever the digits
        // shown.
        if (IsWholeStyle())
            FValue = parsed;
    } else {
        // NaN gets here when no limit has replaced it, and infinity can in the double styles. The
        // message quotes the word just shown, so it must come before the old text returns.
        ShowMessage(QLatin1Char('\'') + text() + QStringLiteral("' is not valid."));
        FValue = old;
        // Show the value kept, so that text and value agree again.
        FPattern = PatternFor(old);
        setText(QString::fromStdString(FormatPattern(FPattern, old)));
        FShown = text();
    }
    // Comes last, so that a handler reading GetValue or the text finds both settled.
    ValueChange();
}

void TNumberEdit::ValueChange()
{
    Q_EMIT OnValueChange(this, FValue);
}

// Called by Commit after SetValue, so a listener gets OnValueChange first and OnValueUpdate
// second.
void TNumberEdit::ValueUpdate()
{
    Q_EMIT OnValueUpdate(this, FValue);
}

// ---------------------------------------------------------------------------------------------------
// Property setters

void TNumberEdit::SetHasModulus(bool b)
{
    // An unchanged flag returns early and so keeps the present value; a real change replaces it
    // with the default and fires OnValueChange.
    if (b == FHasModulus)
        return;
    FHasModulus = b;
    SetValue(FDefaultValue);
}

void TNumberEdit::SetHasMinDigits(bool b)
{
    if (b == FHasMinDigits)
        return;
    FHasMinDigits = b;
    SetValue(FDefaultValue);
}

void TNumberEdit::SetHasMaxDigits(bool b)
{
    if (b == FHasMaxDigits)
        return;
    FHasMaxDigits = b;
    SetValue(FDefaultValue);
}

void TNumberEdit::SetHasMinValue(bool b)
{
    if (b == FHasMinValue)
        return;
    FHasMinValue = b;
    SetValue(FDefaultValue);
}

void TNumberEdit::SetHasMaxValue(bool b)
{
    if (b == FHasMaxValue)
        return;
    FHasMaxValue = b;
    SetValue(FDefaultValue);
}

void TNumberEdit::SetUpdateOnExit(bool b)
{
    FUpdateOnExit = b;
}

void TNumberEdit::SetMinDigits(int n)
{
    if (n == FMinDigits)
        return;
    FMinDigits = n;
    // Keeps FMinDigits at or below FMaxDigits: a minimum of 5 over a maximum of 3 lifts the
    // maximum to 5.
    FMaxDigits = std::max(FMinDigits, FMaxDigits);
    SetValue(FDefaultValue);
}

void TNumberEdit::SetMaxDigits(int n)
{
    if (n == FMaxDigits)
        return;
    FMaxDigits = n;
    // The same rule from the other side: a maximum of 1 under a minimum of 2 lowers the minimum to
    // 1.
    FMinDigits = std::min(FMinDigits, FMaxDigits);
    SetValue(FDefaultValue);
}

// FValue is not checked against the new style here, so it may lie outside the range until the next
// SetValue.
void TNumberEdit::SetStyle(TNumberEditStyle s)
{
    if (s > esDouble)
        return;
    FStyle = s;
}

void TNumberEdit::SetStyleID(int id)
{
    // Tested as an int before the cast, because the enum is 8 bits wide and 256 would turn into
    // esWhole.
    if (id < esWhole || id > esDouble)
        return;
    FStyle = static_cast<TNumberEditStyle>(id);
}

void TNumberEdit::SetDefaultValue(double d)
{
    if (IsNonNegativeStyle() && d < 0)
        d = 0;
    // A single active limit pulls the default to itself, while two send an outside default to
    // their middle: 50 with limits 0 and 10 gives 5.
    if (FHasMinValue && !FHasMaxValue && d < FMinValue)
        d = FMinValue;
    else if (!FHasMinValue && FHasMaxValue && d > FMaxValue)
        d = FMaxValue;
    else if (FHasMinValue && FHasMaxValue && (d < FMinValue || d > FMaxValue))
        d = (FMinValue + FMaxValue) * 0.5;
    FDefaultValue = d;
    SetValue(FDefaultValue);
}

void TNumberEdit::SetModulus(double p)
{
    FModulus = p;
    // The limits widen to take in the modulus: with both at 0, a modulus of 360 sets the maximum
    // to 360. The present value, not the default, is then shown anew.
    FMinValue = std::min(FMinValue, p);
    FMaxValue = std::max(FMaxValue, p);
    SetValue(FValue);
}

void TNumberEdit::SetMinValue(double m)
{
    if (IsNonNegativeStyle() && m < 0)
        m = 0;
    FMinValue = m;
    // The maximum is lifted before the middle is taken, so minimum <= maximum holds. With limits 4
    // and 10 a default of 0 becomes 7. If the default need not move, the present value stays as it
    // is until the next SetValue.
    FMaxValue = std::max(FMaxValue, FMinValue);
    if (FDefaultValue < FMinValue) {
        FDefaultValue = (FMinValue + FMaxValue) * 0.5;
        SetValue(FDefaultValue);
    }
}

void TNumberEdit::SetMaxValue(double m)
{
    if (IsNonNegativeStyle() && m < 0)
        m = 0;
    FMaxValue = m;
    // Here the minimum gives way, again before the middle is computed: limits 0 and 10 turn a
    // default of 50 into 5.
    FMinValue = std::min(FMinValue, FMaxValue);
    if (FDefaultValue > FMaxValue) {
        FDefaultValue = (FMinValue + FMaxValue) * 0.5;
        SetValue(FDefaultValue);
    }
}

// ---------------------------------------------------------------------------------------------------
// Messages and beeps

TNumberEdit::TMessageFunction TNumberEdit::SetMessageFunction(TMessageFunction f)
{
    // The old function is moved out and its place refilled at once; a caller can pass the returned
    // one back later to restore it.
    TMessageFunction previous = std::move(MessageFunction());
    MessageFunction() = std::move(f);
    return previous;
}

TNumberEdit::TBeepFunction TNumberEdit::SetBeepFunction(TBeepFunction f)
{
    TBeepFunction previous = std::move(BeepFunction());
    BeepFunction() = std::move(f);
    return previous;
}

void TNumberEdit::ShowMessage(const QString& text)
{
    // Counted before the message appears, whichever way it is shown, because Commit compares this
    // count to learn whether one was shown.
    ++FMessagesShown;
    if (const auto& f = MessageFunction()) {
        f(this, text, InputErrorCaption);
        return;
    }
    QMessageBox box(QMessageBox::Critical, InputErrorCaption, text, QMessageBox::Ok, this);
    box.exec();
}

void TNumberEdit::Beep()
{
    if (const auto& f = BeepFunction())
        f();
    else
        QApplication::beep();
}

// ---------------------------------------------------------------------------------------------------
// Key rules

int TNumberEdit::Caret() const
{
    // A typed character replaces the selection, so its start is where the character lands,
    // whichever end the cursor is at.
    return static_cast<int>(hasSelectedText() ? selectionStart() : cursorPosition());
}

bool TNumberEdit::WholeTextSelected() const
{
    // Compares lengths only, with blanks at the ends of the text left out. An empty text without a
    // selection also counts as wholly selected, which lets CheckKey accept a first character
    // there.
    return selectedText().size() == TrimBlanks(text()).size();
}

// Judges a fragment, not a finished number: "", "-" and "e5" pass, since the text around them may
// complete them. The change of "E" to "e" stays in s even when the answer is false.
bool TNumberEdit::ValidNumber(QString& s)
{
    s.replace(QLatin1Char('E'), QLatin1Char('e'));
    for (const QChar ch : std::as_const(s))
        if (!IsAsciiDigit(ch) && ch != QLatin1Char('-') && ch != QLatin1Char('.') && ch != QLatin1Char('e'))
            return false;
    const qsizetype points = s.count(QLatin1Char('.'));
    const qsizetype minus = s.count(QLatin1Char('-'));
    const qsizetype es = s.count(QLatin1Char('e'));
    if (points > 1 || minus > 2 || es > 1)
        return false;
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0 && points == 1 && s.indexOf(QLatin1Char('.')) > e)
        return false;
    // A minus may stand only at the start or right after the "e": "-1e-5" passes, "1-2" and "--1"
    // do not.
    const bool minusAfterE = e >= 0 && e + 1 < s.size() && s.at(e + 1) == QLatin1Char('-');
    const bool leadingMinus = s.startsWith(QLatin1Char('-'));
    if (minus == 2 && !(leadingMinus && minusAfterE))
        return false;
    if (minus == 1 && !(leadingMinus || minusAfterE))
        return false;
    return true;
}

// Rules for a text without an exponent, or one whose exponent is about to be replaced. Returns the
// key, or a null character to refuse it.
QChar TNumberEdit::DefaultCheck(QChar Key) const
{
    const QString T = text();
    const QString Sel = selectedText();
    const int c = Caret();
    if (Key == QLatin1Char('-')) {
        if (FHasMinValue && FMinValue >= 0)
            return QChar();
        // A minus is accepted if it replaces a selected one, or at the very start of a text that
        // has none.
        if (!Sel.contains(QLatin1Char('-')) && !(c == 0 && !T.contains(QLatin1Char('-'))))
            return QChar();
        return Key;
    }
    if (Key == QLatin1Char('.')) {
        // Refuses a second point unless the first is selected, and a point before the minus: in
        // "-5" at caret 0, 0 + 1 > 0.
        if (!Sel.contains(QLatin1Char('.')) && (T.contains(QLatin1Char('.')) || T.indexOf(QLatin1Char('-')) + 1 > c))
            return QChar();
        return Key;
    }
    // A digit here would land before the minus, as in "5-3".
    if (IsAsciiDigit(Key) && c == 0 && T.contains(QLatin1Char('-')))
        return QChar();
    return Key;
}

QChar TNumberEdit::CheckKey(QChar Key) const
{
    if (Key == QChar(8))
        return Key;
    const QString T = text();
    const QString Sel = selectedText();
    const int L = static_cast<int>(Sel.size());
    const int c = Caret();
    if (Key == QLatin1Char('e')) {
        // An exponent needs something before it to scale, so it is refused at the start and right
        // after a lone "-", "." or "-.".
        if (T.isEmpty() || c == 0)
            return QChar();
        if (c == 1 && (T.startsWith(QLatin1Char('-')) || T.startsWith(QLatin1Char('.'))))
            return QChar();
        if (c == 2 && T.startsWith(QStringLiteral("-.")))
            return QChar();
        // Caret 0 has returned above, so c - 1 is a valid index.
        if (c <= T.size() && T.at(c - 1) == QLatin1Char('-'))
            return QChar();
        // In "1.5" with the caret after the 1, the "e" would leave the point inside the exponent.
        if (T.indexOf(QLatin1Char('.')) + 1 > c && !Sel.contains(QLatin1Char('.')))
            return QChar();
        return Key;
    }
    // Counted from 1, so 0 means no exponent, and as a caret position pE is the place right after
    // the "e": in "12e5" it is 3.
    const int pE = static_cast<int>(T.indexOf(QLatin1Char('e'))) + 1;
    if (pE == 0) {
        if (WholeTextSelected())
            return (Key == QLatin1Char('-') && FHasMinValue && FMinValue >= 0) ? QChar() : Key;
        return DefaultCheck(Key);
    }
    if (Sel.contains(QLatin1Char('e')))
        return WholeTextSelected() ? Key : DefaultCheck(Key);

    // The text has an exponent and the selection leaves it in place.
    const QString X = T.mid(pE);
    if (Key == QLatin1Char('.')) {
        if (c > pE)
            return QChar();
        return WholeTextSelected() ? Key : DefaultCheck(Key);
    }
    if (Key == QLatin1Char('-')) {
        // A minimum of 0 or more rules out the leading minus but not the exponent's, so 1e-5 can
        // still be typed.
        if (FHasMinValue && FMinValue >= 0 && c < pE)
            return QChar();
        // In "5e3" only carets 0 and 2 are left, giving "-5e3" and "5e-3".
        if (c != 0 && c != pE)
            return QChar();
        if (c == 0 && T.left(pE).contains(QLatin1Char('-')) && !(L >= pE && Sel.contains(QLatin1Char('-'))))
            return QChar();
        if (c == pE && X.contains(QLatin1Char('-')) && !(L >= X.size() && Sel.contains(QLatin1Char('-'))))
            return QChar();
        return Key;
    }
    if (IsAsciiDigit(Key)) {
        // The exponent this digit would make, read as the exponent's digits followed by the key.
        long exponent = 0;
        // The cap at 100000 keeps a long row of digits from overflowing while staying far beyond
        // both limits below.
        for (const QChar ch : X + Key)
            if (IsAsciiDigit(ch))
                exponent = std::min(exponent * 10 + (ch.unicode() - '0'), 100000L);
        if (X.contains(QLatin1Char('-')))
            exponent = -exponent;
        // Typing 9 after "1e3" makes 39, refused in single precision but accepted in the double
        // styles. Only the exponent is judged: "9e38" passes here and SetValue refuses it.
        if (IsSinglePrecisionStyle() && (exponent < -37 || exponent > 38))
            return QChar();
        if (exponent < -307 || exponent > 308)
            return QChar();
        return Key;
    }
    return Key;
}

void TNumberEdit::KeyPress(QChar& Key)
{
    // Tested before the Ctrl state, so that DoExit can commit while Ctrl is held. The key is
    // cleared without a beep, as it was handled and not refused.
    if (Key == QChar(13)) {
        Commit();
        Key = QChar();
        return;
    }
    if (FCtrlDown) {
        if (Key == QChar(22)) {
            const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
            if (!text().isEmpty() && pasted && pasted->hasText()) {
                FilteredPaste();
                Key = QChar();
            }
        }
        // Other Ctrl keys leave with Key unchanged, which tells keyPressEvent to pass them on to
        // the line edit.
        return;
    }
    QChar k = Key == QLatin1Char('E') ? QChar(QLatin1Char('e')) : Key;
    const bool basic = IsAsciiDigit(k) || k == QChar(8) || k == QLatin1Char('e');
    const bool point = k == QLatin1Char('.');
    const bool minus = k == QLatin1Char('-');
    // esWhole takes neither point nor minus. The positive styles take a minus because an exponent
    // may need it; a negative result becomes 0 in SetValue.
    switch (FStyle) {
    case esWhole: k = basic ? CheckKey(k) : QChar(); break;
    case esInteger:
    case esFloat:
    case esDouble: k = (basic || point || minus) ? CheckKey(k) : QChar(); break;
    case esPositiveFloat:
    case esPositiveDouble:
        if (basic || point || (minus && !text().startsWith(QLatin1Char('-'))))
            k = CheckKey(k);
        else
            k = QChar();
        break;
    }
    Key = k;
    if (Key.isNull())
        Beep();
}

bool TNumberEdit::Commit()
{
    // SetValue can show a message of its own, so the count is compared over the whole commit.
    const int shownBefore = FMessagesShown;
    const QString T = text();
    const QString trimmed = TrimBlanks(T);
    double v = 0;
    // Blank text, "." and "-" skip the parsing and count as 0, which SetValue may still lift to
    // the minimum.
    bool ok = true;
    if (T == FShown)
        v = FValue; // the text as it was shown: the value stays as it was set
    else if (!(trimmed.isEmpty() || trimmed == QStringLiteral(".") || trimmed == QStringLiteral("-")))
        ok = ParseNumber(trimmed.toStdString(), v);
    if (ok) {
        SetValue(v);
    } else {
        // Shown while the bad text is still in the edit; then the last value comes back.
        ShowMessage(QLatin1Char('\'') + T + QStringLiteral("' is not a valid number."));
        SetValue(FValue);
    }
    setCursorPosition(0);
    selectAll();
    // Fires after a refused text too, carrying the value that was kept.
    ValueUpdate();
    return FMessagesShown != shownBefore;
}

void TNumberEdit::FilteredPaste()
{
    QString C = QGuiApplication::clipboard()->text();
    const QString T = text();
    const QString Sel = selectedText();
    const int c = Caret();
    const int pE = static_cast<int>(T.indexOf(QLatin1Char('e'))) + 1;
    // Must run first, as it turns "E" in C into "e", which the tests below and the inserted text
    // rely on.
    bool refuse = !ValidNumber(C);
    if (!refuse) {
        const bool pastedE = C.contains(QLatin1Char('e'));
        // Two exponents cannot stand in one number, so a pasted "e" must replace the present one.
        // The next test keeps a pasted point out of the exponent.
        if (pE > 0 && pastedE && !Sel.contains(QLatin1Char('e')))
            refuse = true;
        else if (pE > 0 && !pastedE && C.contains(QLatin1Char('.')) && c > pE)
            refuse = true;
        else if (pE > 0 && pE < T.size() && T.at(pE) == QLatin1Char('-') && c == pE + 1)
            refuse = true;
        if (C.contains(QLatin1Char('.')) && T.contains(QLatin1Char('.')) && !Sel.contains(QLatin1Char('.')))
            refuse = true;
        if (T.startsWith(QLatin1Char('-')) && c == 0)
            refuse = true;
        // A pasted "e5" needs digits to its left and must not land before the point.
        if (C.startsWith(QLatin1Char('e')) &&
            (c == 0 || (T.contains(QLatin1Char('.')) && T.indexOf(QLatin1Char('.')) + 1 > c)))
            refuse = true;
        if (FHasMinValue && FMinValue >= 0 && C.contains(QLatin1Char('-')))
            refuse = true;
        // An "e-" excuses the minus: a positive style takes "1e-5" and refuses "-1".
        if (IsNonNegativeStyle() && C.contains(QLatin1Char('-')) && !C.contains(QStringLiteral("e-")))
            refuse = true;
    }
    if (refuse)
        Beep();
    else
        insert(C);
}

// ---------------------------------------------------------------------------------------------------
// Events

void TNumberEdit::keyPressEvent(QKeyEvent* event)
{
    // Set before any KeyPress call, because KeyPress reads it to tell shortcuts from characters.
    FCtrlDown = event->modifiers().testFlag(Qt::ControlModifier);
    const int key = event->key();
    // Stands before the read-only test, so Enter commits in a read-only edit too.
    if (!FCtrlDown && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        QChar k(13);
        KeyPress(k);
        // Enter commits and ends there: the value is seen as it was taken before anything closes the
        // dialog, in every dialog alike, whether it has a default button or not.
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (FCtrlDown) {
        if (key == Qt::Key_V) {
            QChar k(22);
            KeyPress(k);
            // A null key means FilteredPaste has dealt with the paste, even by refusing it;
            // otherwise the line edit pastes.
            if (k.isNull()) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Backspace) {
        QChar k(8);
        KeyPress(k);
        if (!k.isNull())
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        // Arrows, Delete, Home, End, Tab and Escape are no characters: the edit handles them.
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Each character is inserted before the next is judged: in "1e5" the "e" passes only because
    // the 1 is already there. The loop works on a copy, as KeyPress changes its argument.
    for (QChar k : typed) {
        KeyPress(k);
        if (!k.isNull())
            insert(QString(k));
    }
    event->accept();
}

void TNumberEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    // An empty commit string means the text is still being composed, which the line edit handles
    // itself.
    if (committed.isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Text from an input method passes the same key rules as typed text.
    FCtrlDown = false;
    for (QChar k : committed) {
        KeyPress(k);
        if (!k.isNull())
            insert(QString(k));
    }
    event->accept();
}

void TNumberEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from another window or a popup menu is no entering, as leaving for them is no exit.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT OnEnter(this);
}

void TNumberEdit::focusOutEvent(QFocusEvent* event)
{
    // Another window taking the activation (a message box among them) or a popup menu is no exit.
    const Qt::FocusReason reason = event->reason();
    // FCommitting stops a second exit if a message or a handler moves the focus while DoExit is
    // still running.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !FCommitting) {
        FCommitting = true;
        DoExit();
        FCommitting = false;
    }
    QLineEdit::focusOutEvent(event);
}

void TNumberEdit::DoExit()
{
    // Sends Enter through KeyPress, so an override sees both ways of committing. OnValueUpdate
    // thus precedes OnExit; with FUpdateOnExit off, typed text stays uncommitted and only OnExit
    // fires.
    if (FUpdateOnExit) {
        QChar k(13);
        KeyPress(k);
    }
    Q_EMIT OnExit(this);
}

void TNumberEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The line edit goes first, so that it does not undo the selection Click may make.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Click();
}

void TNumberEdit::Click()
{
    // A click into an emptied edit brings the last value back, selected for overtyping. This fires
    // OnValueChange but not OnValueUpdate, as nothing was committed.
    if (text().isEmpty()) {
        SetValue(FValue);
        setCursorPosition(0);
        selectAll();
    }
}
