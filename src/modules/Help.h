// Help: the help module (F1).
#pragma once

void InitHelpModule();
