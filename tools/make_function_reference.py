#!/usr/bin/env python3
"""Writes tests/value/FunctionsReference.inc: reference values of the
elementary functions at arguments that are exact Real6 numbers.

Each argument is given in decimal, rounded to the 40-bit significand of a
Real6 (nearest, ties to even) and written as an exact hexadecimal double
literal; the function is then evaluated at that exact binary value with
mpmath at 50 digits and written with 25 significant digits, so the test
compares against the correctly rounded value of the function itself.

Run from the top of the tree:  python3 tools/make_function_reference.py
"""

import sys

import mpmath
from mpmath import mp, mpf, mpc

mp.dps = 50
REAL6_BITS = 40


def real6(text):
    """The Real6 nearest to a decimal text, as a Python float (exact)."""
    with mpmath.workprec(REAL6_BITS):
        value = +mpf(text)
    return float(value)


def hexlit(x):
    return float(x).hex()


def declit(x):
    x = mpf(x)
    if x == 0:
        return "0.0L"
    return mpmath.nstr(x, 25, min_fixed=1, max_fixed=0) + "L"


# The circular functions of an angle in degrees, through sinpi and cospi so
# that 180 and 90 give exact zeros.
DEGREE_FUNCTIONS = {
    "SIN": lambda d: mpmath.sinpi(d / 180),
    "COS": lambda d: mpmath.cospi(d / 180),
    "TAN": lambda d: mpmath.sinpi(d / 180) / mpmath.cospi(d / 180),
    "COT": lambda d: mpmath.cospi(d / 180) / mpmath.sinpi(d / 180),
    "SEC": lambda d: 1 / mpmath.cospi(d / 180),
    "CSC": lambda d: 1 / mpmath.sinpi(d / 180),
}


def degrees_out(x):
    return mpf(x) * 180 / mp.pi


# name: (function of an exact mpf argument in radians, angle function?)
# kind "in": the argument is an angle; "out": the result is one.
REAL_FUNCTIONS = {
    "SQRT": (mpmath.sqrt, None),
    "SIN": (mpmath.sin, "in"),
    "COS": (mpmath.cos, "in"),
    "TAN": (mpmath.tan, "in"),
    "COT": (mpmath.cot, "in"),
    "SEC": (mpmath.sec, "in"),
    "CSC": (mpmath.csc, "in"),
    "ASIN": (mpmath.asin, "out"),
    "ACOS": (mpmath.acos, "out"),
    "ATAN": (mpmath.atan, "out"),
    "EXP": (mpmath.exp, None),
    "LN": (mpmath.log, None),
    "LOG10": (mpmath.log10, None),
    "SINH": (mpmath.sinh, None),
    "COSH": (mpmath.cosh, None),
    "TANH": (mpmath.tanh, None),
    "ASINH": (mpmath.asinh, None),
    "ACOSH": (mpmath.acosh, None),
    "ATANH": (mpmath.atanh, None),
    "LNGAMMA": (lambda z: mpmath.log(mpmath.gamma(z)), None),
}

TRIG_ARGS = ["1E-9", "1E-5", "0.1", "0.5", "1", "1.5", "1.5707963", "1.5707963268", "2",
             "3.1415926", "3.14159265359", "-0.7", "-2.5", "10", "100", "12345.678",
             "1000000", "123456789", "-987654321", "999999999", "1E9"]
DEGREE_ARGS = ["1E-6", "0.5", "1", "29.9999", "30", "45", "60", "89.99", "90", "90.001",
               "135", "179.999", "180", "-30", "-270", "359", "1000", "-12345.5",
               "123456789", "999999999.5", "1E9"]
INVERSE_ARGS = ["0", "1E-10", "1E-5", "0.1", "0.5", "0.7071067812", "0.9", "0.999",
                "0.999999", "0.9999999999", "1", "-0.3", "-0.999999", "-1"]
ATAN_ARGS = ["0", "1E-10", "0.001", "0.5", "1", "-1", "2", "10", "1E5", "-1E10", "1E30"]

