// CurveData: the y values a plot frame's curve currently draws.
#pragma once

#include <vector>

class QWidget;

// The points of the curve of the plot placed on box.
std::vector<double> curveData(QWidget* box);
bool allZero(const std::vector<double>& values);
