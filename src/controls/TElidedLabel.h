#pragma once
// A one-line label that, where its text is longer than it is wide, shows the beginning of the text with
// an ellipsis ("...") at the end and holds the whole text as its tooltip, instead of cutting the text off
// unmarked. text() stays the whole text.
#include <QLabel>
#include <QString>

class TElidedLabel : public QLabel
{
public:
    explicit TElidedLabel(const QString& text, QWidget* parent);

    // What the label shows at its width: the text, or its beginning with the ellipsis.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the text goes: inside the frame, the margin and the indent.
    QRect TextRect() const;
};