REAL_ARGS = {
    "SQRT": ["0", "1E-30", "1E-5", "0.5", "2", "3", "10", "123456.789", "1E36", "9.99E36"],
    "SIN": TRIG_ARGS, "COS": TRIG_ARGS,
    "TAN": ["0.1", "1", "1.5", "1.5707", "-2", "100", "1E9"],
    "COT": ["0.1", "1", "1.5", "3.1", "-2", "100", "1E9"],
    "SEC": ["0.1", "1", "1.5707", "-2", "100"],
    "CSC": ["0.1", "1", "3.1415", "-2", "100"],
    "ASIN": INVERSE_ARGS, "ACOS": INVERSE_ARGS, "ATAN": ATAN_ARGS,
    "EXP": ["-85.19", "-50", "-1", "-1E-6", "0", "1E-10", "1E-5", "0.5", "1", "2.302585093",
            "10", "50", "85", "85.19"],
    "LN": ["1E-37", "1E-10", "0.5", "0.99999", "0.999999", "0.9999999999", "1", "1.0000000001",
           "1.000001", "1.00001", "1.0001", "2", "2.718281828", "10", "1E10", "9.99E36"],
    "LOG10": ["1E-30", "0.001", "0.5", "1", "1.000001", "2", "10", "1000", "12345", "1E30"],
    "SINH": ["-85.19", "-10", "-1", "-0.5", "-1E-6", "1E-10", "1E-5", "0.001", "0.1", "0.5",
             "0.999", "1", "1.5", "10", "85", "85.19"],
    "COSH": ["-85.19", "-10", "-1", "1E-6", "0.1", "0.5", "1", "10", "85", "85.19"],
    "TANH": ["-30", "-5", "-1", "-1E-6", "1E-10", "0.01", "0.5", "1", "5", "19.9", "20", "100",
             "1E30"],
    "ASINH": ["-1E30", "-1E7", "-1000", "-1", "-1E-6", "0", "1E-10", "1E-5", "0.1", "0.5", "1",
              "10", "1E6", "1.00001E7", "1E30", "9.99E36"],
    "ACOSH": ["1", "1.0000000001", "1.000001", "1.01", "1.5", "2", "10", "1000", "1E7",
              "1.00001E7", "1E30", "9.99E36"],
    "ATANH": ["0", "1E-10", "1E-6", "0.1", "0.5", "-0.5", "0.9", "0.999999", "-0.9999999999"],
    "LNGAMMA": ["1E-8", "0.1", "0.5", "0.9", "0.999", "1", "1.001", "1.5", "2", "2.5", "3", "5",
                "10", "34", "100", "1000", "1E6", "1E30", "-0.5", "-1.5", "-2.75",
                "-10.1"],
}

# Complex arguments (re, im, real kind?[, side]) across the branch cuts and
# the composed formulas; the reference is mpmath's principal value. On a cut
# `side` picks the limit the routine takes: +1 from above, -1 from below.
# ASIN turns the sign of a real beyond [-1, 1] before its complex formula,
# so that it stays odd: ASIN(2) is the limit from above, ASIN(-2) from below.
COMPLEX_ARGS = {
    "SQRT": [("3", "4", False), ("-3", "4", False), ("-3", "-4", False), ("0", "2", False),
             ("-4", "0", True), ("-2", "0", False), ("1E-20", "1", False), ("5", "-1E-6", False)],
    "SIN": [("1", "1", False), ("-2", "0.5", False), ("0", "85", False), ("0.5", "-3", False),
            ("1E9", "1", False)],
    "COS": [("1", "1", False), ("-2", "0.5", False), ("0", "-85", False), ("3", "1E-5", False)],
    "TAN": [("1", "1", False), ("0.5", "-2", False)],
    "COT": [("1", "1", False)],
    "SEC": [("1", "1", False)],
    "CSC": [("1", "1", False)],
    "EXP": [("1", "2", False), ("0", "3.14159265359", False), ("-3", "-1", False),
            ("85", "1E9", False), ("-85", "1", False)],
    "LN": [("-1", "0", True), ("-2.5", "0", True), ("-2", "0", False), ("3", "4", False),
           ("-3", "-4", False), ("0", "-1", False), ("0", "2", False), ("1E-20", "1E-20", False)],
    "ATAN": [("1", "1", False), ("0", "0.5", False), ("0", "2", False), ("0", "-2", False),
             ("-1", "-3", False), ("2", "0", False)],
    "ASIN": [("2", "0", True, 1), ("-2", "0", True, -1), ("1", "1", False), ("0", "3", False),
             ("0.5", "0", False), ("-1.5", "-0.5", False)],
    "ACOS": [("2", "0", True, 1), ("-2", "0", True, -1), ("1", "1", False), ("0", "3", False)],
    "SINH": [("1", "1", False), ("-0.5", "2", False), ("0", "1.5707963268", False)],
    "COSH": [("1", "1", False), ("-0.5", "2", False)],
    "TANH": [("1", "1", False), ("0.5", "-1", False)],
    "ASINH": [("1", "1", False), ("0", "0.5", False), ("0", "2", False), ("0", "-2", False),
              ("-3", "1", False)],
    "ACOSH": [("0.5", "0", True), ("0", "0", True), ("-0.5", "0", True), ("1", "1", False),
              ("-3", "1", False), ("0", "2", False)],
    "ATANH": [("2", "0", True), ("-2", "0", True), ("1", "1", False), ("0", "3", False),
              ("0.5", "0.5", False)],
    "LNGAMMA": [("1", "1", False), ("0.5", "2", False), ("3", "-4", False), ("-0.5", "0", True),
                ("-2.5", "1", False)],
}

