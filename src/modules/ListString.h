// ListString: the list and string module: sums, products, list and string functions.
#pragma once

void InitListStringModule();
