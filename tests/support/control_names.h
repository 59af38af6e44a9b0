#pragma once

#include "controls/controls.h"

// The tests name the window's controls as the front end does, without their namespace.
namespace pelox::test {

using controls::CheckBox;
using controls::Controls;
using controls::DriveList;
using controls::FolderList;
using controls::ListBox;
using controls::TextBox;

} // namespace pelox::test
