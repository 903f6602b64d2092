// OperatorTable: the vocabulary of the formula language. Every built-in word
// and symbol (functions, commands, statements, constants, colour names,
// settings, operators and their second names) is one row; the row number is
// the operator number that the compiler stores in the one-byte `op` of an
// operator cell, that the interpreter dispatches on, and whose name the
// trace and the formula writer print back.
//
// Owns OperatorTable: constant data, built into the program; nothing writes
// it. Names are code page 437 bytes as the user types them after the
// tokenizer has upper-cased the entry; the symbols are written as escapes
// here, with the character in a comment beside them.
// Errors: nothing here sets the error.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

constexpr int OperatorRowCount = 249;      // rows 0 (NO_OP) to 248 (WI)
constexpr int MaxOperatorNameLength = 12;  // the longest name of a row
constexpr int MaxLookupLength = 34;        // LookupOperator reads no more of a name than this

// Operator numbers, named after their words; a symbol gets a word
// (OP_PLUS for +). An alias row is named after its own word (OP_GR, OP_SUM,
// OP_WI); where its main row already carries that word, it is the main
// row's name with _ALIAS: OP_PI_ALIAS (PI), OP_SQRT_ALIAS (SQRT),
// OP_LE_ALIAS (<=), OP_GE_ALIAS (>=). Compiled code never holds an alias
// number, since LookupOperator answers with the main row.
// ORDER: follows the rows of OperatorTable; the numbers are stored in
// compiled code, so rows are never moved.
// clang-format off
enum OperatorNumber : uint8_t {
  OP_NO_OP = 0,     //   0
  OP_TABLE,         //   1
  OP_SOLVE,         //   2
  OP_FSOLVE,        //   3
  OP_SOLVEPOLY,     //   4
  OP_EVALPOLY,      //   5
  OP_IMPLICIT,      //   6
  OP_IMP,           //   7 (alias of IMPLICIT)
  OP_DOTGRAPH,      //   8
  OP_DTG,           //   9 (alias of DOTGRAPH)
  OP_GRAPH,         //  10
  OP_GR,            //  11 (alias of GRAPH)
  OP_QUICKG,        //  12
  OP_QU,            //  13 (alias of QUICKG)
  OP_SKETCH,        //  14
  OP_SK,            //  15 (alias of SKETCH)
  OP_PARAMG,        //  16
  OP_PA,            //  17 (alias of PARAMG)
  OP_POLARG,        //  18
  OP_PO,            //  19 (alias of POLARG)
  OP_LINE,          //  20
  OP_RECT,          //  21
  OP_PLOT,          //  22
  OP_MARK,          //  23
  OP_UNMARK,        //  24
  OP_LOADGRAPH,     //  25
  OP_SAVEGRAPH,     //  26
  OP_FSAVEGRAPH,    //  27
  OP_PRINTGRAPH,    //  28
  OP_SAVE,          //  29
  OP_FSAVE,         //  30
  OP_PRINT,         //  31
  OP_LOAD,          //  32
  OP_LISTG,         //  33
  OP_WRITEAT,       //  34 WRITE@
  OP_WRITEATC,      //  35 WRITE@C
  OP_VWRITEAT,      //  36 VWRITE@
  OP_VWRITEATC,     //  37 VWRITE@C
  OP_FILL,          //  38
  OP_FREQUENCIES,   //  39
  OP_HISTOGRAM,     //  40
  OP_FORGET,        //  41
  OP_IN,            //  42
  OP_FIN,           //  43
  OP_INTEG,         //  44
  OP_DIF,           //  45
  OP_DIFFG,         //  46
  OP_SIGMA,         //  47 Σ
  OP_SUM,           //  48 (alias of Σ)
  OP_PRODUCT,       //  49
  OP_LENGTH,        //  50
  OP_AVERAGE,       //  51
  OP_STANDEV,       //  52
  OP_MAX,           //  53
  OP_MIN,           //  54
  OP_REGR,          //  55
  OP_LIST,          //  56
  OP_MATRIX,        //  57
  OP_MEDIT,         //  58
  OP_ONES,          //  59
  OP_ZERO,          //  60
  OP_EYE,           //  61
  OP_RANDOM,        //  62
  OP_GRAPH3D,       //  63
  OP_GR3,           //  64 (alias of GRAPH3D)
  OP_PARAMG3D,      //  65
  OP_PA3,           //  66 (alias of PARAMG3D)
  OP_MATRIXG,       //  67
  OP_CURVE3D,       //  68
  OP_EVAL,          //  69
  OP_DIAG,          //  70
  OP_ROWVECTOR,     //  71
  OP_COLVECTOR,     //  72
  OP_SORT,          //  73
  OP_FIELD,         //  74
  OP_TRAJ,          //  75
  OP_LEVELC,        //  76
  OP_DISPLAY,       //  77
  OP_END,           //  78
  OP_IF,            //  79
  OP_ELSE,          //  80
  OP_WHILE,         //  81
  OP_REPEAT,        //  82
  OP_UNTIL,         //  83
  OP_FOR,           //  84
  OP_EXIT,          //  85
  OP_INPUT,         //  86
  OP_INPUTS,        //  87
  OP_INPUTAT,       //  88 INPUT@
  OP_INPUTSAT,      //  89 INPUTS@
  OP_WRITE,         //  90
  OP_RETURN,        //  91
  OP_GRAPHICS,      //  92
  OP_TEXT,          //  93
  OP_PAUSE,         //  94
  OP_PROCEDURE,     //  95
  OP_FUNCTION,      //  96
  OP_ERASE,         //  97
  OP_AXISON,        //  98
  OP_AXISOFF,       //  99
  OP_BEEP,          // 100
  OP_DEGREE,        // 101
  OP_RADIAN,        // 102
  OP_THICKLINE,     // 103
  OP_THINLINE,      // 104
  OP_THICKTEXT,     // 105
  OP_THINTEXT,      // 106
  OP_KEEPLINE,      // 107
  OP_VARYLINE,      // 108
  OP_WORDWRAPON,    // 109
  OP_WORDWRAPOFF,   // 110
  OP_I,             // 111 î
  OP_E,             // 112 ê
  OP_PI,            // 113 π
  OP_PI_ALIAS,      // 114 PI (alias of π)
  OP_UNDEFINED,     // 115
  OP_TRUE,          // 116
  OP_FALSE,         // 117
  OP_CROSSX,        // 118
  OP_CROSSY,        // 119
  OP_COLOR,         // 120
  OP_BKCOLOR,       // 121
  OP_BLACK,         // 122
  OP_BLUE,          // 123
  OP_GREEN,         // 124
  OP_CYAN,          // 125
  OP_RED,           // 126
  OP_MAGENTA,       // 127
  OP_BROWN,         // 128
  OP_LIGHTGRAY,     // 129
  OP_DARKGRAY,      // 130
  OP_LIGHTBLUE,     // 131
  OP_LIGHTGREEN,    // 132
  OP_LIGHTCYAN,     // 133
  OP_LIGHTRED,      // 134
  OP_LIGHTMAGENTA,  // 135
  OP_YELLOW,        // 136
  OP_WHITE,         // 137
  OP_MAXCOLOR,      // 138
  OP_WINDOWLEFT,    // 139
  OP_WINDOWRIGHT,   // 140
  OP_WINDOWTOP,     // 141
  OP_WINDOWBOTTOM,  // 142
  OP_INTOL,         // 143
  OP_INDEPTH,       // 144
  OP_SOLVETOL,      // 145
  OP_MATRIXTOL,     // 146
  OP_NOT,           // 147
  OP_CHS,           // 148
  OP_SQUARE,        // 149 ²
  OP_SQRT,          // 150 √
  OP_SQRT_ALIAS,    // 151 SQRT (alias of √)
  OP_SIN,           // 152
  OP_COS,           // 153
  OP_TAN,           // 154
  OP_COT,           // 155
  OP_SEC,           // 156
  OP_CSC,           // 157
  OP_ASIN,          // 158
  OP_ACOS,          // 159
  OP_ATAN,          // 160
  OP_EXP,           // 161
  OP_LN,            // 162
  OP_LOG10,         // 163
  OP_SINH,          // 164
  OP_COSH,          // 165
  OP_TANH,          // 166
  OP_ASINH,         // 167
  OP_ACOSH,         // 168
  OP_ATANH,         // 169
  OP_ABS,           // 170
  OP_INT,           // 171
  OP_FRAC,          // 172
  OP_FACT,          // 173 !
  OP_LNGAMMA,       // 174
  OP_HEX,           // 175
  OP_BIN,           // 176
  OP_INTEGER,       // 177
  OP_RE,            // 178
  OP_IM,            // 179
  OP_PAR,           // 180
  OP_FIX,           // 181
  OP_FLOAT,         // 182
  OP_ISALIST,       // 183
  OP_ISBIGNUM,      // 184
  OP_NUMERATOR,     // 185
  OP_DENOMINATOR,   // 186
  OP_CONJ,          // 187
  OP_TRANS,         // 188
  OP_TRANSPOSE,     // 189 "
  OP_DET,           // 190
  OP_TRACE,         // 191
  OP_LU,            // 192
  OP_QR,            // 193
  OP_RREF,          // 194
  OP_RANK,          // 195
  OP_ROWS,          // 196
  OP_COLS,          // 197
  OP_BALANCE,       // 198
  OP_CHARPOLY,      // 199
  OP_EIGENVAL,      // 200
  OP_EIG,           // 201
  OP_SVD,           // 202
  OP_PINV,          // 203
  OP_COND,          // 204
  OP_ASC,           // 205
  OP_CHR,           // 206
  OP_UPCASE,        // 207
  OP_STR,           // 208
  OP_VAL,           // 209
  OP_PRECISION,     // 210
  OP_SETINTOL,      // 211
  OP_SETINDEPTH,    // 212
  OP_SETSOLVETOL,   // 213
  OP_WAIT,          // 214
  OP_SETCOLOR,      // 215
  OP_SETBKCOLOR,    // 216
  OP_AXISCOLOR,     // 217
  OP_LINESTYLE,     // 218
  OP_SETMATRIXTOL,  // 219
  OP_BAR,           // 220 |
  OP_AND,           // 221
  OP_OR,            // 222
  OP_XOR,           // 223
  OP_LT,            // 224 <
  OP_GT,            // 225 >
  OP_LE,            // 226 ≤
  OP_LE_ALIAS,      // 227 <= (alias of ≤)
  OP_GE,            // 228 ≥
  OP_GE_ALIAS,      // 229 >= (alias of ≥)
  OP_EQ,            // 230 ==
  OP_NE,            // 231 <>
  OP_PLUS,          // 232 +
  OP_MINUS,         // 233 -
  OP_TIMES,         // 234 *
  OP_DIVIDE,        // 235 /
  OP_LEFTDIV,       // 236 backslash
  OP_ELDIV,         // 237 ./
  OP_ELTIMES,       // 238 .*
  OP_ATAN2,         // 239
  OP_ROOT,          // 240
  OP_DIV,           // 241
  OP_MOD,           // 242
  OP_POWER,         // 243 ^
  OP_BINOM,         // 244
  OP_POS,           // 245
  OP_TEXTCOLOR,     // 246
  OP_WINDOW,        // 247
  OP_WI,            // 248 (alias of WINDOW)
  // ORDER: follows the rows of OperatorTable.
};
// clang-format on

