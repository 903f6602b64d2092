/*
 * Holds the evaluator's shared table of module calls.
 */
#include "interp/Dispatch.h"

// Static storage, so null pointers until filled.
ModuleServices Services;
