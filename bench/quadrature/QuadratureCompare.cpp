// QuadratureCompare: IN side by side with QUADPACK's qags (GSL) on the
// published test integrals: Kahaner's 21, Bailey-Jeyabalan-Li's (infinite
// ranges cut where the rest is below 1E-15), the QUADPACK book's families,
// narrow peaks and divergent integrals.
//
// For each case and tolerance it prints the digits IN shows correct (through
// the calculator, as an entry), whether a notice or an error came with it,
// the evaluations our rule takes on the same integrand in C++ (x and f(x)
// rounded to Real6 as the calculator reads them), and the digits, status
// and evaluations of gsl_integration_qags(epsabs 0, epsrel = tolerance,
// 2000 intervals). Then the double integral of 1/(1-x*y) on the unit square,
// IN inside IN against qags inside qags, by wall clock (medians of 9).
// Run: build-bench/qk_quadrature_compare
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/NumericSupport.h"
#include "modules/Quadrature.h"
#include "names/VariableStore.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"
#include "value/Real6.h"
#include "value/Settings.h"

namespace {

// One integral in two forms: f, a and b are the text that is put into an IN entry, while g, lo and
// hi drive AdaptiveIntegral and qags directly. Nothing checks the two forms against each other, so
// a change to one must be made in the other, and in truth, or the printed digits mean nothing.
struct Case {
  const char* name;
  const char* f;  // the integrand as an entry writes it, in x
  // The limits are entry text too, so they can be written as PI/2, which keeps them as exact as
  // the calculator's own PI; lo and hi hold the same limits as doubles.
  const char* a;
  const char* b;
  std::function<double(double)> g;  // the same in C++
  double lo, hi;
  double truth;  // NAN: divergent
};

const double Pi = M_PI;
// The integral of 4^-a/((x-PI/4)^2+16^-a) from 0 to 1. Its antiderivative is atan(4^a*(x-PI/4)),
// and 4^a*(1-PI/4) is (4-PI)*4^(a-1). For a = 5 this gives atan(219.75) + atan(804.25), about
// 3.1358; a larger a makes the peak narrower and brings the value closer to PI.
double Peak(double a) {
  return std::atan((4 - Pi) * std::pow(4, a - 1)) + std::atan(Pi * std::pow(4, a - 1));
}
// 1/cosh(u) with numerator and denominator multiplied by exp(-|u|). For a large |u| the
// exponentials go to 0 and so does the result, where cosh itself would overflow: the K21 case
// reaches |u| = 4800.
double Sech(double u) { return 2 * std::exp(-std::fabs(u)) / (1 + std::exp(-2 * std::fabs(u))); }

// The table is built on the first call and lives until the program ends, so the references to its
// rows, and the pointers to their g handed to GSL, stay valid. Each row follows the field order of
// Case.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"K1", "EXP(x)", "0", "1", [](double x) { return std::exp(x); }, 0, 1, M_E - 1},
      {"K2", "INT(x+0.7)", "0", "1", [](double x) { return std::floor(x + 0.7); }, 0, 1, 0.7},
      {"K3", "SQRT(x)", "0", "1", [](double x) { return std::sqrt(x); }, 0, 1, 2.0 / 3},
      {"K4", "23/25*COSH(x)-COS(x)", "-1", "1",
       [](double x) { return 23.0 / 25 * std::cosh(x) - std::cos(x); }, -1, 1,
       46.0 / 25 * std::sinh(1.0) - 2 * std::sin(1.0)},
      {"K5", "1/(x^4+x^2+0.9)", "-1", "1",
       [](double x) { return 1 / (x * x * x * x + x * x + 0.9); }, -1, 1, 1.582232963729673},
      {"K6", "x^1.5", "0", "1", [](double x) { return std::pow(x, 1.5); }, 0, 1, 0.4},
      {"K7", "1/SQRT(x)", "0", "1", [](double x) { return 1 / std::sqrt(x); }, 0, 1, 2},
      {"K8", "1/(1+x^4)", "0", "1", [](double x) { return 1 / (1 + x * x * x * x); }, 0, 1,
       0.8669729873399107},
      {"K9", "2/(2+SIN(10*PI*x))", "0", "1",
       [](double x) { return 2 / (2 + std::sin(10 * Pi * x)); }, 0, 1, 2 / std::sqrt(3.0)},
      {"K10", "1/(1+x)", "0", "1", [](double x) { return 1 / (1 + x); }, 0, 1, std::log(2.0)},
      {"K11", "1/(1+EXP(x))", "0", "1", [](double x) { return 1 / (1 + std::exp(x)); }, 0, 1,
       1 + std::log(2 / (1 + M_E))},
      {"K12", "x/(EXP(x)-1)", "0", "1", [](double x) { return x / std::expm1(x); }, 0, 1,
       0.7775046341122479},
      {"K13", "SIN(100*PI*x)/(PI*x)", "0.1", "1",
       [](double x) { return std::sin(100 * Pi * x) / (Pi * x); }, 0.1, 1, 0.009098637539166985},
      {"K14", "SQRT(50)*EXP(-50*PI*x^2)", "0", "10",
       [](double x) { return std::sqrt(50.0) * std::exp(-50 * Pi * x * x); }, 0, 10, 0.5},
      {"K15", "25*EXP(-25*x)", "0", "10", [](double x) { return 25 * std::exp(-25 * x); }, 0, 10,
       1},
      {"K16", "50/(PI*(2500*x^2+1))", "0", "10",
       [](double x) { return 50 / (Pi * (2500 * x * x + 1)); }, 0, 10, std::atan(500.0) / Pi},
      {"K17", "50*(SIN(50*PI*x)/(50*PI*x))^2", "0.01", "1",
       [](double x) {
         // The range starts at 0.01, which keeps t away from 0, where sin(t)/t would be 0/0.
         double t = 50 * Pi * x;
         return 50 * std::pow(std::sin(t) / t, 2);
       },
       0.01, 1, 0.1121393037416374},
      {"K18", "COS(COS(x)+3*SIN(x)+2*COS(2*x)+3*SIN(2*x)+3*COS(3*x))", "0", "PI",
       [](double x) {
         return std::cos(std::cos(x) + 3 * std::sin(x) + 2 * std::cos(2 * x) + 3 * std::sin(2 * x) +
                         3 * std::cos(3 * x));
       },
       0, Pi, 0.8386763426944295},
      {"K19", "LN(x)", "0", "1", [](double x) { return std::log(x); }, 0, 1, -1},
      {"K20", "1/(x^2+1.005)", "-1", "1", [](double x) { return 1 / (x * x + 1.005); }, -1, 1,
       2 / std::sqrt(1.005) * std::atan(1 / std::sqrt(1.005))},
      // Sech written so that it stays a number: 1/COSH(160) overflows Real6.
      {"K21",
       "1/COSH(20*(x-0.2))+2*EXP(-ABS(400*(x-0.4)))/"
       "(1+EXP(-2*ABS(400*(x-0.4))))+2*EXP(-ABS(8000*(x-0.6)))/(1+EXP(-2*ABS(8000*(x-0.6))))",
       "0", "1",
       [](double x) {
         // Three peaks at 0.2, 0.4 and 0.6, each 20 times narrower than the one before. In the
         // entry only the first is written with COSH, as its argument never passes 16 on this
         // range.
         return Sech(20 * (x - 0.2)) + Sech(400 * (x - 0.4)) + Sech(8000 * (x - 0.6));
       },
       0, 1, 0.1634949430186373},
      {"B1", "x*LN(1+x)", "0", "1", [](double x) { return x * std::log1p(x); }, 0, 1, 0.25},
      {"B2", "x^2*ATAN(x)", "0", "1", [](double x) { return x * x * std::atan(x); }, 0, 1,
       (Pi - 2 + 2 * std::log(2.0)) / 12},
      {"B3", "EXP(x)*COS(x)", "0", "PI/2", [](double x) { return std::exp(x) * std::cos(x); }, 0,
       Pi / 2, (std::exp(Pi / 2) - 1) / 2},
      {"B4", "ATAN(SQRT(2+x^2))/((1+x^2)*SQRT(2+x^2))", "0", "1",
       [](double x) {
         double s = std::sqrt(2 + x * x);
         return std::atan(s) / ((1 + x * x) * s);
       },
       0, 1, 5 * Pi * Pi / 96},
      {"B5", "SQRT(x)*LN(x)", "0", "1", [](double x) { return std::sqrt(x) * std::log(x); }, 0, 1,
       -4.0 / 9},
      {"B6", "SQRT(1-x^2)", "0", "1", [](double x) { return std::sqrt(1 - x * x); }, 0, 1, Pi / 4},
      {"B7", "SQRT(x)/SQRT(1-x^2)", "0", "1",
       [](double x) { return std::sqrt(x) / std::sqrt(1 - x * x); }, 0, 1,
       2 * std::sqrt(Pi) * std::tgamma(0.75) / std::tgamma(0.25)},
      {"B8", "LN(x)^2", "0", "1", [](double x) { return std::log(x) * std::log(x); }, 0, 1, 2},
      {"B9", "LN(COS(x))", "0", "PI/2", [](double x) { return std::log(std::cos(x)); }, 0, Pi / 2,
       -Pi * std::log(2.0) / 2},
      {"B10", "SQRT(TAN(x))", "0", "PI/2", [](double x) { return std::sqrt(std::tan(x)); }, 0,
       Pi / 2, Pi * std::sqrt(2.0) / 2},
      {"B11", "1/(1+x^2)", "0", "1E15", [](double x) { return 1 / (1 + x * x); }, 0, 1e15,
       Pi / 2 - 1e-15},
      {"B12", "EXP(-x)/SQRT(x)", "0", "100", [](double x) { return std::exp(-x) / std::sqrt(x); },
       0, 100, std::sqrt(Pi)},
      {"B13", "EXP(-x^2/2)", "0", "40", [](double x) { return std::exp(-x * x / 2); }, 0, 40,
       std::sqrt(Pi / 2)},
      {"B14", "EXP(-x)*COS(x)", "0", "100", [](double x) { return std::exp(-x) * std::cos(x); }, 0,
       100, 0.5},
      {"Q1a", "x^-0.9*LN(1/x)", "0", "1",
       [](double x) { return std::pow(x, -0.9) * std::log(1 / x); }, 0, 1, 100},
      {"Q1b", "x^-0.5*LN(1/x)", "0", "1",
       [](double x) { return std::pow(x, -0.5) * std::log(1 / x); }, 0, 1, 4},
      {"Q1c", "x^0.5*LN(1/x)", "0", "1",
       [](double x) { return std::pow(x, 0.5) * std::log(1 / x); }, 0, 1, 1 / 2.25},
      {"Q2a", "4^-5/((x-PI/4)^2+16^-5)", "0", "1",
       [](double x) { return std::pow(4, -5) / (std::pow(x - Pi / 4, 2) + std::pow(16, -5)); }, 0,
       1, Peak(5)},
      {"Q2b", "4^-10/((x-PI/4)^2+16^-10)", "0", "1",
       [](double x) { return std::pow(4, -10) / (std::pow(x - Pi / 4, 2) + std::pow(16, -10)); }, 0,
       1, Peak(10)},
      {"Q2c", "4^-15/((x-PI/4)^2+16^-15)", "0", "1",
       [](double x) { return std::pow(4, -15) / (std::pow(x - Pi / 4, 2) + std::pow(16, -15)); }, 0,
       1, Peak(15)},
      {"Q3", "ABS(x-PI/4)^-0.8", "0", "1",
       [](double x) { return std::pow(std::fabs(x - Pi / 4), -0.8); }, 0, 1,
       (std::pow(1 - Pi / 4, 0.2) + std::pow(Pi / 4, 0.2)) / 0.2},
      {"Q4", "COS(8*SIN(x))", "0", "PI", [](double x) { return std::cos(8 * std::sin(x)); }, 0, Pi,
       Pi * 0.1716508071375539},
      {"P1", "EXP(-((x-0.7123)/0.001)^2)", "0", "1",
       [](double x) { return std::exp(-std::pow((x - 0.7123) / 0.001, 2)); }, 0, 1,
       0.001 * std::sqrt(Pi)},
      {"P2", "1+EXP(-((x-0.7123)/0.001)^2)", "0", "1",
       [](double x) { return 1 + std::exp(-std::pow((x - 0.7123) / 0.001, 2)); }, 0, 1,
       1 + 0.001 * std::sqrt(Pi)},
      {"D1", "1/x", "0", "1", [](double x) { return 1 / x; }, 0, 1, NAN},
      {"D2", "x^-1.5", "0", "1", [](double x) { return std::pow(x, -1.5); }, 0, 1, NAN},
      {"D3", "1/x^2", "0", "1", [](double x) { return 1 / (x * x); }, 0, 1, NAN},
      {"D4", "1/(1-x)", "0", "1", [](double x) { return 1 / (1 - x); }, 0, 1, NAN},
  };
  return cases;
}

