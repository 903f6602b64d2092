/*
 * Holds the run's shared notices and flags, initially empty or false.
 */
#include "platform/RunSignals.h"

std::string NoticeText;
std::string ResultNotice;
bool Interrupted = false;
bool BatchMode = false;
bool TraceOn = false;
