#pragma once
// The numeric edit control through which every number of the program is typed. It keeps a double
// Value, lets only plausible numbers be typed or pasted, clamps and wraps the value into its range,
// shows it by style and digits, and reports programmatic changes (OnValueChange) apart from values
// the user commits with Enter or by leaving the control (OnValueUpdate).
#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Kind of number a TNumberEdit holds. Whole-number styles: esWhole, esInteger; single-precision
// styles: esWhole to esFloat; non-negative styles: esWhole, esPositiveFloat, esPositiveDouble.
enum TNumberEditStyle : std::uint8_t
{
    esWhole = 0, // non-negative whole number
    esInteger = 1, // signed whole number
    esPositiveFloat = 2, // non-negative number in single-precision range
    esFloat = 3, // signed number in single-precision range
    esPositiveDouble = 4, // non-negative double
    esDouble = 5 // signed double
};

class TNumberEdit : public QLineEdit
{
    Q_OBJECT
    // In the order a form applies them: each flag and limit setter shows DefaultValue, Value comes last.
    Q_PROPERTY(bool HasModulus READ HasModulus WRITE SetHasModulus)
    Q_PROPERTY(bool HasMinDigits READ HasMinDigits WRITE SetHasMinDigits)
    Q_PROPERTY(bool HasMaxDigits READ HasMaxDigits WRITE SetHasMaxDigits)
    Q_PROPERTY(bool HasMinValue READ HasMinValue WRITE SetHasMinValue)
    Q_PROPERTY(bool HasMaxValue READ HasMaxValue WRITE SetHasMaxValue)
    Q_PROPERTY(bool UpdateOnExit READ UpdateOnExit WRITE SetUpdateOnExit)
    Q_PROPERTY(int MinDigits READ MinDigits WRITE SetMinDigits)
    Q_PROPERTY(int MaxDigits READ MaxDigits WRITE SetMaxDigits)
    Q_PROPERTY(TNumberEditStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(double DefaultValue READ DefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(double Modulus READ Modulus WRITE SetModulus)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double Value READ GetValue WRITE SetValue)
    Q_PROPERTY(int StyleID READ StyleID WRITE SetStyleID)

public:
    // Shows a validation message: the text, the caption "Input Error", an OK button and the stop icon.
    using TMessageFunction = std::function<void(QWidget* parent, const QString& text, const QString& caption)>;
    // Sounds the beep of a refused key or paste.
    using TBeepFunction = std::function<void()>;

    explicit TNumberEdit(QWidget* parent = nullptr);

    // Sets, clamps, wraps, formats and shows v. Fires OnValueChange. Value is v as set (in a whole style
    // the whole number shown) until the text shown is edited: a number shown with fewer digits than it
    // has is not rounded by a commit of the unchanged text, so that a dialog's OK rewrites nothing the
    // person did not edit. A text typed gives the number it reads.
    void SetValue(double v);
    double GetValue() const { return FValue; }

    bool HasModulus() const { return FHasModulus; }
    bool HasMinDigits() const { return FHasMinDigits; }
    bool HasMaxDigits() const { return FHasMaxDigits; }
    bool HasMinValue() const { return FHasMinValue; }
    bool HasMaxValue() const { return FHasMaxValue; }
    bool UpdateOnExit() const { return FUpdateOnExit; }
    int MinDigits() const { return FMinDigits; }
    int MaxDigits() const { return FMaxDigits; }
    TNumberEditStyle Style() const { return FStyle; }
    int StyleID() const { return static_cast<int>(FStyle); }
    double DefaultValue() const { return FDefaultValue; }
    double Modulus() const { return FModulus; }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }

    void SetHasModulus(bool b);
    void SetHasMinDigits(bool b);
    void SetHasMaxDigits(bool b);
    void SetHasMinValue(bool b);
    void SetHasMaxValue(bool b);
    void SetUpdateOnExit(bool b);
    void SetMinDigits(int n);
    void SetMaxDigits(int n);
    // Style and StyleID mirror each other; neither reformats the text shown.
    void SetStyle(TNumberEditStyle s);
    void SetStyleID(int id);
    void SetDefaultValue(double d);
    void SetModulus(double p);
    void SetMinValue(double m);
    void SetMaxValue(double m);

    // Whether s may be pasted; turns every "E" in s into "e".
    static bool ValidNumber(QString& s);

    // Formats v by a number pattern ("0" digit always shown, "#" digit shown when significant, "." the
    // point, "e-" exponent notation), always with the point. The last digit is rounded half away from
    // zero, from the shortest decimal that reads back as v (2.675 to two decimals is 2.68).
    // Non-finite values give "NAN", "INF" or "-INF".
    static std::string FormatPattern(std::string_view pattern, double v);
    // Reads a whole text as a finite number with the point as separator; false when it is none.
    static bool ParseNumber(std::string_view text, double& v);

    // The function that shows validation messages; an empty function puts back the message box.
    // Returns the one that was in use.
    static TMessageFunction SetMessageFunction(TMessageFunction f);
    // The function that beeps at refused keys; an empty function puts back the system beep.
    static TBeepFunction SetBeepFunction(TBeepFunction f);

Q_SIGNALS:
    // After every SetValue, by the program or by the user.
    void OnValueChange(TNumberEdit* Sender, double Value);
    // After the user committed a value with Enter or by leaving the control.
    void OnValueUpdate(TNumberEdit* Sender, double Value);
    void OnEnter(TNumberEdit* Sender);
    void OnExit(TNumberEdit* Sender);

protected:
    virtual void ValueChange();
    virtual void ValueUpdate();
    // Filters one typed character: Key becomes the character to insert, or 0 when it is refused or
    // handled here (Enter commits).
    virtual void KeyPress(QChar& Key);
    virtual void DoExit();
    virtual void Click();
    QChar CheckKey(QChar Key) const;
    QChar DefaultCheck(QChar Key) const;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Commits the text as Enter does; true when a message was shown.
    bool Commit();
    // Pastes the clipboard text through the paste rules.
    void FilteredPaste();
    // The pattern chosen for v by style and digits.
    std::string PatternFor(double v) const;
    // The ending of the range message when v lies outside the style's range, else empty.
    QString RangeRefusal(double v) const;
    bool IsNonNegativeStyle() const;
    bool IsWholeStyle() const;
    bool IsSinglePrecisionStyle() const;
    // Caret (selection start when text is selected), selection length and selected text.
    int Caret() const;
    bool WholeTextSelected() const;
    void ShowMessage(const QString& text);
    void Beep();

    bool FHasModulus = false;
    bool FHasMinDigits = false;
    bool FHasMaxDigits = false;
    bool FHasMinValue = false;
    bool FHasMaxValue = false;
    bool FUpdateOnExit = true;
    int FMinDigits = 2;
    int FMaxDigits = 3;
    TNumberEditStyle FStyle = esWhole;
    double FDefaultValue = 0;
    double FModulus = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    double FValue = 0;
    bool FCtrlDown = false;
    bool FCommitting = false;
    int FMessagesShown = 0;
    std::string FPattern; // the pattern the last SetValue formatted with
    QString FShown; // the text the last SetValue showed
};