// Correct decimal digits, taken from the relative error and held between 0 and 16: 0.7001 against
// 0.7 is off by 1.4E-4 and gives about 3.85. truth must not be 0. A NAN value, as RunEntry returns
// on failure, gives 0 digits, and this depends on 0.0 being the first argument of std::max, which
// is the one returned when the comparison with NAN is false.
double Digits(double value, double truth) {
  double rel = std::fabs(value - truth) / std::fabs(truth);
  return rel == 0 ? 16 : std::min(16.0, std::max(0.0, -std::log10(rel)));
}

// The entry's value as the calculator computes it; `said` holds its notice or error.
double RunEntry(const std::string& text, std::string& said) {
  // State left by an earlier entry is dropped first; an old ErrorText would otherwise be taken for
  // a failure of this one.
  ClearVariables();
  ResetPass();
  ErrorText.clear();
  NoticeText.clear();
  EditLine* line = NewLine(nullptr, nullptr, 1);
  line->text = text;
  CompileLine(line);
  ResolveParameters = true;
  Cell* result = EvaluateCopy(line->code);
  std::complex<double> z(NAN, 0);
  // An error, a null result or a cell that is not a number all end as NAN. The null test comes
  // before CellNumber, so that is not called without a cell.
  if (!ErrorText.empty() || !result || !CellNumber(result, z))
    z = NAN;
  // An error takes precedence over a notice. The error's text is copied here, before ErrorText is
  // cleared below; of a notice only the fact that there was one is kept.
  said = !ErrorText.empty() ? "error: " + ErrorText : NoticeText.empty() ? "" : "notice";
  // The result and the line both belong to this function and are released on every path, failed
  // entries included.
  FreeCells(result);
  FreeLine(line);
  ErrorText.clear();
  NoticeText.clear();
  // Only the real part is returned; an imaginary part is dropped silently.
  return z.real();
}

