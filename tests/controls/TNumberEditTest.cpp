// The numeric edit: formatting by style and digits, clamping and wrapping, the key and paste rules,
// commits and their messages. Expected texts are worked out by hand from the number-pattern rules.
#include "controls/TNumberEdit.h"
#include "app/UiTestApp.h"
#include "mapobjects/Strings.h"

#include <QClipboard>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// One call of the edit's message function, as the fixture's replacement records it. The tests
// compare both strings whole, quotes and final point included.
struct TShownMessage
{
    std::string Text;
    std::string Caption;
};

// Settings applied in the order a form applies them.
struct TConfig
{
    // The digit defaults, 2 and 3, equal those of a new TNumberEdit; the style does not, as a new
    // control starts as esWhole. A case that names no style is therefore a plain double.
    TNumberEditStyle Style = esDouble;
    bool HasMinDigits = false;
    int MinDigits = 2;
    bool HasMaxDigits = false;
    int MaxDigits = 3;
    // With the flag on and Modulus left at 0, the edit shows 0 for whatever is set; the "modulus 0
    // gives 0" case relies on that default.
    bool HasModulus = false;
    double Modulus = 0;
    bool HasMinValue = false;
    double MinValue = 0;
    bool HasMaxValue = false;
    double MaxValue = 0;
};

// The order matters because the setters move each other's values. Where two settings conflict the
// later one wins: a minimum of 5 digits followed by a maximum of 3 would leave both at 3. The text
// is not meaningful until the caller's SetValue, which formats with the finished settings.
void Configure(TNumberEdit& edit, const TConfig& c)
{
    edit.SetHasModulus(c.HasModulus);
    edit.SetHasMinDigits(c.HasMinDigits);
    edit.SetHasMaxDigits(c.HasMaxDigits);
    edit.SetHasMinValue(c.HasMinValue);
    edit.SetHasMaxValue(c.HasMaxValue);
    edit.SetMinDigits(c.MinDigits);
    edit.SetMaxDigits(c.MaxDigits);
    // The style comes before the limits because a positive style raises a negative minimum to 0,
    // which SetMinValue can do only when the style is already in place.
    edit.SetStyle(c.Style);
    // SetModulus also moves the limits (a modulus of 360 makes MaxValue 360), so it is skipped
    // when unused, and it runs before the two limit setters so that the case's own limits stand.
    if (c.HasModulus)
        edit.SetModulus(c.Modulus);
    edit.SetMinValue(c.MinValue);
    edit.SetMaxValue(c.MaxValue);
}

// Gives the Qt key code that goes with a typed character. It covers what the key tables use:
// digits, point, minus, backspace and the letters A to Z; another character would fall through to
// the letter arithmetic and give a wrong code.
int KeyCode(QChar ch)
{
    if (ch.isDigit())
        return Qt::Key_0 + ch.digitValue();
    if (ch == QLatin1Char('.'))
        return Qt::Key_Period;
    if (ch == QLatin1Char('-'))
        return Qt::Key_Minus;
    if (ch == QChar(8))
        return Qt::Key_Backspace;
    // Qt numbers its letter keys in a row from Key_A, with one code for both cases: 'e' and 'E'
    // both give Key_A + 4, which is Key_E. The case travels in the event's text and the Shift
    // modifier instead.
    return Qt::Key_A + (ch.toUpper().unicode() - 'A');
}

// Delivers a press and a release directly to the widget, so the edit needs neither focus nor a
// visible window. sendEvent returns after the handlers have run, so the caller can check the
// result on the next line, and it does not take ownership, so the events can live on the stack.
void SendKey(QWidget& w, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&w, &release);
}

// Types one character as a keyboard would: a capital comes with Shift held, so 'E' arrives as
// Key_E, Shift and the text "E". That lets the tests see the edit turn it into "e" itself.
void TypeChar(TNumberEdit& edit, QChar ch)
{
    const Qt::KeyboardModifiers mods = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    SendKey(edit, KeyCode(ch), mods, QString(ch));
}

void PressEnter(QWidget& w)
{
    SendKey(w, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

// Puts text in the control without committing it, with the caret at start or a selection from it.
void Prepare(TNumberEdit& edit, const char* text, int start, int length)
{
    // The text goes in first, because setText moves the caret to the end and drops a selection.
    // GetValue still returns the earlier value afterwards, until something commits.
    edit.setText(QString::fromLatin1(text));
    if (length > 0)
        edit.setSelection(start, length);
    else
        edit.setCursorPosition(start);
}

// Catches what the edit would tell the person. The message and beep functions belong to the class,
// not to one edit, so SetUp replaces them for every edit a test creates and TearDown puts the
// former ones back. Googletest builds a new fixture for each test, so the lists start empty there,
// but they carry over between the cases of a loop inside one test.
class TNumberEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        // The setter returns the function it replaces, which is kept for TearDown. The new one
        // captures this fixture, so it must not stay installed after the fixture is gone.
        PreviousMessage =
            TNumberEdit::SetMessageFunction([this](QWidget*, const QString& text, const QString& caption) {
                Messages.push_back({text.toStdString(), caption.toStdString()});
            });
        PreviousBeep = TNumberEdit::SetBeepFunction([this] { ++Beeps; });
    }

    void TearDown() override
    {
        TNumberEdit::SetMessageFunction(PreviousMessage);
        TNumberEdit::SetBeepFunction(PreviousBeep);
    }

    // Counts the events of an edit.
    void Watch(TNumberEdit& edit)
    {
        // The edit is also the context object, so the connections end with it, while the fixture
        // that the lambdas write to outlives the edits made in a test body. Call this once per
        // edit, since a second call would record each event twice, and call it after any set-up
        // whose events should not count.
        QObject::connect(&edit, &TNumberEdit::OnValueChange, &edit,
                         [this](TNumberEdit*, double v) { Changes.push_back(v); });
        QObject::connect(&edit, &TNumberEdit::OnValueUpdate, &edit,
                         [this](TNumberEdit*, double v) { Updates.push_back(v); });
    }

    std::vector<TShownMessage> Messages;
    // Values from OnValueChange, which fires whenever the edit shows a value, whether the program
    // set it or a commit did.
    std::vector<double> Changes;
    // Values from OnValueUpdate, which fires on a commit by Enter or by leaving the edit, and not
    // on SetValue.
    std::vector<double> Updates;
    // Refusals of a key or a paste. The table loops reset it before each case, so that the count
    // belongs to that case alone.
    int Beeps = 0;
    TNumberEdit::TMessageFunction PreviousMessage;
    TNumberEdit::TBeepFunction PreviousBeep;
};

