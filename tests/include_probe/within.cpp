// Built by the test IncludesWithinThePicture: the launcher's core reaches what it links.
#include "launchfile/command_file.h"
#include "platform/folders.h"