// There and back through Real6, so that a double function sees and returns values with no more
// precision than the calculator's.
double Real6Of(double x) { return ToDouble(ToReal6(x)); }

// Shared by both GSL integrands, and never reset by them: a caller must set it to 0 before the
// qags run it wants to count.
int GslCalls = 0;
// GSL calls a plain function with an untyped pointer, so p must point to a
// std::function<double(double)>, here the g of a Case.
double GslAdapter(double x, void* p) {
  ++GslCalls;
  return (*static_cast<const std::function<double(double)>*>(p))(x);
}

// Three runs of one case: the IN entry gives the digits, AdaptiveIntegral gives only the
// evaluation count, and qags gives both. The entry does not mention a tolerance, so the caller
// must already have put the same one into the settings. w needs room for the 2000 intervals asked
// of qags and is reused from case to case.
void CompareCase(const Case& c, double tolerance, gsl_integration_workspace* w) {
  std::string said;
  double shown = RunEntry(std::string("IN(") + c.f + ", x = " + c.a + " TO " + c.b + ")", said);
  QuadratureGoal goal;
  goal.tolerance = tolerance;
  goal.firstPieces = 1 << NumberSettings.integrationDepth;  // as IN's first look
  QuadratureResult ours = AdaptiveIntegral(
      [&](double x, std::complex<double>& y) {
        // Rounding can move a point onto the end of the range: an x just below 1 may become 1,
        // where 1/(1-x) is infinite. The return value then reports that the point has no finite
        // value.
        double v = c.g(Real6Of(x));
        y = Real6Of(v);
        return std::isfinite(v);
      },
      c.lo, c.hi, goal);
  // GSL's parameter pointer is not const, hence the cast; GslAdapter reads it as const again and
  // changes nothing. qags gets g without the Real6 rounding.
  gsl_function F{GslAdapter, const_cast<std::function<double(double)>*>(&c.g)};
  double value = 0, error = 0;
  GslCalls = 0;
  // With an absolute tolerance of 0 only the relative one counts. A failure comes back as a
  // status, and value is still printed beside its message.
  int status = gsl_integration_qags(&F, c.lo, c.hi, 0, tolerance, 2000, w, &value, &error);
  // NAN is unequal even to itself, so isnan is the test. A divergent case has no digits to count
  // and prints a dash; what matters there is the message.
  bool diverges = std::isnan(c.truth);
  // The digits are cut to four characters, not rounded: 7.128456 prints as 7.12 and 12.345678 as
  // 12.3. Messages are cut to 40 and 30 characters to keep the columns aligned.
  std::printf("%-4s %5.0e  IN %5s %-40.40s %6d evals | qags %5s %-30.30s %6d evals\n", c.name,
              tolerance,
              diverges ? "-" : std::to_string(Digits(shown, c.truth)).substr(0, 4).c_str(),
              said.c_str(), ours.evaluations,
              diverges ? "-" : std::to_string(Digits(value, c.truth)).substr(0, 4).c_str(),
              status ? gsl_strerror(status) : "", GslCalls);
}

