// CurveData: reads the drawn curve back through Qwt, as the screen would show it.
#include "CurveData.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <QWidget>

#include <algorithm>

std::vector<double> curveData(QWidget* box)
{
    auto* plot = box->findChild<QwtPlot*>();
    auto* curve = static_cast<QwtPlotCurve*>(plot->itemList(QwtPlotItem::Rtti_PlotCurve).first());
    std::vector<double> y(curve->dataSize());
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = curve->sample(static_cast<int>(i)).y();
    return y;
}

bool allZero(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; });
}
