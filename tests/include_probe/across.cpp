// Built by the test AnIncludeAcrossThePictureFails: the launcher links no controls, so their
// header is out of its reach.
#include "controls/controls.h"
