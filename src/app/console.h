#pragma once

namespace pelox::app {

// pelox.exe is a program of the window kind, which Windows starts without a console: started
// from one, it takes its parent's, so what it writes on standard output and standard error is
// seen there. Elsewhere the program has its terminal already.
#ifdef _WIN32
void attachParentConsole();
#else
inline void attachParentConsole() {}
#endif

} // namespace pelox::app
