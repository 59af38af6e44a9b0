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
    std::string waiting;  // not yet taken by the thread
    bool writing = false; // the thread has bytes in hand
    bool finishing = false;
    bool gone = false; // the output is gone, or given up on at the end
    std::size_t dropped = 0;
    Clock::time_point taking = Clock::now(); // the output last took bytes, or had none to take

    bool idle() const { return waiting.empty() && !writing; }
    bool stalled() const { return !idle() && Clock::now() - taking >= patience; }
    void run();
};

namespace {

// Written in pieces small enough that a slow reader is seen to take some.
constexpr std::size_t Piece = 4096;

} // namespace

void OwnOutput::State::run() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        changed.wait(held, [&] { return gone || !waiting.empty() || finishing; });
        if (gone || waiting.empty())
            break; // given up on, or finished with nothing left
        std::string piece = waiting.substr(0, Piece);
        waiting.erase(0, piece.size());
        writing = true;
        held.unlock();
        std::size_t written = 0;
        while (written < piece.size()) {
            const std::size_t step = writeSome(std::string_view(piece).substr(written));
            if (step == 0)
                break;
            written += step;
            const std::lock_guard<std::mutex> noted(lock);
            taking = Clock::now();
        }
        held.lock();
        writing = false;
        if (written < piece.size() && !gone) { // the output is gone: nothing more reaches it
            gone = true;
            dropped += piece.size() - written + waiting.size();
            waiting.clear();
        }
        changed.notify_all();
    }
    writing = false;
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
            state_->dropped += state_->waiting.size();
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
