// WINDOW: precomputed sine analysis window.
#pragma once

#include <vector>

class WINDOW {
public:
    // The only window type built.
    static constexpr int Sine = 1;

    explicit WINDOW(int length);

    // x[i] = w[i] * x[i] for i < length.
    void apply(double* x) const;

    int length() const { return length_; }
    int type() const { return type_; }
    const double* values() const { return values_.data(); }

private:
    int length_;
    int type_ = Sine;
    std::vector<double> values_;
};
