/*
 * Holds the pending error; setting an empty text leaves none pending.
 */
#include "platform/PendingError.h"

std::string ErrorText;

void SetError(std::string_view text) {
  if (!ErrorText.empty())
    return;
  ErrorText.assign(text.substr(0, MaxTextLength));
}
