#pragma once
// Standard normal deviates by Marsaglia's polar method over a subtractive uniform stream: two uniforms
// p = 2U - 1, q = 2U - 1 are drawn until 0 < s = p^2 + q^2 < 1; then f = sqrt(-2 ln(s) / s), p f is kept
// for the next call and q f returned.
#include "dispersion/TSubtractiveGenerator.h"

#include <cmath>

class TGaussianGenerator
{
public:
    explicit TGaussianGenerator(int32_t seed = -123) : Uniforms(seed) {}

    double Next()
    {
        if (HasSaved) {
            HasSaved = false;
            return Saved;
        }
        double p, q, s;
        do {
            p = 2.0 * Uniforms.Uniform() - 1.0;
            q = 2.0 * Uniforms.Uniform() - 1.0;
            s = p * p + q * q;
        } while (!(s > 0.0 && s < 1.0));
        const double f = std::sqrt(-2.0 * std::log(s) / s);
        Saved = p * f;
        HasSaved = true;
        return q * f;
    }

    // The uniform stream underneath: its draws and the Gaussians' share one sequence.
    TSubtractiveGenerator Uniforms;

private:
    double Saved = 0.0;
    bool HasSaved = false;
};
