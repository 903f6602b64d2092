// RunEntry: runs a compiled entry of the calculator window.
#pragma once

struct EditLine;

// Shows the Working line, runs the entry's code and fills ResultLabel and
// ResultValue; errors are left in ErrorText.
void RunEntry(EditLine* entry);
