#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "app/BatchSession.h"
#include "modules/Quadrature.h"

namespace {

// The published test integrals (Kahaner's 21, Bailey-Jeyabalan-Li's with
// the infinite ranges cut where the rest is below 1E-15, the QUADPACK
// book's families), narrow peaks, a double integral and divergent ones.
// At each tolerance an integral either comes within the tolerance with no
// notice, or says that it did not; a divergent one says so; none shows 0.
enum class Expect {
  Within,  // within INTOL of the truth, no notice
  Notice,  // the Real6 numbers cannot resolve it: the notice says so
  Coarse,  // Within at 1E-4; at 1E-8 within or with the notice (the Real6 numbers end the halving)
  Diverges,  // "IN: the integral does not converge"
};

struct Published {
  const char* entry;
  double truth;
  Expect expect;
};

const double Pi = 3.14159265358979323846;
double Peak(double a) {
  return std::atan((4 - Pi) * std::pow(4, a - 1)) + std::atan(Pi * std::pow(4, a - 1));
}

const Published Cases[] = {
    {"IN(EXP(x), x = 0 TO 1)", M_E - 1, Expect::Within},
    {"IN(INT(x+0.7), x = 0 TO 1)", 0.7, Expect::Within},
    {"IN(SQRT(x), x = 0 TO 1)", 2.0 / 3, Expect::Within},
    {"IN(23/25*COSH(x)-COS(x), x = -1 TO 1)", 46.0 / 25 * std::sinh(1.0) - 2 * std::sin(1.0),
     Expect::Within},
    {"IN(1/(x^4+x^2+0.9), x = -1 TO 1)", 1.582232963729673, Expect::Within},
    {"IN(x^1.5, x = 0 TO 1)", 0.4, Expect::Within},
    {"IN(1/SQRT(x), x = 0 TO 1)", 2, Expect::Within},
    {"IN(1/(1+x^4), x = 0 TO 1)", 0.8669729873399107, Expect::Within},
    {"IN(2/(2+SIN(10*PI*x)), x = 0 TO 1)", 2 / std::sqrt(3.0), Expect::Within},
    {"IN(1/(1+x), x = 0 TO 1)", std::log(2.0), Expect::Within},
    {"IN(1/(1+EXP(x)), x = 0 TO 1)", 1 + std::log(2 / (1 + M_E)), Expect::Within},
    {"IN(x/(EXP(x)-1), x = 0 TO 1)", 0.7775046341122479, Expect::Within},
    {"IN(SIN(100*PI*x)/(PI*x), x = 0.1 TO 1)", 0.009098637539166985, Expect::Within},
    {"IN(SQRT(50)*EXP(-50*PI*x^2), x = 0 TO 10)", 0.5, Expect::Within},
    {"IN(25*EXP(-25*x), x = 0 TO 10)", 1, Expect::Within},
    {"IN(50/(PI*(2500*x^2+1)), x = 0 TO 10)", std::atan(500.0) / Pi, Expect::Within},
    {"IN(50*(SIN(50*PI*x)/(50*PI*x))^2, x = 0.01 TO 1)", 0.1121393037416374, Expect::Within},
    {"IN(COS(COS(x)+3*SIN(x)+2*COS(2*x)+3*SIN(2*x)+3*COS(3*x)), x = 0 TO PI)", 0.8386763426944295,
     Expect::Within},
    {"IN(LN(x), x = 0 TO 1)", -1, Expect::Within},
    {"IN(1/(x^2+1.005), x = -1 TO 1)", 2 / std::sqrt(1.005) * std::atan(1 / std::sqrt(1.005)),
     Expect::Within},
    // Three sech peaks, the last 1/8000 wide; sech written so that it stays a Real6 number.
    {"IN(1/COSH(20*(x-0.2))+2*EXP(-ABS(400*(x-0.4)))/(1+EXP(-2*ABS(400*(x-0.4))))"
     "+2*EXP(-ABS(8000*(x-0.6)))/(1+EXP(-2*ABS(8000*(x-0.6)))), x = 0 TO 1)",
     0.1634949430186373, Expect::Within},
    {"IN(x*LN(1+x), x = 0 TO 1)", 0.25, Expect::Within},
    {"IN(x^2*ATAN(x), x = 0 TO 1)", (Pi - 2 + 2 * std::log(2.0)) / 12, Expect::Within},
    {"IN(EXP(x)*COS(x), x = 0 TO PI/2)", (std::exp(Pi / 2) - 1) / 2, Expect::Within},
    {"IN(ATAN(SQRT(2+x^2))/((1+x^2)*SQRT(2+x^2)), x = 0 TO 1)", 5 * Pi* Pi / 96, Expect::Within},
    {"IN(SQRT(x)*LN(x), x = 0 TO 1)", -4.0 / 9, Expect::Within},
    {"IN(SQRT(1-x^2), x = 0 TO 1)", Pi / 4, Expect::Within},
    {"IN(SQRT(x)/SQRT(1-x^2), x = 0 TO 1)",
     2 * std::sqrt(Pi) * std::tgamma(0.75) / std::tgamma(0.25), Expect::Within},
    {"IN(LN(x)^2, x = 0 TO 1)", 2, Expect::Within},
    {"IN(LN(COS(x)), x = 0 TO PI/2)", -Pi* std::log(2.0) / 2, Expect::Within},
    {"IN(SQRT(TAN(x)), x = 0 TO PI/2)", Pi* std::sqrt(2.0) / 2, Expect::Within},
    {"IN(1/(1+x^2), x = 0 TO 1E15)", Pi / 2, Expect::Within},  // was 0
    {"IN(EXP(-x)/SQRT(x), x = 0 TO 100)", std::sqrt(Pi), Expect::Within},
    {"IN(EXP(-x^2/2), x = 0 TO 40)", std::sqrt(Pi / 2), Expect::Within},
    {"IN(EXP(-x)*COS(x), x = 0 TO 100)", 0.5, Expect::Within},
    {"IN(x^-0.9*LN(1/x), x = 0 TO 1)", 100, Expect::Within},  // was 99.8244, no notice
    {"IN(x^-0.5*LN(1/x), x = 0 TO 1)", 4, Expect::Within},
    {"IN(x^0.5*LN(1/x), x = 0 TO 1)", 1 / 2.25, Expect::Within},
    {"IN(4^-5/((x-PI/4)^2+16^-5), x = 0 TO 1)", Peak(5), Expect::Within},
    // 1E-6 wide: at 1E-8 the shift of each node to its Real6 number is in the error.
    {"IN(4^-10/((x-PI/4)^2+16^-10), x = 0 TO 1)", Peak(10), Expect::Coarse},
    // A peak 1E-9 wide and a singularity at PI/4 lie below what the Real6 numbers near 0.785
    // resolve.
    {"IN(4^-15/((x-PI/4)^2+16^-15), x = 0 TO 1)", Peak(15), Expect::Notice},
    {"IN(ABS(x-PI/4)^-0.8, x = 0 TO 1)", (std::pow(1 - Pi / 4, 0.2) + std::pow(Pi / 4, 0.2)) / 0.2,
     Expect::Notice},
    {"IN(ABS(x-0.5)^-0.8, x = 0 TO 1)", 10 * std::pow(0.5, 0.2), Expect::Coarse},
    {"IN(COS(8*SIN(x)), x = 0 TO PI)", Pi * 0.1716508071375539, Expect::Within},
    // A narrow peak between the first nodes, alone and on a background (both were missed).
    {"IN(EXP(-((x-0.7123)/0.001)^2), x = 0 TO 1)", 0.001 * std::sqrt(Pi), Expect::Within},
    {"IN(1+EXP(-((x-0.7123)/0.001)^2), x = 0 TO 1)", 1 + 0.001 * std::sqrt(Pi), Expect::Within},
    {"IN(IN(1/(1-x*y), y = 0 TO 1), x = 0 TO 1)", Pi* Pi / 6, Expect::Within},  // had a notice
    {"IN(IN(LN(x+y), y = 0 TO 1), x = 0 TO 1)", 2 * std::log(2.0) - 1.5, Expect::Within},
    // Wide ranges standing for infinite ones, the feature at a cut of the first look (were 0).
    {"IN(1/(1+x^2), x = -1E15 TO 1E15)", Pi, Expect::Within},
    {"IN(EXP(-x^2), x = -1E10 TO 1E10)", std::sqrt(Pi), Expect::Within},
    {"IN(EXP(-ABS(x)), x = -1E8 TO 1E8)", 2, Expect::Within},
    {"IN(EXP(-x), x = 0 TO 1E6)", 1, Expect::Within},
    {"IN(EXP(-(x-5E5)^2), x = 0 TO 1E6)", std::sqrt(Pi), Expect::Coarse},  // was 0.886 at 1E-8
    {"IN(SIN(x)/x, x = -1 TO 1)", 1.892166140734366, Expect::Within},      // no number at the cut 0
    {"IN(1/x, x = 0 TO 1)", 0, Expect::Diverges},      // was 82.93195 with a notice
    {"IN(x^-1.5, x = 0 TO 1)", 0, Expect::Diverges},   // was 0 with a notice
    {"IN(1/x^2, x = 0 TO 1)", 0, Expect::Diverges},    // was 0 with a notice
    {"IN(1/(1-x), x = 0 TO 1)", 0, Expect::Diverges},  // at an end other than 0
    {"IN(1/x, x = -1 TO 1)", 0, Expect::Diverges},
};

using PublishedIntegrals = BatchSession;

// What one entry printed: the value line, a notice line, the error.
struct Shown {
  std::string value, notice, error;
};

Shown RunShown(const std::string& entry) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  RunBatchEntry(entry);
  std::string out = testing::internal::GetCapturedStdout();
  Shown s;
  s.error = testing::internal::GetCapturedStderr();
  size_t end = out.find('\n');
  s.value = out.substr(0, end);
  if (end != std::string::npos && end + 1 < out.size())
    s.notice = out.substr(end + 1);
  return s;
}

