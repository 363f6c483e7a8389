/*
 * Precomputes a sine window scaled by sqrt(2) once, then multiplies a caller's buffer by it in
 * place.
 */
#include "WINDOW.h"

#include <cmath>

WINDOW::WINDOW(int length)
    : length_(length), values_(length > 0 ? length : 0)
{
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < length_; ++i)
        values_[i] = std::sqrt(2.0) * std::sin(pi * (i + 0.5) / length_);
}

void WINDOW::apply(double* x) const
{
    for (int i = 0; i < length_; ++i)
        x[i] = values_[i] * x[i];
}
