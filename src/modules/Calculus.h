// Calculus: the calculus module: numerical differentiation and integration (DIF, DIFFG, IN, FIN, INTEG).
#pragma once

void InitCalculusModule();