TEST_F(PublishedIntegrals, WithinTheToleranceOrSaySo) {
  Run("PRECISION(11)");
  for (const char* tolerance : {"1E-4", "1E-8"}) {
    Run((std::string("SETINTOL(") + tolerance + ")").c_str());
    double tol = std::stod(tolerance);
    for (const Published& c : Cases) {
      SCOPED_TRACE(std::string(c.entry) + " at " + tolerance);
      Shown s = RunShown(c.entry);
      if (c.expect == Expect::Diverges) {
        EXPECT_EQ(s.error, "IN: the integral does not converge\n");
        continue;
      }
      ASSERT_EQ(s.error, "");
      double value = std::stod(s.value);
      EXPECT_NE(value, 0);
      bool fine = tol < 1e-6 && c.expect == Expect::Coarse;
      if (c.expect == Expect::Notice || (fine && !s.notice.empty())) {
        EXPECT_EQ(s.notice.rfind("IN: tolerance not reached, estimated error ", 0), 0u);
        continue;
      }
      EXPECT_EQ(s.notice, "");
      EXPECT_LE(std::fabs(value - c.truth), (tol + 1e-10) * std::fabs(c.truth)) << s.value;
    }
  }
}

// A value with no digit the rule can vouch for is not shown as one: inside
// the interval the Real6 numbers end the halving before a pole's growth can
// be told from a narrow peak's (was 3.6E+11 with an error of 6.9E+11).
TEST_F(PublishedIntegrals, NoValueBelowItsOwnError) {
  for (const char* entry : {"IN(1/(x-0.5)^2, x = 0 TO 1)", "IN(1/(x-0.3), x = 0 TO 1)"}) {
    SCOPED_TRACE(entry);
    Shown s = RunShown(entry);
    EXPECT_EQ(s.value, "");
    EXPECT_EQ(s.error.rfind("IN: the error ", 0), 0u) << s.error;
    EXPECT_NE(s.error.find(" exceeds the value: it may not converge\n"), std::string::npos);
  }
}