// ---------------------------------------------------------------------------------------------------
// SetValue: formatting, and the value kept as set (a whole style keeps the whole number shown)

struct TFormatCase
{
    const char* Name;
    TConfig Config;
    double Input;
    const char* Text;
    // What GetValue returns afterwards. It equals Input for the decimal styles unless a positive
    // style turns a negative into 0; for whole styles it is the rounded number, such as 13 for
    // 12.5.
    double Value;
};

TEST_F(TNumberEditTest, SetValueFormatsByStyleAndDigits)
{
    // Both flags are on unless a case turns one off, and the style stays esDouble. Without the
    // minimum flag the two numbers still count: digits(2, 3, false, true) allows 3 - 2 = 1
    // decimal, so 1.23456 shows as "1.2".
    auto digits = [](int minD, int maxD, bool hasMin = true, bool hasMax = true) {
        TConfig c;
        c.HasMinDigits = hasMin;
        c.MinDigits = minD;
        c.HasMaxDigits = hasMax;
        c.MaxDigits = maxD;
        return c;
    };
    auto style = [](TNumberEditStyle s) {
        TConfig c;
        c.Style = s;
        return c;
    };
    // The exponent form starts below ten to the power of minus MaxDigits. With 3 digits, 0.001 has
    // a log10 of exactly -3 and stays plain, while 0.0009 lies under it and shows "9e-4". The
    // mantissa is rounded before the exponent is settled: 999999999.9 is 9.999999999e8, whose
    // mantissa rounds to 10 at six decimals, so the text is "1.0e9" and not "10.0e8".
    const TFormatCase cases[] = {
        {"whole zero", style(esWhole), 0, "0", 0},
        {"whole negative becomes 0", style(esWhole), -5, "0", 0},
        {"whole rounds half away from zero", style(esWhole), 12.5, "13", 13},
        {"integer negative half away from zero", style(esInteger), -12.5, "-13", -13},
        {"integer rounding to zero has no sign", style(esInteger), -0.4, "0", 0},
        {"whole keeps all nine digits", style(esWhole), 123456789, "123456789", 123456789},
        {"whole largest", style(esWhole), 2147483647, "2147483647", 2147483647},
        {"integer most negative", style(esInteger), -2147483647, "-2147483647", -2147483647},
        {"integer 1e9 digits", style(esInteger), -1000000001, "-1000000001", -1000000001},
        {"min 2 max 3 decimals", digits(2, 3), 1.23456, "1.235", 1.23456},
        {"min decimals pad zeros", digits(2, 3, true, false), 1.5, "1.50", 1.5},
        // Rounded from the decimal the double stands for, not from its binary expansion.
        {"decimal tie rounds up", digits(2, 2), 2.675, "2.68", 2.675},
        {"exact tie rounds up", digits(2, 2), 0.125, "0.13", 0.125},
        {"negative exact tie", digits(2, 2), -0.125, "-0.13", -0.125},
        // Only the max flag: MaxDigits - MinDigits optional decimals.
        {"max flag alone", digits(2, 3, false, true), 1.23456, "1.2", 1.23456},
        {"small number plain under max 6", digits(2, 6), 0.0000123, "0.000012", 0.0000123},
        {"small number exponent under max 3", digits(2, 3), 0.0000123, "1.23e-5", 1.23e-5},
        {"max flag alone exponent", digits(2, 3, false, true), 0.0009, "9e-4", 9e-4},
        {"log10 equal to max stays plain", digits(2, 3), 0.001, "0.001", 0.001},
        {"double small without flags", style(esDouble), 2.5e-7, "0.00000025", 2.5e-7},
        {"double tiny shows 0", style(esDouble), 1e-15, "0", 1e-15},
        {"double without binary noise", style(esDouble), 1234.5678, "1234.5678", 1234.5678},
        {"double sum without binary noise", style(esDouble), 0.1 + 0.2, "0.3", 0.1 + 0.2},
        {"double 14 decimals", style(esDouble), 1.234567890123456, "1.23456789012346", 1.234567890123456},
        {"double from 1e8 exponent", style(esDouble), 1e8, "1.0e8", 1e8},
        {"double shows seven digits", style(esDouble), 123456789, "1.234568e8", 123456789},
        {"double negative exponent form", style(esDouble), -123456789, "-1.234568e8", -123456789},
        {"double mantissa carry", style(esDouble), 999999999.9, "1.0e9", 999999999.9},
        {"float large", style(esFloat), 1e30, "1.0e30", 1e30},
        {"positive double negative becomes 0", style(esPositiveDouble), -3, "0", 0},
        {"positive float", style(esPositiveFloat), 0.75, "0.75", 0.75},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TNumberEdit edit;
        Configure(edit, tc.Config);
        edit.SetValue(tc.Input);
        EXPECT_EQ(edit.text().toStdString(), tc.Text);
        // The value is compared apart from the text because the two may differ on purpose: 1e-15
        // shows "0" but is still held as 1e-15.
        EXPECT_DOUBLE_EQ(edit.GetValue(), tc.Value);
    }
    // Turning a negative into 0 for a positive or whole style happens silently; it is not an input
    // error.
    EXPECT_TRUE(Messages.empty());
}