struct OperatorRow {
  const char* name;    // CP437, NUL-ended, 1 to 12 characters ("NO_OP" for row 0)
  int16_t count;       // arguments the operator takes, -1 for a variable number; the
                       // figure the compiler's argument-count message quotes
  bool alias;          // a second name of the row just before it
  bool command;        // the operator must make up the whole entry
  int16_t precedence;  // rows 220..243: display binding, smaller binds tighter; else -1
};

// One row per built-in word, in row-number order.
// ORDER: follows OperatorNumber; the row number is the operator number.
// The postfix operators ², ! and " count 0 although they take the operand
// written before them, and statement keywords count 0 or -1, because their
// operands are compiled by their own rules. The marks of an alias row are
// never consulted, since lookup answers with its main row; they follow the
// lists the vocabulary was written from, so DTG..PO sit inside the command
// run DOTGRAPH..FILL and carry the mark while GR3, PA3 and WI do not.
// clang-format off
inline constexpr OperatorRow OperatorTable[] = {
    //        name            count  alias  command  precedence
    /*   0 */ {"NO_OP",          0, false, false, -1},
    /*   1 */ {"TABLE",         -1, false, true,  -1},
    /*   2 */ {"SOLVE",         -1, false, true,  -1},
    /*   3 */ {"FSOLVE",        -1, false, true,  -1},
    /*   4 */ {"SOLVEPOLY",      1, false, false, -1},
    /*   5 */ {"EVALPOLY",       2, false, false, -1},
    /*   6 */ {"IMPLICIT",      -1, false, false, -1},
    /*   7 */ {"IMP",           -1, true,  false, -1},  // alias of IMPLICIT
    /*   8 */ {"DOTGRAPH",       2, false, true,  -1},
    /*   9 */ {"DTG",            2, true,  true,  -1},  // alias of DOTGRAPH
    /*  10 */ {"GRAPH",          2, false, true,  -1},
    /*  11 */ {"GR",             2, true,  true,  -1},  // alias of GRAPH
    /*  12 */ {"QUICKG",         2, false, true,  -1},
    /*  13 */ {"QU",             2, true,  true,  -1},  // alias of QUICKG
    /*  14 */ {"SKETCH",         2, false, true,  -1},
    /*  15 */ {"SK",             2, true,  true,  -1},  // alias of SKETCH
    /*  16 */ {"PARAMG",         5, false, true,  -1},
    /*  17 */ {"PA",             5, true,  true,  -1},  // alias of PARAMG
    /*  18 */ {"POLARG",         4, false, true,  -1},
    /*  19 */ {"PO",             4, true,  true,  -1},  // alias of POLARG
    /*  20 */ {"LINE",           4, false, true,  -1},
    /*  21 */ {"RECT",           4, false, true,  -1},
    /*  22 */ {"PLOT",           2, false, true,  -1},
    /*  23 */ {"MARK",           2, false, true,  -1},
    /*  24 */ {"UNMARK",         2, false, true,  -1},
    /*  25 */ {"LOADGRAPH",      1, false, true,  -1},
    /*  26 */ {"SAVEGRAPH",      1, false, true,  -1},
    /*  27 */ {"FSAVEGRAPH",     1, false, true,  -1},
    /*  28 */ {"PRINTGRAPH",     0, false, true,  -1},
    /*  29 */ {"SAVE",           2, false, true,  -1},
    /*  30 */ {"FSAVE",          2, false, true,  -1},
    /*  31 */ {"PRINT",          1, false, true,  -1},
    /*  32 */ {"LOAD",           2, false, true,  -1},
    /*  33 */ {"LISTG",          2, false, true,  -1},
    /*  34 */ {"WRITE@",         3, false, true,  -1},
    /*  35 */ {"WRITE@C",        1, false, true,  -1},
    /*  36 */ {"VWRITE@",        3, false, true,  -1},
    /*  37 */ {"VWRITE@C",       1, false, true,  -1},
    /*  38 */ {"FILL",           5, false, true,  -1},
    /*  39 */ {"FREQUENCIES",    4, false, false, -1},
    /*  40 */ {"HISTOGRAM",      4, false, false, -1},
    /*  41 */ {"FORGET",        -1, false, true,  -1},
    /*  42 */ {"IN",             4, false, false, -1},
    /*  43 */ {"FIN",            4, false, false, -1},
    /*  44 */ {"INTEG",          4, false, false, -1},
    /*  45 */ {"DIF",            2, false, false, -1},
    /*  46 */ {"DIFFG",          3, false, false, -1},
    /*  47 */ {"\xE4",          -1, false, false, -1},  // Σ
    /*  48 */ {"SUM",           -1, true,  false, -1},  // alias of Σ
    /*  49 */ {"PRODUCT",       -1, false, false, -1},
    /*  50 */ {"LENGTH",         1, false, false, -1},
    /*  51 */ {"AVERAGE",        1, false, false, -1},
    /*  52 */ {"STANDEV",        1, false, false, -1},
    /*  53 */ {"MAX",            1, false, false, -1},
    /*  54 */ {"MIN",            1, false, false, -1},
    /*  55 */ {"REGR",           2, false, false, -1},
    /*  56 */ {"LIST",           4, false, false, -1},
    /*  57 */ {"MATRIX",         7, false, false, -1},
    /*  58 */ {"MEDIT",          1, false, false, -1},
    /*  59 */ {"ONES",           2, false, false, -1},
    /*  60 */ {"ZERO",           2, false, false, -1},
    /*  61 */ {"EYE",            1, false, false, -1},
    /*  62 */ {"RANDOM",        -1, false, false, -1},
    /*  63 */ {"GRAPH3D",        9, false, true,  -1},
    /*  64 */ {"GR3",            9, true,  false, -1},  // alias of GRAPH3D
    /*  65 */ {"PARAMG3D",      16, false, true,  -1},
    /*  66 */ {"PA3",           16, true,  false, -1},  // alias of PARAMG3D
    /*  67 */ {"MATRIXG",        3, false, true,  -1},
    /*  68 */ {"CURVE3D",       12, false, true,  -1},
    /*  69 */ {"EVAL",           1, false, false, -1},
    /*  70 */ {"DIAG",           1, false, false, -1},
    /*  71 */ {"ROWVECTOR",      1, false, false, -1},
    /*  72 */ {"COLVECTOR",      1, false, false, -1},
    /*  73 */ {"SORT",           2, false, false, -1},
    /*  74 */ {"FIELD",          6, false, false, -1},
    /*  75 */ {"TRAJ",           7, false, false, -1},
    /*  76 */ {"LEVELC",         7, false, false, -1},
    /*  77 */ {"DISPLAY",        1, false, true,  -1},
    /*  78 */ {"END",            0, false, true,  -1},
    /*  79 */ {"IF",             0, false, true,  -1},
    /*  80 */ {"ELSE",           0, false, true,  -1},
    /*  81 */ {"WHILE",          0, false, true,  -1},
    /*  82 */ {"REPEAT",         0, false, true,  -1},
    /*  83 */ {"UNTIL",          0, false, true,  -1},
    /*  84 */ {"FOR",            0, false, true,  -1},
    /*  85 */ {"EXIT",           0, false, true,  -1},
    /*  86 */ {"INPUT",         -1, false, true,  -1},
    /*  87 */ {"INPUTS",        -1, false, true,  -1},
    /*  88 */ {"INPUT@",         4, false, true,  -1},
    /*  89 */ {"INPUTS@",        4, false, true,  -1},
    /*  90 */ {"WRITE",         -1, false, true,  -1},
    /*  91 */ {"RETURN",         1, false, true,  -1},
    /*  92 */ {"GRAPHICS",       0, false, true,  -1},
    /*  93 */ {"TEXT",           0, false, true,  -1},
    /*  94 */ {"PAUSE",          0, false, true,  -1},
    /*  95 */ {"PROCEDURE",     -1, false, true,  -1},
    /*  96 */ {"FUNCTION",      -1, false, true,  -1},
    /*  97 */ {"ERASE",          0, false, true,  -1},
    /*  98 */ {"AXISON",         0, false, true,  -1},
    /*  99 */ {"AXISOFF",        0, false, true,  -1},
    /* 100 */ {"BEEP",           0, false, true,  -1},
    /* 101 */ {"DEGREE",         0, false, true,  -1},
    /* 102 */ {"RADIAN",         0, false, true,  -1},
    /* 103 */ {"THICKLINE",      0, false, true,  -1},
    /* 104 */ {"THINLINE",       0, false, true,  -1},
    /* 105 */ {"THICKTEXT",      0, false, true,  -1},
    /* 106 */ {"THINTEXT",       0, false, true,  -1},
    /* 107 */ {"KEEPLINE",       0, false, true,  -1},
    /* 108 */ {"VARYLINE",       0, false, true,  -1},
    /* 109 */ {"WORDWRAPON",     0, false, false, -1},
    /* 110 */ {"WORDWRAPOFF",    0, false, false, -1},
    /* 111 */ {"\x8C",           0, false, false, -1},  // î
    /* 112 */ {"\x88",           0, false, false, -1},  // ê
    /* 113 */ {"\xE3",           0, false, false, -1},  // π
    /* 114 */ {"PI",             0, true,  false, -1},  // alias of π
    /* 115 */ {"UNDEFINED",      0, false, false, -1},
    /* 116 */ {"TRUE",           0, false, false, -1},
    /* 117 */ {"FALSE",          0, false, false, -1},
    /* 118 */ {"CROSSX",         0, false, false, -1},
    /* 119 */ {"CROSSY",         0, false, false, -1},
    /* 120 */ {"COLOR",          0, false, false, -1},
    /* 121 */ {"BKCOLOR",        0, false, false, -1},
    /* 122 */ {"BLACK",          0, false, false, -1},
    /* 123 */ {"BLUE",           0, false, false, -1},
    /* 124 */ {"GREEN",          0, false, false, -1},
    /* 125 */ {"CYAN",           0, false, false, -1},
    /* 126 */ {"RED",            0, false, false, -1},
    /* 127 */ {"MAGENTA",        0, false, false, -1},
    /* 128 */ {"BROWN",          0, false, false, -1},
    /* 129 */ {"LIGHTGRAY",      0, false, false, -1},
    /* 130 */ {"DARKGRAY",       0, false, false, -1},
    /* 131 */ {"LIGHTBLUE",      0, false, false, -1},
    /* 132 */ {"LIGHTGREEN",     0, false, false, -1},
    /* 133 */ {"LIGHTCYAN",      0, false, false, -1},
    /* 134 */ {"LIGHTRED",       0, false, false, -1},
    /* 135 */ {"LIGHTMAGENTA",   0, false, false, -1},
    /* 136 */ {"YELLOW",         0, false, false, -1},
    /* 137 */ {"WHITE",          0, false, false, -1},
    /* 138 */ {"MAXCOLOR",       0, false, false, -1},
    /* 139 */ {"WINDOWLEFT",     0, false, false, -1},
    /* 140 */ {"WINDOWRIGHT",    0, false, false, -1},
    /* 141 */ {"WINDOWTOP",      0, false, false, -1},
    /* 142 */ {"WINDOWBOTTOM",   0, false, false, -1},
    /* 143 */ {"INTOL",          0, false, false, -1},
    /* 144 */ {"INDEPTH",        0, false, false, -1},
    /* 145 */ {"SOLVETOL",       0, false, false, -1},
    /* 146 */ {"MATRIXTOL",      0, false, false, -1},
    /* 147 */ {"NOT",            1, false, false, -1},
    /* 148 */ {"CHS",            1, false, false, -1},
    /* 149 */ {"\xFD",           0, false, false, -1},  // ²
    /* 150 */ {"\xFB",           1, false, false, -1},  // √
    /* 151 */ {"SQRT",           1, true,  false, -1},  // alias of √
    /* 152 */ {"SIN",            1, false, false, -1},
    /* 153 */ {"COS",            1, false, false, -1},
    /* 154 */ {"TAN",            1, false, false, -1},
    /* 155 */ {"COT",            1, false, false, -1},
    /* 156 */ {"SEC",            1, false, false, -1},
    /* 157 */ {"CSC",            1, false, false, -1},
    /* 158 */ {"ASIN",           1, false, false, -1},
    /* 159 */ {"ACOS",           1, false, false, -1},
    /* 160 */ {"ATAN",           1, false, false, -1},
    /* 161 */ {"EXP",            1, false, false, -1},
    /* 162 */ {"LN",             1, false, false, -1},
    /* 163 */ {"LOG10",          1, false, false, -1},
    /* 164 */ {"SINH",           1, false, false, -1},
    /* 165 */ {"COSH",           1, false, false, -1},
    /* 166 */ {"TANH",           1, false, false, -1},
    /* 167 */ {"ASINH",          1, false, false, -1},
    /* 168 */ {"ACOSH",          1, false, false, -1},
    /* 169 */ {"ATANH",          1, false, false, -1},
    /* 170 */ {"ABS",            1, false, false, -1},
    /* 171 */ {"INT",            1, false, false, -1},
    /* 172 */ {"FRAC",           1, false, false, -1},
    /* 173 */ {"!",              0, false, false, -1},
    /* 174 */ {"LNGAMMA",        1, false, false, -1},
    /* 175 */ {"HEX",            1, false, false, -1},
    /* 176 */ {"BIN",            1, false, false, -1},
    /* 177 */ {"INTEGER",        1, false, false, -1},
    /* 178 */ {"RE",             1, false, false, -1},
    /* 179 */ {"IM",             1, false, false, -1},
    /* 180 */ {"PAR",            1, false, false, -1},
    /* 181 */ {"FIX",            1, false, false, -1},
    /* 182 */ {"FLOAT",          1, false, false, -1},
    /* 183 */ {"ISALIST",        1, false, false, -1},
    /* 184 */ {"ISBIGNUM",       1, false, false, -1},
    /* 185 */ {"NUMERATOR",      1, false, false, -1},
    /* 186 */ {"DENOMINATOR",    1, false, false, -1},
    /* 187 */ {"CONJ",           1, false, false, -1},
    /* 188 */ {"TRANS",          1, false, false, -1},
    /* 189 */ {"\"",             0, false, false, -1},  // "
    /* 190 */ {"DET",            1, false, false, -1},
    /* 191 */ {"TRACE",          1, false, false, -1},
    /* 192 */ {"LU",             1, false, false, -1},
    /* 193 */ {"QR",             1, false, false, -1},
    /* 194 */ {"RREF",           1, false, false, -1},
    /* 195 */ {"RANK",           1, false, false, -1},
    /* 196 */ {"ROWS",           1, false, false, -1},
    /* 197 */ {"COLS",           1, false, false, -1},
    /* 198 */ {"BALANCE",        1, false, false, -1},
    /* 199 */ {"CHARPOLY",       1, false, false, -1},
    /* 200 */ {"EIGENVAL",       1, false, false, -1},
    /* 201 */ {"EIG",            1, false, false, -1},
    /* 202 */ {"SVD",            1, false, false, -1},
    /* 203 */ {"PINV",           1, false, false, -1},
    /* 204 */ {"COND",           1, false, false, -1},
    /* 205 */ {"ASC",            1, false, false, -1},
    /* 206 */ {"CHR",            1, false, false, -1},
    /* 207 */ {"UPCASE",         1, false, false, -1},
    /* 208 */ {"STR",            1, false, false, -1},
    /* 209 */ {"VAL",            1, false, false, -1},
    /* 210 */ {"PRECISION",      1, false, false, -1},
    /* 211 */ {"SETINTOL",       1, false, false, -1},
    /* 212 */ {"SETINDEPTH",     1, false, false, -1},
    /* 213 */ {"SETSOLVETOL",    1, false, false, -1},
    /* 214 */ {"WAIT",           1, false, false, -1},
    /* 215 */ {"SETCOLOR",       1, false, false, -1},
    /* 216 */ {"SETBKCOLOR",     1, false, false, -1},
    /* 217 */ {"AXISCOLOR",      1, false, false, -1},
    /* 218 */ {"LINESTYLE",      1, false, false, -1},
    /* 219 */ {"SETMATRIXTOL",   1, false, false, -1},
    /* 220 */ {"|",              2, false, false,  5},
    /* 221 */ {"AND",            2, false, false,  4},
    /* 222 */ {"OR",             2, false, false,  4},
    /* 223 */ {"XOR",            2, false, false,  4},
    /* 224 */ {"<",              2, false, false,  3},
    /* 225 */ {">",              2, false, false,  3},
    /* 226 */ {"\xF3",           2, false, false,  3},  // ≤
    /* 227 */ {"<=",             2, true,  false,  3},  // alias of ≤
    /* 228 */ {"\xF2",           2, false, false,  3},  // ≥
    /* 229 */ {">=",             2, true,  false,  3},  // alias of ≥
    /* 230 */ {"==",             2, false, false,  3},
    /* 231 */ {"<>",             2, false, false,  3},
    /* 232 */ {"+",              2, false, false,  2},
    /* 233 */ {"-",              2, false, false,  2},
    /* 234 */ {"*",              2, false, false,  1},
    /* 235 */ {"/",              2, false, false,  1},
    /* 236 */ {"\\",             2, false, false,  1},  // backslash
    /* 237 */ {"./",             2, false, false,  1},
    /* 238 */ {".*",             2, false, false,  1},
    /* 239 */ {"ATAN2",          2, false, false,  0},
    /* 240 */ {"ROOT",           2, false, false,  0},
    /* 241 */ {"DIV",            2, false, false,  1},
    /* 242 */ {"MOD",            2, false, false,  1},
    /* 243 */ {"^",              2, false, false,  0},
    /* 244 */ {"BINOM",          2, false, false, -1},
    /* 245 */ {"POS",            2, false, false, -1},
    /* 246 */ {"TEXTCOLOR",      3, false, true,  -1},
    /* 247 */ {"WINDOW",         4, false, true,  -1},
    /* 248 */ {"WI",             4, true,  false, -1},  // alias of WINDOW
    // ORDER: follows OperatorNumber.
};
// clang-format on
static_assert(std::size(OperatorTable) == OperatorRowCount);
static_assert(OP_WI == OperatorRowCount - 1);

