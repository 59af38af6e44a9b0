#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pelox::window {

// Text boxes show a control's bytes and hand back what the user typed. A byte that is no part
// of a UTF-8 sequence is shown as a lone surrogate (U+DC80 to U+DCFF) and turns back into that
// byte, so editing a folder named in another encoding keeps the rest of its name as it was.
QString textOfBytes(std::string_view bytes);
std::string bytesOfText(const QString& text);

} // namespace pelox::window
