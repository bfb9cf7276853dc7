#pragma once
// A scroll box for a large child that draws its whole area itself (the map view): the box leaves
// the area under the child alone and fills only what the child leaves uncovered.
#include <QScrollArea>

class TGraphicsScrollBox : public QScrollArea
{
    Q_OBJECT

public:
    explicit TGraphicsScrollBox(QWidget* parent = nullptr);

protected:
    bool viewportEvent(QEvent* event) override;
};
