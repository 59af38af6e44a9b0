/*
 * Ties each operation to the failure mode its steps use, and passes the result of a launch on to
 * the host.
 */
#include "frontend/front_end.h"

#include "launch/launch.h"

namespace pelox::frontend {

FrontEnd::FrontEnd(Controls& controls, Host& host) : controls_(controls), host_(host) {
    connectHandlers();
}

FrontEnd::Operation::Operation(FrontEnd& frontEnd, Steps::Mode mode)
    : frontEnd_(frontEnd), steps_(mode), outer_(frontEnd.active_) {
    // Operations can nest: outer_ holds the steps in force before, and the destructor puts them
    // back, also when an exception leaves the scope.
    frontEnd_.active_ = &steps_;
}

FrontEnd::Operation::~Operation() {
    frontEnd_.active_ = outer_;
}

// What GO found may come later, from the reader: by then this front end may be gone.
void FrontEnd::launch() {
    asFrontEndError([&] {
        launch::launch(
            state_, state_.EmuDir, controls_,
            [alive = std::weak_ptr<FrontEnd*>(self_)](const launch::LaunchResult& result) {
                // self_ goes with the front end, so the lock then gives null and the result is
                // dropped.
                const auto frontEnd = alive.lock();
                if (!frontEnd)
                    return;
                using Outcome = launch::LaunchResult::Outcome;
                if (result.outcome == Outcome::Failed)
                    (*frontEnd)->host_.tellUser(result.message);
                if (result.outcome == Outcome::Started && result.reportChannel >= 0)
                    (*frontEnd)->host_.watchLaunch(result.reportChannel);
            });
    });
}

} // namespace pelox::frontend