ATAN2_ARGS = [("1", "0"), ("-1", "0"), ("0", "-1"), ("0", "1"), ("1", "1"), ("-1", "1"),
              ("-1", "-1"), ("-1", "-1E-20"), ("-1", "1E-20"), ("3", "-4"), ("1E-30", "1E30"),
              ("-1E30", "1E-30"), ("2.5", "0.001")]

BINOM_ARGS = [("5", "2"), ("10", "3"), ("0", "0"), ("7", "7"), ("100", "50"), ("52", "5"),
              ("1000", "3"), ("123", "61"), ("1E6", "4"), ("2147483647", "2"), ("200", "20"),
              ("1500", "10")]


def real_rows():
    rows = []
    for name, args in REAL_ARGS.items():
        f, angle = REAL_FUNCTIONS[name]
        modes = [False, True] if angle else [False]
        for degrees in modes:
            for text in (DEGREE_ARGS if degrees and angle == "in" else args):
                x = real6(text)
                try:
                    if degrees and angle == "in":
                        y = DEGREE_FUNCTIONS[name](mpf(x))
                    elif degrees and angle == "out":
                        y = degrees_out(f(mpf(x)))
                    else:
                        y = f(mpf(x))
                except (ValueError, ZeroDivisionError):  # a pole: in the UNDEFINED tests
                    continue
                if isinstance(y, mpc):
                    if abs(y.imag) > 0:
                        continue  # leaves the reals: in the complex table
                    y = y.real
                rows.append(f'    {{"{name}", {str(degrees).lower()}, {hexlit(x)}, {declit(y)}}},'
                            f'  // {text}')
    return rows


# ACOSH is ln(z + sqrt(z^2 - 1)) with the principal root: for re z < 0 that
# is the negative of the principal value (cosh is even), and the table keeps
# the routine's own branch. LNGAMMA's imaginary part is compared modulo 2 pi.
COMPLEX_FORMULAS = {
    "ACOSH": lambda z: mpmath.log(z + mpmath.sqrt(z * z - 1)),
    "LNGAMMA": mpmath.loggamma,
}


def complex_rows():
    rows = []
    for name, args in COMPLEX_ARGS.items():
        f = COMPLEX_FORMULAS.get(name, REAL_FUNCTIONS[name][0])
        for re_text, im_text, real_kind, *side in args:
            x, y = real6(re_text), real6(im_text)
            z = mpc(x, y + (side[0] * mpf("1e-40") if side else 0))
            w = mpc(f(z))
            rows.append(f'    {{"{name}", {hexlit(x)}, {hexlit(y)}, {str(real_kind).lower()}, '
                        f'{declit(w.real)}, {declit(w.imag)}}},  // {re_text}, {im_text}')
    return rows


def atan2_rows():
    rows = []
    for x_text, y_text in ATAN2_ARGS:
        x, y = real6(x_text), real6(y_text)
        rows.append(f'    {{{hexlit(x)}, {hexlit(y)}, {declit(mpmath.atan2(y, x))}}},'
                    f'  // {x_text}, {y_text}')
    return rows


def binom_rows():
    rows = []
    for n_text, k_text in BINOM_ARGS:
        n, k = real6(n_text), real6(k_text)
        rows.append(f'    {{{hexlit(n)}, {hexlit(k)}, {declit(mpmath.binomial(n, k))}}},'
                    f'  // {n_text}, {k_text}')
    return rows


def factorial_rows():
    return [f"    {hexlit(real6(str(mpmath.factorial(n))))},  // {n}!" for n in range(33)]


def main():
    out = [
        "// Reference values of the elementary functions at exact Real6 arguments.",
        "// Made by tools/make_function_reference.py (mpmath, 50 digits); do not edit.",
        "",
        "// name, degree mode, argument, value",
        "const RealCase RealCases[] = {",
        *real_rows(),
        "};",
        "",
        "// name, re, im, argument of a real kind, value re, value im (principal values)",
        "const ComplexCase ComplexCases[] = {",
        *complex_rows(),
        "};",
        "",
        "// x, y, ATAN2(x, y) (the angle of the point (x, y))",
        "const PairCase Atan2Cases[] = {",
        *atan2_rows(),
        "};",
        "",
        "// n, k, BINOM(n, k)",
        "const PairCase BinomCases[] = {",
        *binom_rows(),
        "};",
        "",
        "// n! rounded to the nearest Real6, n = 0 .. 32",
        "const double FactorialReference[] = {",
        *factorial_rows(),
        "};",
        "",
        f"const double LnTenReference = {hexlit(real6(mpmath.nstr(mpmath.log(10), 40)))};",
        "",
    ]
    path = sys.argv[1] if len(sys.argv) > 1 else "tests/value/FunctionsReference.inc"
    with open(path, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
