#include "app/console.h"

namespace pelox::app {

void attachParentConsole() {}

} // namespace pelox::app
