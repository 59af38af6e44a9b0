/*
 * Gives the known failures of a step one type, FrontEndError, and lets others through.
 */
#include "frontend/front_end_error.h"

#include "textfiles/file_error.h"

#include <filesystem>
#include <new>

namespace pelox::frontend {

void asFrontEndError(const std::function<void()>& part) {
    try {
        part();
    } catch (const FrontEndError&) {
        // Must come before the Error handler: a FrontEndError is an Error too, and that handler
        // would turn a FileLeftAlone into a plain FrontEndError.
        throw;
    } catch (const textfiles::FileTooLarge& error) {
        throw FileLeftAlone(std::string(error.what()) + "; Pelox leaves it as it is");
    } catch (const Error& error) {
        throw FrontEndError(error.what());
    } catch (const std::bad_alloc&) {
        throw FrontEndError("out of memory");
    } catch (const std::filesystem::filesystem_error& error) {
        throw FrontEndError(error.what());
    }
}

} // namespace pelox::frontend
