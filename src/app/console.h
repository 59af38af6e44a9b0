#pragma once

namespace pelox::app {

// pelox.exe is a program of the window kind, which Windows starts without a console: started
// from one, it takes its parent's, so what it writes on standard output and standard error is
// seen there. Elsewhere the program has its terminal already (console_<system>.cpp).
void attachParentConsole();

} // namespace pelox::app
