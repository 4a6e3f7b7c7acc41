#pragma once

// Makes the settings panel's painted controls known to assistive technology by what they are: a
// switch is a check box that says whether it is on and toggles, a slider says its value and its
// range and takes a new one, a segmented control says the segment chosen and steps to the next.
// Each is named by its setting (the row's title, given as the widget's accessible name). Safe to
// call more than once.
namespace settingsui {
void installAccessibility();
}
