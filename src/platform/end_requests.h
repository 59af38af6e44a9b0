#pragma once

#include <cstdint>

// The ends of the program asked for from outside its window: TERM, INT and HUP on POSIX (a kill,
// Ctrl+C in its terminal, the terminal closed), the closing of the console it was started from on
// Windows. Each is only noted where it arrives, never acted on there: the window watches the note
// in its event loop and closes as its close button does.
namespace pelox::platform {

// Starts noting them for the rest of the process; one that comes before the window watches waits
// in the note. An end the program was started to ignore (nohup, a background job) stays ignored.
// Called once, before any thread starts. Throws PlatformError when it cannot.
void noteEndRequests();

// What the event loop watches: a descriptor that becomes readable (POSIX) or an event that is
// set (Windows) once an end was asked for; -1 before noteEndRequests.
std::intptr_t endRequestHandle();

// Clears the note without waiting; true when an end was asked for since the last call.
bool takeEndRequests();

} // namespace pelox::platform
