#include "error/programming_error.h"

// Linked into every test program: a programming error caught at a boundary aborts the test.
namespace {
[[maybe_unused]] const bool fatal = (pelox::makeProgrammingErrorsFatal(), true);
}
