#include "frontend/front_end.h"

namespace pelox::frontend {

FrontEnd::FrontEnd(Controls& controls, Host& host) : controls_(controls), host_(host) {}

void FrontEnd::startUp() {}
void FrontEnd::saveSettings() {}
void FrontEnd::saveAndEnd() { host_.endProgram(); }
void FrontEnd::nextEmulator() {}
void FrontEnd::previousEmulator() {}
void FrontEnd::nextPage() {}
void FrontEnd::previousPage() {}
void FrontEnd::launch() {}

} // namespace pelox::frontend
