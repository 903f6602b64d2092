// Utility: the utility module: TABLE, FORGET, RANDOM and the small commands.
#pragma once

void InitUtilityModule();
