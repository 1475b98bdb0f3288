#pragma once

#include <string>
#include <vector>

namespace tavrel
{

/** Converts between two representations of a value, such as a list index and its text, or a text
    and a number. Each direction reports with its result whether it could convert; on false the
    output is left as it was. Each implementation states which threads may call it.
*/
template <typename First, typename Second>
class ValueConverter
{
public:
    virtual ~ValueConverter() = default;

    /** First to second: true and the converted value in `out`, or false. */
    virtual bool convert (const First& in, Second& out) const = 0;

    /** Second to first: true and the converted value in `out`, or false. */
    virtual bool convertBack (const Second& in, First& out) const = 0;
};

/** An index into an owned list of texts and the text at that index. Immutable after construction,
    so any thread may use it. */
class StringListConverter : public ValueConverter<int, std::string>
{
public:
    explicit StringListConverter (std::vector<std::string> texts);

    /** The text at the index; false for any index outside the list. */
    bool convert (const int& index, std::string& text) const override;

    /** The index of the first text that equals `text` exactly (case included); false when none does. */
    bool convertBack (const std::string& text, int& index) const override;

    const std::vector<std::string>& getTexts() const noexcept { return texts; }

private:
    std::vector<std::string> texts;
};

} // namespace tavrel