// The operator number of `name`, or 0 when it is no built-in word. At most
// the first 34 characters are looked at; they are compared exactly (the
// tokenizer upper-cases first, so "sin" is not SIN) with rows 248 down to 1,
// and the first equal row wins. An alias answers with the row before it, so
// "SUM" gives OP_SIGMA and "<=" gives OP_LE. Row 0 is never compared: a
// typed NO_OP is an ordinary name.
int LookupOperator(std::string_view name);

// Row access by operator number. A number outside 0..248 reads as an empty
// row: name "", count 0, no marks, precedence -1.
const char* OperatorName(int op);
int OperatorCount(int op);
bool IsAliasRow(int op);
bool IsCommandRow(int op);
int DisplayPrecedence(int op);  // 0..5 for rows 220..243, else -1

// Groups by number, which the order of the rows carries.
// Commands, special-argument functions and statements, 1..96: the
// interpreter hands the whole cell to the operation, which evaluates its
// own operands.
constexpr bool IsSpecialArgumentOp(int op) { return op >= OP_TABLE && op <= OP_FUNCTION; }
// Statement keywords, END..FUNCTION (78..96), recognised as the first token
// of an entry.
constexpr bool IsStatementKeyword(int op) { return op >= OP_END && op <= OP_FUNCTION; }
// No operands, ERASE..MATRIXTOL (97..146): settings commands, constants,
// colour names, window bounds and tolerances.
constexpr bool IsNoOperandOp(int op) { return op >= OP_ERASE && op <= OP_MATRIXTOL; }
// One operand evaluated before the operation, NOT..SETMATRIXTOL (147..219).
constexpr bool IsOneOperandOp(int op) { return op >= OP_NOT && op <= OP_SETMATRIXTOL; }
// Two operands, | to POS (220..245). TEXTCOLOR and WINDOW (246, 247) take
// three and four.
constexpr bool IsTwoOperandOp(int op) { return op >= OP_BAR && op <= OP_POS; }
// Binary operators that end an implicit multiplication: | to / (220..235)
// and DIV, MOD, ^ (241..243).
constexpr bool StopsImplicitProduct(int op) {
  return (op >= OP_BAR && op <= OP_DIVIDE) || (op >= OP_DIV && op <= OP_POWER);
}