// The halves table: the edit rounds the last shown digit of the decimal text half away from zero, and
// shows exactly what files and summaries write for the same pattern (the expected texts are the decimal
// halves rounded by hand).
TEST_F(TNumberEditTest, HalvesRoundAwayFromZeroAsInFiles)
{
    // Of these only 0.125 is exact in binary. 1.005, for one, is stored slightly below its decimal
    // value, so rounding the stored bits would give "1.00"; the expected "1.01" requires rounding
    // the shortest decimal text.
    const std::pair<double, const char*> halves[] = {
        {0.045, "0.05"}, {1.005, "1.01"}, {2.675, "2.68"}, {0.125, "0.13"}, {-2.675, "-2.68"},
    };
    for (const auto& [value, text] : halves) {
        SCOPED_TRACE(value);
        TNumberEdit edit;
        TConfig twoDecimals;
        twoDecimals.HasMinDigits = twoDecimals.HasMaxDigits = true;
        twoDecimals.MinDigits = twoDecimals.MaxDigits = 2;
        Configure(edit, twoDecimals);
        edit.SetValue(value);
        EXPECT_EQ(edit.text().toStdString(), text);
        // Together with the check of the edit's text above and the one below, this ties three
        // results to one expected string: the edit, its own pattern function and the shared
        // FormatByPattern. Note that the two functions take pattern and value in opposite order.
        EXPECT_EQ(TNumberEdit::FormatPattern("0.00", value), FormatByPattern(value, "0.00"));
        EXPECT_EQ(FormatByPattern(value, "0.00"), text);
    }
}

// A value shown with fewer digits than it has (a pressure of 101305.994 Pa shown to one decimal): Enter,
// leaving the edit or typing the same text commits it as it was set, so that nothing the person did not
// edit is rounded; a text edited gives the number typed.
TEST_F(TNumberEditTest, AValueWhoseTextIsNotEditedKeepsItsDigits)
{
    struct TCase
    {
        const char* Name;
        // What the person does after the value has been set and shown; an empty function stands
        // for doing nothing.
        std::function<void(TNumberEdit&)> Do;
        double Value;
    };
    const TCase cases[] = {
        {"nothing done", [](TNumberEdit&) {}, 101305.994},
        {"Enter", [](TNumberEdit& edit) { PressEnter(edit); }, 101305.994},
        {"left by Tab",
         [](TNumberEdit& edit) {
             // The edit commits on the event alone, though it never had the focus. This works
             // because UpdateOnExit is on in a new control.
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(&edit, &out);
         },
         101305.994},
        {"the same text typed",
         [](TNumberEdit& edit) {
             // The text equals the one shown, so the commit counts it as not edited and keeps the
             // .994.
             edit.setText(QStringLiteral("101306.0"));
             PressEnter(edit);
         },
         101305.994},
        {"another text typed",
         [](TNumberEdit& edit) {
             // The same number as the text shown, but written differently. The edit compares
             // texts, not numbers, so this counts as an edit and the value becomes exactly 101306.
             edit.setText(QStringLiteral("101306"));
             PressEnter(edit);
         },
         101306.0},
        {"edited and typed back, then Enter",
         [](TNumberEdit& edit) {
             // The first Enter makes 101307 the held value and "101307.0" the shown text. Typing
             // "101306.0" is then a real change, and the digits of the first value are not brought
             // back.
             edit.setText(QStringLiteral("101307.0"));
             PressEnter(edit);
             edit.setText(QStringLiteral("101306.0"));
             PressEnter(edit);
         },
         101306.0},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TNumberEdit edit;
        TConfig oneDecimal;
        oneDecimal.HasMinDigits = oneDecimal.HasMaxDigits = true;
        oneDecimal.MinDigits = oneDecimal.MaxDigits = 1;
        Configure(edit, oneDecimal);
        edit.SetValue(101305.994);
        EXPECT_EQ(edit.text(), QStringLiteral("101306.0"));
        tc.Do(edit);
        // Compared exactly, without the tolerance used elsewhere, because the test is about digits
        // kept to the last one.
        EXPECT_EQ(edit.GetValue(), tc.Value);
    }
    EXPECT_TRUE(Messages.empty());
}

