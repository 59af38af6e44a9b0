/*
 * Ties the front end to its controls, keeps the steps of nested operations as a stack linked
 * through outer_, and passes the outcome of a launch to the host.
 */
#include "frontend/front_end.h"

#include "launch/launch.h"

namespace pelox::frontend {

FrontEnd::FrontEnd(Controls& controls, Host& host) : controls_(controls), host_(host) {
    connectHandlers();
}

FrontEnd::Operation::Operation(FrontEnd& frontEnd, Steps::Mode mode)
    : frontEnd_(frontEnd), steps_(mode), outer_(frontEnd.active_) {
    frontEnd_.active_ = &steps_;
}

FrontEnd::Operation::~Operation() {
    // Operations must end in the reverse order of their start; the outermost puts back null, and
    // steps() then falls back to reporting_.
    frontEnd_.active_ = outer_;
}

void FrontEnd::launch() {
    asFrontEndError([&] {
        const launch::LaunchResult result = launch::launch(state_, state_.EmuDir, controls_);
        using Outcome = launch::LaunchResult::Outcome;
        if (result.outcome == Outcome::Failed)
            host_.tellUser(result.message);
        if (result.outcome == Outcome::Started && result.reportChannel >= 0)
            host_.watchLaunch(result.reportChannel);
    });
}

} // namespace pelox::frontend
