#pragma once
// A label whose text wraps at its width and keeps room for every line it wraps to. A layout gives a
// wrapped label the height of its size hint, worked out for a width of its own choosing, and the window
// may be no taller than its minimum: the lines beyond are cut. This label's minimum height follows the
// width it is given, so the window holding it grows until every line shows.
#include <QLabel>

class TWrappedLabel : public QLabel
{
public:
    explicit TWrappedLabel(QWidget* parent);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