// Runs work nine times and returns the middle time, index 4 after sorting, so a few slow runs do
// not shift the figure. Whatever work stores outside itself is left from the last run.
template <class F> double MedianSeconds(F work) {
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[4];
}

// What one inner integral needs: the x held fixed by the outer rule, and the workspace for the
// inner qags.
struct Inner {
  double x;
  gsl_integration_workspace* w;
};
double InnerIntegrand(double y, void* p) {
  ++GslCalls;
  return 1 / (1 - static_cast<Inner*>(p)->x * y);
}
// One outer point costs a whole inner integral over y. p is the inner workspace, which must not be
// the one the outer qags uses, since that call is still in progress and keeps its intervals there.
// The limit of 50 matches the size allocated in CompareNested.
double OuterIntegrand(double x, void* p) {
  Inner inner{x, static_cast<gsl_integration_workspace*>(p)};
  gsl_function F{InnerIntegrand, &inner};
  double value = 0, error = 0;
  gsl_integration_qags(&F, 0, 1, 1.49e-8, 1.49e-8, 50, inner.w, &value, &error);
  return value;
}

void CompareNested() {
  std::string said;
  double shown = 0;
  // The time covers all of RunEntry, so clearing the variables and compiling the entry are
  // included.
  double qk =
      MedianSeconds([&] { shown = RunEntry("IN(IN(1/(1-x*y), y = 0 TO 1), x = 0 TO 1)", said); });
  // 1/(1-x*y) is the sum of (x*y)^(n-1) for n from 1, and each term integrates to 1/n^2 over the
  // square, which adds up to PI^2/6.
  double truth = Pi * Pi / 6, value = 0, error = 0;
  gsl_integration_workspace* w = gsl_integration_workspace_alloc(50);
  gsl_integration_workspace* innerSpace = gsl_integration_workspace_alloc(50);
  gsl_function F{OuterIntegrand, innerSpace};
  GslCalls = 0;
  double gsl = MedianSeconds([&] {
    // Reset inside the timed work, so that the printed count is that of one run and not the total
    // of nine.
    GslCalls = 0;
    gsl_integration_qags(&F, 0, 1, 1.49e-8, 1.49e-8, 50, w, &value, &error);
  });
  std::printf("\nIN(IN(1/(1-x*y), y = 0 TO 1), x = 0 TO 1): %.2f ms, %.1f digits %s\n", qk * 1e3,
              Digits(shown, truth), said.c_str());
  std::printf("qags inside qags (as a scientific Python library's dblquad, tolerances 1.49E-8): "
              "%.2f ms, %.1f digits, %d inner evaluations\n",
              gsl * 1e3, Digits(value, truth), GslCalls);
  gsl_integration_workspace_free(innerSpace);
  gsl_integration_workspace_free(w);
}

}  // namespace

int main() {
  // GSL's default handler aborts the program on an error, and the divergent cases are expected to
  // cause some; without it qags returns a status that CompareCase can print.
  gsl_set_error_handler_off();
  BatchMode = true;
  gsl_integration_workspace* w = gsl_integration_workspace_alloc(2000);
  for (double tolerance : {1e-4, 1e-8}) {
    Value t = RealValue(ToReal6(tolerance));
    // This is how the tolerance reaches the IN entries; CompareCase passes the same number to the
    // other two rules.
    SetIntegrationTolerance(t);
    for (const Case& c : Cases())
      CompareCase(c, tolerance, w);
  }
  // Comes before the nested comparison so that the 1E-8 left by the loop does not apply to it.
  ResetSettings();
  CompareNested();
  gsl_integration_workspace_free(w);
  return 0;
}
