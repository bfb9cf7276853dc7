#pragma once
// A paint box that never erases its background: its owner draws the whole area in OnPaint, so
// repeated repaints show no flash of the background between them.
#include <QWidget>

#include <functional>

class QPainter;

class TNBGEPaintBox : public QWidget
{
    Q_OBJECT

public:
    // Draws the whole box; Canvas paints on the box for the length of the call.
    using TPaintHandler = std::function<void(TNBGEPaintBox* Sender, QPainter& Canvas)>;

    explicit TNBGEPaintBox(QWidget* parent = nullptr);

    TPaintHandler OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
