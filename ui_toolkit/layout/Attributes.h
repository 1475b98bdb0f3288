#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "ui_toolkit/layout/Token.h"

namespace tavrel::Layout
{

class Section;

/** One markup attribute: reads the expanded value tokens (brackets included) and changes the
    section or its arranger. Value faults are reported as diagnostics and the attribute then applies
    its fallback value, or nothing where no value was written at all; nothing is thrown.
    Stateless; message thread only. */
struct Attribute
{
    virtual ~Attribute() = default;

    /** nameToken's text is the attribute's name and its line the line of most diagnostics. */
    virtual void apply (Section& section, const Token& nameToken, const std::vector<Token>& values) = 0;
};

struct MarginAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct PaddingAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct SizeAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct RelativeSizeAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct DimensionAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct RelativeDimensionAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct JustificationAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct VisibilityAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct ArrangeAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct ChildSpacerSizeAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };
struct ChildSpacerPlacementAttribute : Attribute { void apply (Section&, const Token&, const std::vector<Token>&) override; };

using AttributeTable = std::map<std::string, std::unique_ptr<Attribute>>;

/** The 25 attribute names and their objects, built once on first use (thread-safe). */
const AttributeTable& getAttributes();

//==============================================================================
// Value parsers. Numbers are read and written in the classic "C" locale. line is the attribute
// name's line and name its name, for the diagnostics.

/** One number (int or float) from a token. A text that does not read as a number is an error and
    gives 0; one that reads but does not print back the same ("12px", "1.0") is a warning and the
    number read is used. Diagnostics name the constant the token came from. */
template <typename T> T parseScalar (const Token& token);

/** A plain word gives one number; "[" numbers "]" give a list ("[]" an empty one). */
template <typename T> std::vector<T> parseVector (const std::vector<Token>& values, int line);

/** One element v gives (v, v), two give (a, b); any other count is an error and gives (0, 0). */
template <typename T> juce::Point<T> parsePair (const std::vector<Token>& values, int line, const std::string& name);

/** Exactly one element; another count is an error, and the first element (if any) is used. */
template <typename T> std::optional<T> parseSingle (const std::vector<Token>& values, int line, const std::string& name);

/** One element v gives [v, v], two give [a, max (a, b)]; any other count is an error and gives [0, 0]. */
juce::Range<int> parseIntRange (const std::vector<Token>& values, int line, const std::string& name);

/** One element: all sides; [a b]: left and right a, top and bottom b; four: top, left, bottom,
    right. Any other count is an error and gives 0 on all sides. */
juce::BorderSize<int> parseBorder (const std::vector<Token>& values, int line, const std::string& name);

} // namespace tavrel::Layout
