/*
 * Holds the one routine record the compilers share.
 */
#include "compile/ModuleCompilers.h"

// Static storage leaves its pointers null until filled.
ModuleCompilerRoutines ModuleCompilers;
