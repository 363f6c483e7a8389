// Thin bar that shows how far the input file has been read.
#pragma once

#include <QWidget>

class ProgressGraph : public QWidget
{
    Q_OBJECT

public:
    // Takes the parent's width and a height of 8 pixels.
    explicit ProgressGraph(QWidget *parent);

    float progress() const { return value; }
    int filledPixels() const { return pixels; }
    // The fraction read in whole percent, as screen readers are told it.
    int percent() const { return percentShown; }

public slots:
    // val: fraction read, 0 to 1; values outside are clamped.
    void setValue(float val);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float value = 0.0f;
    int pixels = 0;
    int lastPainted = 0;
    int percentShown = 0;
};
