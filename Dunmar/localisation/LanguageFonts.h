#pragma once

#include <string>

// Whether the fonts installed here show a language: every character of its table's texts and of its
// name that English does not use is in some font. Without one every label of it would be boxes.
// English is always shown: every text falls back to it. Asked once per language and kept.
bool fontsShowLanguage(const std::string& code);
