#include "platform/own_output.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace pelox::platform {

using Clock = std::chrono::steady_clock;

struct OwnOutput::State {
    std::function<std::size_t(std::string_view)> writeSome;
    std::size_t bound;
    std::chrono::milliseconds patience;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::string waiting;      // not yet taken by the thread
    std::size_t handLeft = 0; // taken by the thread and not yet written
    bool finishing = false;
    bool gone = false; // the output is gone, or given up on at the end
    std::size_t dropped = 0;
    Clock::time_point taking = Clock::now(); // the output last took bytes, or had none to take

    bool idle() const { return waiting.empty() && handLeft == 0; }
    bool stalled() const { return !idle() && Clock::now() - taking >= patience; }
    void run();
};

namespace {

// Written in pieces small enough that a slow reader is seen to take some.
constexpr std::size_t Piece = 4096;

} // namespace

// Takes all that waits at once and writes it in pieces, so the caller never waits for more than
// a moment of the lock however much waits.
void OwnOutput::State::run() {
    std::unique_lock<std::mutex> held(lock);
    std::string inHand;
    for (;;) {
        changed.wait(held, [&] { return gone || !waiting.empty() || finishing; });
        if (gone || waiting.empty())
            break; // given up on, or finished with nothing left
        inHand.clear();
        inHand.swap(waiting);
        handLeft = inHand.size();
        held.unlock();
        std::size_t done = 0;
        bool taken = true;
        while (done < inHand.size()) {
            const std::size_t step = writeSome(
                std::string_view(inHand).substr(done, std::min(Piece, inHand.size() - done)));
            const std::lock_guard<std::mutex> noted(lock);
            if (step == 0 || gone) {
                taken = step != 0;
                break;
            }
            done += step;
            handLeft -= step;
            taking = Clock::now();
        }
        held.lock();
        if (!taken && !gone) { // the output is gone: nothing more reaches it
            gone = true;
            dropped += handLeft + waiting.size();
            waiting.clear();
        }
        handLeft = 0;
        changed.notify_all();
    }
    handLeft = 0;
    changed.notify_all();
}

OwnOutput::OwnOutput(std::function<std::size_t(std::string_view)> writeSome, std::size_t bound,
                     std::chrono::milliseconds patience)
    : state_(std::make_shared<State>()) {
    state_->writeSome = std::move(writeSome);
    state_->bound = bound;
    state_->patience = patience;
    try {
        std::thread([state = state_] { state->run(); }).detach();
    } catch (const std::system_error&) {
        state_->gone = true; // without a thread nothing can be written without waiting
    }
}

OwnOutput::~OwnOutput() {
    if (!finished_)
        finish();
}

void OwnOutput::put(std::string_view bytes) {
    const std::lock_guard<std::mutex> held(state_->lock);
    if (state_->gone || state_->finishing || state_->stalled()) {
        state_->dropped += bytes.size();
        return;
    }
    if (state_->idle())
        state_->taking = Clock::now(); // patience counts from here
    state_->waiting.append(bytes);
    state_->changed.notify_all();
}

bool OwnOutput::full() const {
    const std::lock_guard<std::mutex> held(state_->lock);
    return !state_->gone && state_->waiting.size() >= state_->bound && !state_->stalled();
}

std::size_t OwnOutput::finish() {
    finished_ = true;
    std::unique_lock<std::mutex> held(state_->lock);
    state_->finishing = true;
    state_->changed.notify_all();
    while (!state_->gone && !state_->idle()) {
        if (state_->stalled()) {
            // its thread may stay in its write until the reader takes it or the process ends
            state_->dropped += state_->waiting.size() + state_->handLeft;
            state_->waiting.clear();
            state_->gone = true;
            state_->changed.notify_all();
            break;
        }
        state_->changed.wait_until(held, state_->taking + state_->patience);
    }
    return state_->dropped;
}

} // namespace pelox::platform
