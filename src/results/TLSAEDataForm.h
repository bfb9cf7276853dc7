#pragma once
// The LS algebra summary: for every tracer that the background sensor measures, a plain-language account
// of the system the LS algebra engine solves (which sources emit the tracer and whether their rates are
// known, which sensors see it, whether the background is known, whether the system is unique, over- or
// underdetermined) and what the user could add. It edits nothing.
#include <QDialog>

#include <string>
#include <vector>

class QFrame;
class QTextEdit;
class TLSAlgebraEngine;
class TMapObject;

// The summary's lines, a block per measured tracer, and the window's caption.
std::vector<std::string> AlgebraSummaryLines(const TLSAlgebraEngine& engine);
std::string AlgebraSummaryCaption(const TLSAlgebraEngine& engine);
// A count as the summary writes it: a word up to ten, digits above.
std::string CountText(int count);

class TLSAEDataForm : public QDialog
{
    Q_OBJECT

public:
    TLSAEDataForm(QWidget* owner, TLSAlgebraEngine* engine);

    QFrame* Panel1 = nullptr;
    QTextEdit* RichEdit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void WriteReport();
    TLSAlgebraEngine* Engine;
    bool Placed = false;
};

bool ShowLSAEDataForm(TMapObject& object, bool flag);
