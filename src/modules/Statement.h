// Statement: the statement module: procedures, functions and their statements.
#pragma once

void InitStatementModule();
