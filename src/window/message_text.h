#pragma once

#include <QString>
#include <string>

namespace pelox::window {

// A message as a message box shows it, in rich text. A box breaks lines at blanks and after a
// "/", so a path would be broken where its folders meet: a line holding a path is never broken,
// and one too long for that puts each path on a line of its own. A message of many lines keeps
// its first and its last ones, so the box fits on the screen; whole says it lost none.
struct BoxText {
    QString text;
    bool whole = true;
};
BoxText boxText(const std::string& message);

} // namespace pelox::window
