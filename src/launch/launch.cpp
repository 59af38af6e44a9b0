#include "launch/launch.h"

namespace pelox::launch {

LaunchResult Launch(const textfiles::EmulatorModel&, const std::string&, const Controls&) {
    return {};
}

} // namespace pelox::launch
