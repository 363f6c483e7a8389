// Strip of nine numeric labels under a plot, from 0 to the end value its owner keeps.
#pragma once

#include <QWidget>

class escalaFreq : public QWidget
{
public:
    // value: the end of the axis (kHz or ms), owned by the caller and read at every paint.
    escalaFreq(QWidget *parent, float *value);

    float labelStep = 0.125f;
    float startFraction = 0.0f;
    float zoom = 1.0f;
    float *value;
    int labelCount = 9;

protected:
    void paintEvent(QPaintEvent *event) override;
};
