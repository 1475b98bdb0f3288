/*
 * Maps an index to the text at that position in the owned list and back, leaving the output
 * untouched on failure.
 */
#include "ui_toolkit/state/ValueConverter.h"

#include <algorithm>

namespace tavrel
{

StringListConverter::StringListConverter (std::vector<std::string> textsToUse)
    : texts (std::move (textsToUse))
{
}

bool StringListConverter::convert (const int& index, std::string& text) const
{
    // Rejects negative indices before the size_t comparison.
    if (index < 0 || (size_t) index >= texts.size())
        return false;

    text = texts[(size_t) index];
    return true;
}

bool StringListConverter::convertBack (const std::string& text, int& index) const
{
    // Linear search where the first match wins: {"a","b","a"} with "a" gives index 0.
    const auto found = std::find (texts.begin(), texts.end(), text);

    if (found == texts.end())
        return false;

    index = (int) std::distance (texts.begin(), found);
    return true;
}

} // namespace tavrel
