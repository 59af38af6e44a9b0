/*
 * Turns the exception being handled into text by throwing it again and catching it by type, so a
 * reason can be had only while a catch is still running. One flag, shared by the whole program,
 * decides whether a report ends in an abort.
 */
#include "error/programming_error.h"

#include "error/error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace pelox {

namespace {

std::atomic<bool> fatal{false};

std::string whatOfCurrent() {
    try {
        // With no exception under way this would end in std::terminate, so the report checks
        // std::current_exception first.
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

} // namespace

void reportProgrammingError(std::string_view program, std::string_view where) noexcept {
    std::string line;
    try {
        line = std::string(program) + ": programming error in " + std::string(where) + ": " +
               (std::current_exception() ? whatOfCurrent() : std::string("no exception"));
    } catch (...) { // no memory even for the line: say what can be said
        line = "programming error";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (fatal.load())
        std::abort();
}

std::string reasonOfCaught(std::string_view program, std::string_view where) {
    try {
        throw;
    } catch (const Error& error) {
        return error.what();
    } catch (const std::bad_alloc&) {
        return "out of memory"; // a failure of the system, no fault of the code
    } catch (...) {
        // Once programming errors are fatal this aborts, and no reason is returned.
        reportProgrammingError(program, where);
        return whatOfCurrent();
    }
}

void makeProgrammingErrorsFatal() noexcept {
    fatal.store(true);
}

} // namespace pelox
