// Every test and benchmark program runs with the modules connected to the
// seams of the layers below them, as the program's start-up connects them,
// whether or not it runs the start-up itself.
#include "modules/Modules.h"

namespace {
const bool Connected = (ConnectModules(), true);
}  // namespace