// The first text, "0.0", is not a product of the style: a whole style would show "0", and does so
// once SetValue formats it. A form that never sets a value therefore shows "0.0".
TEST_F(TNumberEditTest, NewControlShowsZeroPointZero)
{
    TNumberEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0.0"));
    EXPECT_EQ(edit.GetValue(), 0.0);
    EXPECT_EQ(edit.Style(), esWhole);
    EXPECT_TRUE(edit.UpdateOnExit());
    EXPECT_EQ(edit.MinDigits(), 2);
    EXPECT_EQ(edit.MaxDigits(), 3);
    edit.SetValue(0);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------------
// Clamping and wrapping

TEST_F(TNumberEditTest, SetValueClampsAndWraps)
{
    // An angle wraps before the limits apply. -30 + 360 gives 330, 725 - 2 * 360 gives 5, and -390
    // + 2 * 360 gives 330. 360 itself becomes 0 although MaxValue allows it.
    TConfig angle;
    angle.HasModulus = true;
    angle.Modulus = 360;
    angle.HasMinValue = true;
    angle.MinValue = 0;
    angle.HasMaxValue = true;
    angle.MaxValue = 360;

    TConfig range;
    range.HasMinValue = true;
    range.MinValue = -10;
    range.HasMaxValue = true;
    range.MaxValue = 10;

    // Modulus keeps its default of 0, by which no remainder can be taken; the edit must give 0 and
    // not a NaN.
    TConfig zeroModulus;
    zeroModulus.HasModulus = true;

    struct TCase
    {
        const char* Name;
        TConfig Config;
        double Input;
        double Value;
    } cases[] = {
        {"wrap negative angle", angle, -30, 330},
        {"wrap beyond two turns", angle, 725, 5},
        {"full turn", angle, 360, 0},
        {"wrap negative beyond a turn", angle, -390, 330},
        {"inside range", range, 3.5, 3.5},
        {"clamp below", range, -11, -10},
        {"clamp above", range, 1e6, 10},
        {"modulus 0 gives 0", zeroModulus, 17, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TNumberEdit edit;
        Configure(edit, tc.Config);
        edit.SetValue(tc.Input);
        EXPECT_DOUBLE_EQ(edit.GetValue(), tc.Value);
    }
    // Values set by the program are clamped and wrapped without a message.
    EXPECT_TRUE(Messages.empty());
}

// Each block follows one rule for settings that collide: the setting made last holds, and its
// partner moves to meet it. The default value is then brought back inside the range and shown, so
// changing a limit can change the edit's value.
TEST_F(TNumberEditTest, SettersKeepRangesAndDigitsOrdered)
{
    TNumberEdit edit;
    edit.SetStyle(esDouble);
    edit.SetHasMinValue(true);
    edit.SetMinValue(5);
    EXPECT_EQ(edit.MaxValue(), 5); // max follows min up
    // Default below min becomes the middle of the range, and is shown.
    EXPECT_EQ(edit.DefaultValue(), 5);
    // The new default reaches the value as well, without a call of SetValue.
    EXPECT_EQ(edit.GetValue(), 5);

    edit.SetHasMaxValue(true);
    edit.SetMaxValue(15);
    // The limits are 5 and 15 here, so 100 goes to (5 + 15) / 2 = 10 and not to the nearer limit,
    // 15.
    edit.SetDefaultValue(100); // both limits: outside goes to the middle
    EXPECT_EQ(edit.DefaultValue(), 10);
    EXPECT_EQ(edit.GetValue(), 10);
    // 2 lies below the minimum of 5, so the range shrinks to 2..2, and the default of 10 moves to
    // its middle, 2.
    edit.SetMaxValue(2); // min follows max down; default above max goes to the middle
    EXPECT_EQ(edit.MinValue(), 2);
    EXPECT_EQ(edit.DefaultValue(), 2);

    TNumberEdit only;
    only.SetStyle(esDouble);
    only.SetHasMinValue(true);
    only.SetMinValue(-4);
    only.SetDefaultValue(-9); // only a min: the default is raised to it
    EXPECT_EQ(only.DefaultValue(), -4);

    // A positive style itself acts as a minimum of 0: both negative numbers become 0 although
    // HasMinValue was not set.
    TNumberEdit positive;
    positive.SetStyle(esPositiveDouble);
    positive.SetMinValue(-3);
    positive.SetDefaultValue(-2);
    EXPECT_EQ(positive.MinValue(), 0);
    EXPECT_EQ(positive.DefaultValue(), 0);

    TNumberEdit modulus;
    modulus.SetStyle(esDouble);
    modulus.SetMinValue(10);
    // The modulus becomes the upper limit and leaves a minimum below it alone. A modulus under the
    // minimum, such as the -1 that follows, pulls the minimum down with it.
    modulus.SetModulus(360);
    EXPECT_EQ(modulus.MinValue(), 10);
    EXPECT_EQ(modulus.MaxValue(), 360);
    modulus.SetModulus(-1);
    EXPECT_EQ(modulus.MinValue(), -1);

    TNumberEdit digits;
    // A new edit has 2 and 3 digits. A minimum of 5 lifts the maximum to 5, and then a maximum of
    // 1 lowers the minimum to 1.
    digits.SetMinDigits(5);
    EXPECT_EQ(digits.MaxDigits(), 5);
    digits.SetMaxDigits(1);
    EXPECT_EQ(digits.MinDigits(), 1);

    // Style and StyleID mirror each other and leave the text alone.
    TNumberEdit styled;
    // The numbers are the positions of the styles in the enumeration, so reordering it would
    // change what a stored StyleID means.
    styled.SetStyleID(3);
    EXPECT_EQ(styled.Style(), esFloat);
    styled.SetStyle(esPositiveDouble);
    EXPECT_EQ(styled.StyleID(), 4);
    EXPECT_EQ(styled.text(), QStringLiteral("0.0"));
}

// Two changes are expected: one from SetHasMinValue, which shows the default, and one from
// SetValue. SetStyle adds none, although the edit is already being watched, because it leaves the
// text and value alone.
TEST_F(TNumberEditTest, EverySetValueFiresOnValueChange)
{
    TNumberEdit edit;
    Watch(edit);
    edit.SetStyle(esDouble);
    edit.SetHasMinValue(true); // shows DefaultValue
    edit.SetValue(2.5);
    ASSERT_EQ(Changes.size(), 2u);
    EXPECT_EQ(Changes[1], 2.5);
    EXPECT_TRUE(Updates.empty());
}

// Checks access by name, which the compiler cannot: a renamed property would still build, and
// setProperty would then quietly create a dynamic property that the edit does not know.
TEST_F(TNumberEditTest, PropertiesCarryTheirNames)
{
    TNumberEdit edit;
    for (const char* name :
         {"HasModulus", "HasMinDigits", "HasMaxDigits", "HasMinValue", "HasMaxValue", "UpdateOnExit", "MinDigits",
          "MaxDigits", "Style", "DefaultValue", "Modulus", "MinValue", "MaxValue", "Value", "StyleID"})
        EXPECT_GE(edit.metaObject()->indexOfProperty(name), 0) << name;
    // setProperty returns true only for a declared property that accepted the value. Both the
    // enumeration value and a plain integer must be taken.
    EXPECT_TRUE(edit.setProperty("Style", QVariant::fromValue(esFloat)));
    EXPECT_EQ(edit.Style(), esFloat);
    EXPECT_TRUE(edit.setProperty("Style", 2));
    EXPECT_EQ(edit.Style(), esPositiveFloat);
    edit.setProperty("StyleID", 5);
    edit.setProperty("Value", 1.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1.5"));
    EXPECT_EQ(edit.property("Value").toDouble(), 1.5);
}

// ---------------------------------------------------------------------------------------------------
// Commits with Enter and their messages

TEST_F(TNumberEditTest, EnterCommitsOrShowsTheMessage)
{
    struct TCase
    {
        const char* Name;
        TNumberEditStyle Style;
        const char* Typed;
        // The whole sentence expected. A non-empty one also means that the typed text is refused
        // and the edit falls back to 7, the value set before typing.
        const char* Message; // "" when none
        double Value;
        const char* Text;
    } cases[] = {
        {"empty commits 0", esDouble, "", "", 0, "0"},
        {"lone point commits 0", esDouble, ".", "", 0, "0"},
        {"lone minus commits 0", esDouble, "-", "", 0, "0"},
        {"blanks around", esWhole, "  42 ", "", 42, "42"},
        {"exponent text", esDouble, "-12.5e-1", "", -1.25, "-1.25"},
        {"nine digits whole", esWhole, "123456789", "", 123456789, "123456789"},
        {"largest whole", esWhole, "2147483647", "", 2147483647, "2147483647"},
        {"whole too large", esWhole, "3000000000", "'3000000000' is not a valid integer.", 7, "7"},
        {"integer too small", esInteger, "-2147483648", "'-2147483648' is not a valid integer.", 7, "7"},
        {"float too large", esFloat, "1e39", "'1e39' is not a valid float.", 7, "7"},
        {"two exponents", esDouble, "1e5e3", "'1e5e3' is not a valid number.", 7, "7"},
        {"exponent without digits", esDouble, "1e", "'1e' is not a valid number.", 7, "7"},
        {"letters", esDouble, "abc", "'abc' is not a valid number.", 7, "7"},
        {"infinity is no number", esDouble, "inf", "'inf' is not a valid number.", 7, "7"},
        {"double overflow", esDouble, "1e309", "'1e309' is not a valid number.", 7, "7"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        // The fixture's lists last for the whole test, so they are emptied for each case.
        Messages.clear();
        Changes.clear();
        Updates.clear();
        TNumberEdit edit;
        edit.SetStyle(tc.Style);
        // Set before Watch, so that this change is not counted. 7 differs from 0, which tells a
        // refused text (back to 7) from an empty one (commits 0).
        edit.SetValue(7);
        Watch(edit);
        edit.setText(QString::fromLatin1(tc.Typed));
        PressEnter(edit);
        if (*tc.Message) {
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages[0].Text, tc.Message);
            EXPECT_EQ(Messages[0].Caption, "Input Error");
        } else {
            EXPECT_TRUE(Messages.empty());
        }
        EXPECT_DOUBLE_EQ(edit.GetValue(), tc.Value);
        EXPECT_EQ(edit.text().toStdString(), tc.Text);
        // One change and one update per commit, the update with the committed value.
        EXPECT_EQ(Changes.size(), 1u);
        // This holds for refused text too: the old value is shown again and reported, so a
        // listener hears 7 once and not silence.
        ASSERT_EQ(Updates.size(), 1u);
        EXPECT_DOUBLE_EQ(Updates[0], tc.Value);
        // The whole text ends up selected, so the next key typed replaces it.
        EXPECT_EQ(edit.selectedText(), edit.text());
    }
}

// Enter commits the number and ends there, in a dialog with a default button as in one without: the value
// taken is seen before anything closes the dialog.
TEST_F(TNumberEditTest, EnterCommitsWithoutPressingTheDefaultButton)
{
    for (const bool good : {true, false}) {
        SCOPED_TRACE(good ? "good text" : "bad text");
        QDialog dialog;
        auto* edit = new TNumberEdit(&dialog);
        edit->SetStyle(esDouble);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // Qt passes a Return key that a widget does not accept up to the dialog, which clicks its
        // default button. The edit has to accept the key itself, or accept() would close the
        // dialog.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        dialog.show();
        Watch(*edit);
        Updates.clear();
        // "2.5e" lacks the digits of its exponent and is refused, so the second round checks that
        // the failing path keeps the key from the dialog as well.
        edit->setText(good ? QStringLiteral("2.5") : QStringLiteral("2.5e"));
        PressEnter(*edit);
        ASSERT_EQ(Updates.size(), 1u);
        EXPECT_TRUE(dialog.isVisible());
        // Rejected is also the result of a dialog that has not finished, so together with
        // isVisible this shows that accept() did not run.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(edit->GetValue(), good ? 2.5 : 0.0);
        dialog.hide();
    }
}

TEST_F(TNumberEditTest, OutOfRangeValueAfterAStyleChangeFallsBackToZero)
{
    TNumberEdit edit;
    edit.SetStyle(esDouble);
    edit.SetValue(1e20);
    EXPECT_EQ(edit.text(), QStringLiteral("1.0e20"));
    // The change of style checks nothing and formats nothing: the edit still holds 1e20 and shows
    // "1.0e20", which a whole style cannot take.
    edit.SetStyle(esWhole);
    edit.SetValue(5e20);
    ASSERT_EQ(Messages.size(), 1u);
    // The message quotes the text on show, not the 5e20 just set. The value from before is out of
    // range for the new style too, so there is nothing to return to and the edit ends at 0.
    EXPECT_EQ(Messages[0].Text, "'1.0e20' is not a valid integer.");
    EXPECT_EQ(edit.GetValue(), 0.0);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
}

TEST_F(TNumberEditTest, NonFiniteValueKeepsTheOldValueShown)
{
    TNumberEdit edit;
    edit.SetStyle(esDouble);
    edit.SetValue(4.5);
    Watch(edit);
    edit.SetValue(std::numeric_limits<double>::infinity());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "'INF' is not valid.");
    EXPECT_EQ(Messages[0].Caption, "Input Error");
    EXPECT_EQ(edit.GetValue(), 4.5);
    EXPECT_EQ(edit.text(), QStringLiteral("4.5"));
    // Showing 4.5 again counts as a change, though the number is the same as before.
    EXPECT_EQ(Changes.size(), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Leaving the control and clicking it

TEST_F(TNumberEditTest, LeavingCommitsOnlyWhenUpdateOnExit)
{
    struct TCase
    {
        const char* Name;
        bool UpdateOnExit;
        Qt::FocusReason Reason;
        // Whether the typed 3.25 becomes the value. Opening a popup menu or switching to another
        // window is a pause and not an exit, so the text stays uncommitted even with UpdateOnExit
        // on.
        bool Commits;
    } cases[] = {
        {"tab away", true, Qt::TabFocusReason, true},
        {"mouse to another control", true, Qt::MouseFocusReason, true},
        {"no update on exit", false, Qt::TabFocusReason, false},
        {"another window activated", true, Qt::ActiveWindowFocusReason, false},
        {"popup menu", true, Qt::PopupFocusReason, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        Updates.clear();
        TNumberEdit edit;
        edit.SetStyle(esDouble);
        edit.SetUpdateOnExit(tc.UpdateOnExit);
        // Counted apart from the commits because the two differ in one case: with UpdateOnExit
        // off, leaving by Tab still fires OnExit but commits nothing.
        int exits = 0;
        QObject::connect(&edit, &TNumberEdit::OnExit, &edit, [&exits](TNumberEdit*) { ++exits; });
        Watch(edit);
        edit.setText(QStringLiteral("3.25"));
        QFocusEvent out(QEvent::FocusOut, tc.Reason);
        QApplication::sendEvent(&edit, &out);
        if (tc.Commits) {
            ASSERT_EQ(Updates.size(), 1u);
            EXPECT_EQ(Updates[0], 3.25);
            EXPECT_EQ(edit.GetValue(), 3.25);
        } else {
            EXPECT_TRUE(Updates.empty());
            EXPECT_EQ(edit.GetValue(), 0.0);
        }
        const bool exited = tc.Reason != Qt::ActiveWindowFocusReason && tc.Reason != Qt::PopupFocusReason;
        EXPECT_EQ(exits, exited ? 1 : 0);
    }
}

// An emptied edit gets its held value back on a click, whereas Enter on the same empty text would
// commit 0. The value is 8.5 throughout; the text alone is restored, then selected.
TEST_F(TNumberEditTest, ClickOnEmptyTextRestoresTheValue)
{
    TNumberEdit edit;
    edit.SetStyle(esDouble);
    edit.SetValue(8.5);
    edit.setText(QString());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&edit, &release);
    EXPECT_EQ(edit.text(), QStringLiteral("8.5"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("8.5"));
    EXPECT_EQ(edit.GetValue(), 8.5);
}

// ---------------------------------------------------------------------------------------------------
// Typed keys

struct TKeyCase
{
    const char* Name;
    TNumberEditStyle Style;
    bool HasMinValue;
    // Applied only when HasMinValue is set.
    double MinValue;
    const char* Text;
    int Start; // caret, or start of the selection
    int Length; // selection length
    QChar Key;
    const char* Result; // text afterwards; equal to Text when refused
};

TEST_F(TNumberEditTest, TypedKeysFollowTheKeyRules)
{
    const QChar bs(8);
    // The rules look at the text as it would be after the key, with a selection already replaced.
    // In "1.5" with "1." selected, a point is accepted and gives ".5". Exponents are checked while
    // typing: a float takes 38 but not 39, and -37 but not -38; a double takes 308 but not 309,
    // and -307 but not -308. A minus after the e is allowed even in a positive style, as it does
    // not make the number negative.
    const TKeyCase cases[] = {
        {"whole digit", esWhole, false, 0, "12", 2, 0, QLatin1Char('5'), "125"},
        {"whole refuses point", esWhole, false, 0, "12", 2, 0, QLatin1Char('.'), "12"},
        {"whole refuses minus", esWhole, false, 0, "12", 0, 0, QLatin1Char('-'), "12"},
        {"whole refuses letters", esWhole, false, 0, "12", 2, 0, QLatin1Char('a'), "12"},
        {"capital E becomes e", esWhole, false, 0, "12", 2, 0, QLatin1Char('E'), "12e"},
        {"backspace", esWhole, false, 0, "12", 2, 0, bs, "1"},
        {"leading minus", esInteger, false, 0, "12", 0, 0, QLatin1Char('-'), "-12"},
        {"minus not at start", esInteger, false, 0, "12", 1, 0, QLatin1Char('-'), "12"},
        {"second minus", esInteger, false, 0, "-12", 0, 0, QLatin1Char('-'), "-12"},
        {"digit before minus", esInteger, false, 0, "-12", 0, 0, QLatin1Char('3'), "-12"},
        {"minus refused with min 0", esDouble, true, 0, "15", 0, 0, QLatin1Char('-'), "15"},
        {"minus over all text refused with min 0", esDouble, true, 0, "15", 0, 2, QLatin1Char('-'), "15"},
        {"minus over all text", esDouble, false, 0, "15", 0, 2, QLatin1Char('-'), "-"},
        {"minus allowed with negative min", esDouble, true, -5, "15", 0, 0, QLatin1Char('-'), "-15"},
        {"second point", esDouble, false, 0, "1.5", 3, 0, QLatin1Char('.'), "1.5"},
        {"point over a selection with the point", esDouble, false, 0, "1.5", 0, 2, QLatin1Char('.'), ".5"},
        {"point before minus", esDouble, false, 0, "-15", 0, 0, QLatin1Char('.'), "-15"},
        {"point over all text", esDouble, false, 0, "1.5", 0, 3, QLatin1Char('.'), "."},
        {"e on empty text", esDouble, false, 0, "", 0, 0, QLatin1Char('e'), ""},
        {"e at start", esDouble, false, 0, "15", 0, 0, QLatin1Char('e'), "15"},
        {"e after lone minus", esDouble, false, 0, "-5", 1, 0, QLatin1Char('e'), "-5"},
        {"e after lone point", esDouble, false, 0, ".5", 1, 0, QLatin1Char('e'), ".5"},
        {"e after minus point", esDouble, false, 0, "-.5", 2, 0, QLatin1Char('e'), "-.5"},
        {"e before the point", esDouble, false, 0, "1.5", 1, 0, QLatin1Char('e'), "1.5"},
        {"e after the point", esDouble, false, 0, "1.5", 3, 0, QLatin1Char('e'), "1.5e"},
        {"point after e", esDouble, false, 0, "1e5", 3, 0, QLatin1Char('.'), "1e5"},
        {"exponent minus after e", esPositiveDouble, false, 0, "1e", 2, 0, QLatin1Char('-'), "1e-"},
        {"second exponent minus", esDouble, false, 0, "1e-5", 2, 0, QLatin1Char('-'), "1e-5"},
        {"minus inside exponent", esDouble, false, 0, "1e55", 3, 0, QLatin1Char('-'), "1e55"},
        {"leading minus before exponent", esDouble, false, 0, "1e5", 0, 0, QLatin1Char('-'), "-1e5"},
        {"positive style minus when one leads", esPositiveDouble, false, 0, "-1e", 3, 0, QLatin1Char('-'), "-1e"},
        {"float exponent 38", esFloat, false, 0, "1e3", 3, 0, QLatin1Char('8'), "1e38"},
        {"float exponent 39", esFloat, false, 0, "1e3", 3, 0, QLatin1Char('9'), "1e3"},
        {"float exponent -37", esFloat, false, 0, "1e-3", 4, 0, QLatin1Char('7'), "1e-37"},
        {"float exponent -38", esFloat, false, 0, "1e-3", 4, 0, QLatin1Char('8'), "1e-3"},
        {"double exponent 308", esDouble, false, 0, "1e30", 4, 0, QLatin1Char('8'), "1e308"},
        {"double exponent 309", esDouble, false, 0, "1e30", 4, 0, QLatin1Char('9'), "1e30"},
        {"double exponent -307", esDouble, false, 0, "1e-30", 5, 0, QLatin1Char('7'), "1e-307"},
        {"double exponent -308", esDouble, false, 0, "1e-30", 5, 0, QLatin1Char('8'), "1e-30"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TNumberEdit edit;
        edit.SetStyle(tc.Style);
        if (tc.HasMinValue) {
            edit.SetHasMinValue(true);
            edit.SetMinValue(tc.MinValue);
        }
        // Comes after the limits, because those setters can show the default value and would
        // overwrite the text.
        Prepare(edit, tc.Text, tc.Start, tc.Length);
        Beeps = 0;
        TypeChar(edit, tc.Key);
        EXPECT_EQ(edit.text().toStdString(), tc.Result);
        // Refusal is read off the table, as a refused key leaves the text alone. A new case whose
        // accepted key leaves the text the same would wrongly expect a beep. The std::string makes
        // this a comparison of characters and not of pointers.
        const bool refused = std::string(tc.Text) == tc.Result;
        EXPECT_EQ(Beeps, refused ? 1 : 0);
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TNumberEditTest, CtrlKeysAndNavigationPassToTheEdit)
{
    TNumberEdit edit;
    edit.SetStyle(esDouble);
    edit.setText(QStringLiteral("1.5"));
    // Ctrl+A arrives with a control character as its text. The key rules must let it through to
    // the line edit instead of refusing it as a character that no number contains.
    SendKey(edit, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("1.5"));
    // Also drops the selection made by Ctrl+A; otherwise Delete would clear the whole text and not
    // just the "1".
    edit.setCursorPosition(0);
    SendKey(edit, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    EXPECT_EQ(edit.text(), QStringLiteral(".5"));
    EXPECT_EQ(Beeps, 0);
}

// ---------------------------------------------------------------------------------------------------
// Paste with Ctrl+V

struct TPasteCase
{
    const char* Name;
    TNumberEditStyle Style;
    // When set, the minimum is 0, which bars a leading minus.
    bool HasMinValue;
    const char* Text;
    int Start;
    int Length;
    const char* Clipboard;
    const char* Result;
};

TEST_F(TNumberEditTest, PasteFollowsThePasteRules)
{
    // A paste goes in whole or not at all. Some refusals concern the place and not the outcome:
    // "2" pasted into "1e-5" just after its minus would give "1e-25", a proper number, and is
    // still refused. With everything selected the old text no longer counts, so "2.5" may replace
    // "1.5" despite its point.
    const TPasteCase cases[] = {
        {"digits at the end", esDouble, false, "12", 2, 0, "34", "1234"},
        {"capital E pasted as e", esDouble, false, "12", 2, 0, "3E2", "123e2"},
        {"point into text with a point", esDouble, false, "1.5", 3, 0, "2.5", "1.5"},
        {"point over the selected point", esDouble, false, "1.5", 0, 3, "2.5", "2.5"},
        {"letters", esDouble, false, "12", 2, 0, "abc", "12"},
        {"blank inside", esDouble, false, "12", 2, 0, "3 4", "12"},
        {"minus in the middle", esDouble, false, "12", 2, 0, "1-2", "12"},
        {"second e", esDouble, false, "1e5", 3, 0, "1e2", "1e5"},
        {"point after the e", esDouble, false, "1e5", 3, 0, ".5", "1e5"},
        {"just after the exponent minus", esDouble, false, "1e-5", 3, 0, "2", "1e-5"},
        {"before a leading minus", esDouble, false, "-5", 0, 0, "3", "-5"},
        {"e at start", esDouble, false, "5", 0, 0, "e3", "5"},
        {"e before the point", esDouble, false, "1.5", 1, 0, "e3", "1.5"},
        {"minus with min 0", esDouble, true, "5", 0, 0, "-3", "5"},
        {"minus in a positive style", esPositiveDouble, false, "5", 0, 0, "-3", "5"},
        {"negative exponent in a positive style", esPositiveDouble, false, "5", 1, 0, "e-3", "5e-3"},
        {"negative number into signed style", esDouble, false, "5", 0, 1, "-3", "-3"},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TNumberEdit edit;
        edit.SetStyle(tc.Style);
        if (tc.HasMinValue) {
            edit.SetHasMinValue(true);
            edit.SetMinValue(0);
        }
        Prepare(edit, tc.Text, tc.Start, tc.Length);
        clipboard->setText(QString::fromLatin1(tc.Clipboard));
        Beeps = 0;
        // The paste goes through the key handler, as Ctrl+V with the control character it carries;
        // calling paste() directly would not test that path.
        SendKey(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        EXPECT_EQ(edit.text().toStdString(), tc.Result);
        const bool refused = std::string(tc.Text) == tc.Result;
        EXPECT_EQ(Beeps, refused ? 1 : 0);
    }
}

TEST_F(TNumberEditTest, PasteIntoEmptyTextIsTheEditsOwnAndTheCommitChecksIt)
{
    TNumberEdit edit;
    edit.SetStyle(esDouble);
    edit.SetValue(2);
    // Clears the text but not the value, which stays 2; that is what the refused commit returns to
    // at the end.
    edit.setText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("x1"));
    SendKey(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    // With no text in the edit the paste rules do not apply, so letters get in and the check on
    // Enter is what stops them.
    EXPECT_EQ(edit.text(), QStringLiteral("x1"));
    PressEnter(edit);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "'x1' is not a valid number.");
    EXPECT_EQ(edit.GetValue(), 2.0);
}

// Needs no fixture, as ValidNumber works on a string alone. It judges shape: a minus may stand at
// the start or right after the e, one point may come before the e, and a plus sign or a comma is
// refused. Empty text passes, in line with Enter, which commits it as 0.
TEST(TNumberEditValidNumberTest, AcceptsOnlyNumberShapedText)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        const char* After;
    } cases[] = {
        {"123", true, "123"},  {"-1.5E-3", true, "-1.5e-3"}, {"1.5e3", true, "1.5e3"},  {"1e-3", true, "1e-3"},
        {"", true, ""},        {"1.2.3", false, "1.2.3"},    {"1e2e3", false, "1e2e3"}, {"1e3.5", false, "1e3.5"},
        {"--1", false, "--1"}, {"1-", false, "1-"},          {"-1e3-", false, "-1e3-"}, {"1,5", false, "1,5"},
        {"+1", false, "+1"},
    };
    for (const auto& tc : cases) {
        // A named string, because ValidNumber takes it by reference and rewrites a capital E:
        // "-1.5E-3" comes back as "-1.5e-3".
        QString s = QString::fromLatin1(tc.Text);
        EXPECT_EQ(TNumberEdit::ValidNumber(s), tc.Valid) << tc.Text;
        EXPECT_EQ(s.toStdString(), tc.After) << tc.Text;
    }
}

} // namespace
