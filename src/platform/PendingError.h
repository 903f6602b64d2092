// PendingError: the pending error of a run, which every layer sets and
// reads. The first error wins: SetError keeps it until the main loop
// clears ErrorText at the top of its next pass.
#pragma once

#include <string>
#include <string_view>

constexpr int MaxTextLength = 255;  // strings are length-prefixed, up to 255 characters

extern std::string ErrorText;  // the pending error; empty while none is pending

// Keeps the first error of a run: sets ErrorText (cut to 255 characters)
// only while no error is pending. Writes nothing on the screen.
void SetError(std::string_view text);
inline bool ErrorPending() { return !ErrorText.empty(); }