// The Kronrod rule itself: one piece integrates x^k exactly up to degree 31
// (a wrong node or weight shows here first); up to degree 19, where the
// Gauss rule inside it is exact too, the first 21 evaluations are trusted.
TEST(GaussKronrod, OnePieceIsExactToDegree31) {
  QuadratureGoal goal;
  goal.firstPieces = 1;
  for (int k = 0; k <= 31; ++k) {
    SCOPED_TRACE(k);
    QuadratureResult r = AdaptiveIntegral(
        [&](double x, std::complex<double>& y) {
          y = std::pow(x, k);
          return true;
        },
        -1, 1, goal);
    EXPECT_NEAR(r.value.real(), k % 2 ? 0 : 2.0 / (k + 1), 1e-14);
    EXPECT_TRUE(r.reached);
    if (k <= 19) {
      EXPECT_EQ(r.evaluations, 21);
    }
  }
}

// A failing integrand stops the rule at once; one that grows like 1/x at an
// end is divergent, one like 1/SQRT(x) is not.
TEST(GaussKronrod, StopsAndDivergence) {
  QuadratureGoal goal;
  int calls = 0;
  QuadratureResult stopped = AdaptiveIntegral(
      [&](double x, std::complex<double>& y) {
        y = std::sqrt(x);
        return ++calls < 30;
      },
      0, 1, goal);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(calls, 30);
  auto power = [](double p) {
    return [p](double x, std::complex<double>& y) {
      y = std::pow(x, p);
      return true;
    };
  };
  EXPECT_TRUE(AdaptiveIntegral(power(-1), 0, 1, goal).divergent);
  QuadratureResult root = AdaptiveIntegral(power(-0.5), 0, 1, goal);
  EXPECT_FALSE(root.divergent);
  EXPECT_TRUE(root.reached);
  EXPECT_NEAR(root.value.real(), 2, 1e-8);
}

}  // namespace
