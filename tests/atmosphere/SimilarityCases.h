#pragma once
// Reference cases of the surface-layer similarity functions: twenty (z, L) pairs (stable, neutral,
// unstable, near-neutral on both sides, very unstable, just above Zo) with the values of the closed
// forms, for Zo = 0.01 m, u* = 1, k = 0.4 and a = neutral sigma_w/u* = 1.25:
//   psi_m = -4.8 z/L (L > 0), else with x = (1 - 16 z/L)^(1/4)  2 ln((1+x)/2) + ln((1+x^2)/2) - 2 atan(x) + pi/2
//   psi_h = -4.8 z/L (L > 0), else 2 ln((1 + (1 - 16 z/L)^(1/2))/2)
//   U = (ln(z/Zo) - psi_m(z) + psi_m(Zo))/k;  dU/dz = (1/z + 4.8/L)/k (L > 0), else 1/(k z x)
//   F = sigma_w/(a u*) = 1 (L > 0), else (1 - 3 z/L)^(1/3)
//   phi_eps = 1 + 5 z/L (L > 0), else (1 + a^4 F^4)/((1 + a^4) F (1 - 6 z/L)^(1/4));  eps = phi_eps/(k z)
// The values were worked out with python3 and mpmath at 30 digits, with exact decimal inputs, by this
// transcription of the formulas above (not from the program):
//   from mpmath import mp, mpf, log, atan, pi, sqrt, cbrt, root; mp.dps = 30; k = mpf('0.4')
//   def psim(z, L):
//       if L > 0: return -mpf('4.8')*z/L
//       x = root(1 - 16*z/L, 4); return 2*log((1+x)/2) + log((1+x*x)/2) - 2*atan(x) + pi/2
//   ... likewise psih, U, shear, F, phi, eps; printed with mp.nstr(v, 17).
// Every form of each function is checked against this one table (psi_m with pi/2 written 1.570796 is
// checked against the value plus 1.570796 - pi/2 in unstable air).

namespace vortisan::test {

struct TSimilarityCase
{
    const char* What;
    double Z; // m
    double L; // m
    double PsiM, PsiH; // [1]
    double U; // [u*], over Zo = 0.01 m
    double Shear; // dU/dz [u*/m]
    double F; // sigma_w/(a u*) [1]
    double PhiEps; // [1], a = 1.25
    double Eps; // [u*^3/m]
};

inline constexpr double SimilarityCaseZo = 0.01;
inline constexpr double SimilarityCaseA = 1.25;

// clang-format off
inline constexpr TSimilarityCase SimilarityCases[] = {
    {"stable", 1.5, 100, -0.072, -0.072, 12.705388235240639, 1.7866666666666667, 1.0, 1.075, 1.7916666666666667},
    {"stable at 10 m", 10, 50, -0.96, -0.96, 19.666988197455343, 0.49, 1.0, 2.0, 0.5},
    {"very stable", 2, 5, -1.92, -1.92, 18.021793416370092, 3.65, 1.0, 3.0, 3.75},
    {"weakly stable", 0.5, 1000, -0.0024, -0.0024, 9.7859375135703651, 5.012, 1.0, 1.0025, 5.0125},
    {"neutral", 2, 1e5, -0.000096, -0.000096, 13.246032216370092, 1.25012, 1.0, 1.0001, 1.250125},
    {"neutral far", 20, 1e8, -0.00000096, -0.00000096, 19.002258547655206, 0.12500012, 1.0, 1.000001, 0.125000125},
    {"near-neutral stable", 1, 1e4, -0.00048, -0.00048, 11.514113464970228, 2.5012, 1.0, 1.0005, 2.50125},
    {"near-neutral unstable", 1, -1e4, 0.00039980015984416953, 0.00079952042621918213, 11.511935964520618, 2.4990009988015579, 1.0000999900016663, 1.0000338029240652, 2.500084507310163},
    {"near-neutral unstable far", 1.5, -1e5, 0.000059995500539921038, 0.00011998920143977324, 12.52643924648879, 1.6665666816639672, 1.0000149997750056, 1.0000050660428513, 1.6666751100714188},
    {"unstable x^4 = 2", 1, -16, 0.1965849082853908, 0.37645281291919543, 11.027693760071926, 2.1022410381342864, 1.0589558960637233, 1.031370846580927, 2.5784271164523175},
    {"unstable", 1.5, -20, 0.22737887596803759, 0.43283371343054384, 11.963128595078114, 1.3684945727810644, 1.0699874805650795, 1.0394326448588222, 1.7323877414313704},
    {"unstable at 10 m", 10, -10, 1.1162322497683265, 1.8812272842144175, 14.488757969176469, 0.12311976512636308, 1.5874010519681995, 1.8571137376557431, 0.46427843441393576},
    {"unstable", 2, -50, 0.13543773584779179, 0.26260456155020734, 12.909197079944386, 1.1045847702891503, 1.0384988203702208, 1.0181077067226476, 1.2726346334033095},
    {"very unstable", 5, -5, 1.1162322497683265, 1.8812272842144175, 12.765742760561561, 0.24623953025272616, 1.5874010519681995, 1.8571137376557431, 0.92855686882787153},
    {"very unstable high", 30, -2, 2.8464551348478423, 4.2233545223859117, 12.948578769816376, 0.021150200721414739, 3.5830478710159465, 10.592038066478433, 0.88266983887320279},
    {"just above Zo unstable", 0.010001, -20, 0.0019952189089391824, 0.0039884506707067236, 0.00024948998605362689, 249.47748784362047, 1.0004998001581852, 1.0001697195435122, 250.01742814306374},
    {"just above Zo stable", 0.010001, 50, -0.000960096, -0.000960096, 0.00025022750083327084, 250.21500249975002, 1.0, 1.0010001, 250.22500249975002},
    {"one profile step above Zo", 0.0102, -30, 0.0013576942678699704, 0.002714467910072334, 0.049440125115392742, 244.7658346120303, 1.0003398844654622, 1.0001152108151648, 245.12627716057962},
    {"one profile step above Zo stable", 0.0102, 30, -0.001632, -0.001632, 0.049586568240449283, 245.49803921568627, 1.0, 1.0017, 245.51470588235294},
    {"low unstable", 0.1, -3, 0.11561606880832476, 0.22511961417550746, 5.5002146883846682, 22.46626433521003, 1.0322801154563672, 1.014542191293244, 25.363554782331101},
};
// clang-format on

// The tolerance of a case value: agreement to rounding, scaled by the size of the value (and of the
// terms of order 1 that psi_m is summed from).
inline double SimilarityTolerance(double expected)
{
    return 1e-12 * (expected < 0.0 ? (expected < -1.0 ? -expected : 1.0) : (expected > 1.0 ? expected : 1.0));
}

} // namespace vortisan::test
