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

// The same deviates as TGaussianGenerator, drawn a batch at a time: the uniform pairs are drawn and
// accepted in a loop without unpredictable branches, then the accepted pairs are transformed in a
// second loop whose logarithms and square roots do not wait on each other. The trajectory kernels read
// their deviates from it.
class TGaussianBatch
{
public:
    static constexpr int Pairs = 256;

    explicit TGaussianBatch(int32_t seed) : Uniforms(seed) {}

    double Next()
    {
        if (Position == Count)
            Refill();
        return Values[Position++];
    }

private:
    void Refill()
    {
        double p[Pairs + 1], q[Pairs + 1], s[Pairs + 1];
        int accepted = 0;
        while (accepted < Pairs) {
            const double a = 2.0 * Uniforms.Uniform() - 1.0;
            const double b = 2.0 * Uniforms.Uniform() - 1.0;
            const double r = a * a + b * b;
            p[accepted] = a;
            q[accepted] = b;
            s[accepted] = r;
            accepted += (r > 0.0) & (r < 1.0);
        }
        for (int i = 0; i < Pairs; ++i) {
            const double f = std::sqrt(-2.0 * std::log(s[i]) / s[i]);
            Values[2 * i] = q[i] * f;
            Values[2 * i + 1] = p[i] * f;
        }
        Position = 0;
        Count = 2 * Pairs;
    }

    TSubtractiveGenerator Uniforms;
    double Values[2 * Pairs];
    int Position = 0;
    int Count = 0;
};
