#pragma once

#include <QComboBox>
#include <string>
#include <vector>

namespace pelox::window {

// Shows items in box, refilling it only when they changed, so an open drop-down stays put.
void showItems(QComboBox& box, const std::vector<std::string>& items);

} // namespace pelox::window
