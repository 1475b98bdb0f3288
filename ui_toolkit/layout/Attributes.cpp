/*
 * Parses the value tokens of layout attributes and applies them to a Section. Value lists go
 * through parseVector, which reads a bare word or a bracketed list, and are then shaped into
 * scalars, pairs, ranges or borders. Each attribute class covers a family of names and picks the
 * Section setter by the attribute's name from a static table. getAttributes builds a single table
 * that maps every attribute name to an instance of its class. Problems are logged with the source
 * line, and parsing carries on with a fallback value.
 */
#include "ui_toolkit/layout/Attributes.h"

#include <locale>
#include <sstream>

#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Section.h"

namespace tavrel::Layout
{

namespace
{
    template <typename T> const char* typeName();
    template <> const char* typeName<int>() { return "int"; }
    template <> const char* typeName<float>() { return "float"; }

    std::string origin (const Token& token)
    {
        return token.constantName.empty() ? std::string() : " (constant '" + token.constantName + "')";
    }

    void reportCount (int line, const std::string& what)
    {
        logDiagnostic ("invalid element count for " + what, line, true);
    }

    std::string quoted (const std::string& name)
    {
        return "'" + name + "'";
    }

    // Looks up the text of a one-name value; reports a wrong count, and gives null when there is
    // no value token at all.
    const Token* singleName (const std::vector<Token>& values, int line, const std::string& what)
    {
        // A wrong count is reported, but the first token is still used: "left right" logs a count
        // error and then applies "left".
        if (values.size() != 1)
            reportCount (line, what);

        return values.empty() ? nullptr : &values.front();
    }

    BasicArranger* basicArrangerOf (Section& section, const Token& nameToken)
    {
        // This also gives null when the section has no arranger at all, because dynamic_cast of a
        // null pointer yields null.
        auto* arranger = dynamic_cast<BasicArranger*> (section.getArranger());

        if (arranger == nullptr)
            logDiagnostic ("setting '" + nameToken.text + "' is only supported if the Section has an arranger of type BasicArranger",
                           nameToken.line, false);

        return arranger;
    }

    // Calls the section's setter for an attribute name of a family that shares one struct.
    template <typename Setter, typename... Values>
    void callSetter (const std::map<std::string, Setter>& setters, Section& section, const std::string& name, Values... values)
    {
        const auto it = setters.find (name);
        jassert (it != setters.end()); // the attribute table names only what the setters hold

        // This check is kept because jassert does nothing in release builds.
        if (it != setters.end())
            (section.*(it->second)) (values...);
    }
} // namespace

//==============================================================================
template <typename T>
T parseScalar (const Token& token)
{
    std::istringstream in (token.text);
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    in.imbue (std::locale::classic());
    T value {};
    in >> value;

    // This fails when no number can be read, for example "abc", and then 0 is returned after the
    // diagnostic.
    if (in.fail())
    {
        logDiagnostic ("value '" + token.text + "'" + origin (token) + " could not be parsed as " + typeName<T>(), token.line, true);
        return T (0);
    }

    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << value;

    // The round trip catches trailing text and lossy reads. For int, "3.7" reads 3 and prints "3",
    // and "12px" reads 12; both are warned about. For float, "1.50" prints "1.5" and also warns,
    // even though the value is exact.
    if (out.str() != token.text)
        logDiagnostic ("value '" + token.text + "'" + origin (token) + " may be parsed incorrectly to (" + typeName<T>() + ")" + out.str(),
                       token.line, false);

    return value;
}

template <typename T>
std::vector<T> parseVector (const std::vector<Token>& values, int line)
{
    if (values.empty())
    {
        logDiagnostic ("no value tokens for vector", 0, true);
        return {};
    }

    // A single token is parsed as a scalar even when it is not a word; the diagnostic is logged
    // first.
    if (values.size() == 1)
    {
        if (! values.front().is (Token::word))
            logDiagnostic ("expected scalar", line, true);

        return { parseScalar<T> (values.front()) };
    }

    // Tokens between the brackets are each parsed, so "[ 1 2 ]" gives {1, 2} and "[ ]" gives an
    // empty vector.
    if (! values.front().is (Token::openBracket) || ! values.back().is (Token::closeBracket))
    {
        logDiagnostic ("expected square brackets", line, true);
        return {};
    }

    std::vector<T> result;

    for (auto it = values.begin() + 1; it != values.end() - 1; ++it)
        result.push_back (parseScalar<T> (*it));

    return result;
}

template <typename T>
juce::Point<T> parsePair (const std::vector<Token>& values, int line, const std::string& name)
{
    const auto v = parseVector<T> (values, line);

    // One value is mirrored: "5" gives (5, 5), and "[3 4]" gives (3, 4). Any other count is
    // reported and gives (0, 0).
    if (v.size() == 1)
        return { v[0], v[0] };

    if (v.size() == 2)
        return { v[0], v[1] };

    reportCount (line, quoted (name));
    return {};
}

template <typename T>
std::optional<T> parseSingle (const std::vector<Token>& values, int line, const std::string& name)
{
    const auto v = parseVector<T> (values, line);

    // Only an empty result gives nullopt, which lets callers skip the setter. "[7 8]" is reported
    // but still yields 7.
    if (v.size() != 1)
        reportCount (line, quoted (name));

    if (v.empty())
        return std::nullopt;

    return v.front();
}

juce::Range<int> parseIntRange (const std::vector<Token>& values, int line, const std::string& name)
{
    const auto v = parseVector<int> (values, line);

    if (v.size() == 1)
        return { v[0], v[0] };

    // The end is raised to at least the start, so "[5 2]" becomes 5..5.
    if (v.size() == 2)
        return { v[0], juce::jmax (v[0], v[1]) };

    reportCount (line, quoted (name));
    return {};
}

juce::BorderSize<int> parseBorder (const std::vector<Token>& values, int line, const std::string& name)
{
    const auto v = parseVector<int> (values, line);

    switch (v.size())
    {
        case 1: return juce::BorderSize<int> (v[0]);
        // Two values are horizontal then vertical: "[4 8]" sets left and right to 4 and top and
        // bottom to 8. Four values go in BorderSize's order of top, left, bottom, right. Three
        // values are reported and give a zero border.
        case 2: return { v[1], v[0], v[1], v[0] };
        case 4: return { v[0], v[1], v[2], v[3] };
        default: break;
    }

    reportCount (line, quoted (name));
    return {};
}

// Explicit instantiations make the int and float versions of these templates available to other
// translation units; other types would not link.
template int parseScalar<int> (const Token&);
template float parseScalar<float> (const Token&);
template std::vector<int> parseVector<int> (const std::vector<Token>&, int);
template std::vector<float> parseVector<float> (const std::vector<Token>&, int);
template juce::Point<int> parsePair<int> (const std::vector<Token>&, int, const std::string&);
template juce::Point<float> parsePair<float> (const std::vector<Token>&, int, const std::string&);
template std::optional<int> parseSingle<int> (const std::vector<Token>&, int, const std::string&);
template std::optional<float> parseSingle<float> (const std::vector<Token>&, int, const std::string&);

//==============================================================================
void MarginAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    section.setMargin (parseBorder (values, nameToken.line, nameToken.text));
}

void PaddingAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    section.setPadding (parseBorder (values, nameToken.line, nameToken.text));
}

void SizeAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    using Setter = void (Section::*) (int, int);
    static const std::map<std::string, Setter> setters {
        { "size", &Section::setSize },
        { "minSize", &Section::setMinSize },
        { "maxSize", &Section::setMaxSize },
    };

    const auto size = parsePair<int> (values, nameToken.line, nameToken.text);
    // On a bad count parsePair yields (0, 0), and the setter still runs with it.
    callSetter (setters, section, nameToken.text, size.x, size.y);
}

void RelativeSizeAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    using Setter = void (Section::*) (float, float);
    static const std::map<std::string, Setter> setters {
        { "relativeSize", &Section::setRelativeSize },
        { "minRelativeSize", &Section::setMinRelativeSize },
        { "maxRelativeSize", &Section::setMaxRelativeSize },
    };

    const auto size = parsePair<float> (values, nameToken.line, nameToken.text);
    callSetter (setters, section, nameToken.text, size.x, size.y);
}

void DimensionAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    using Setter = void (Section::*) (int);
    static const std::map<std::string, Setter> setters {
        { "width", &Section::setWidth },
        { "minWidth", &Section::setMinWidth },
        { "maxWidth", &Section::setMaxWidth },
        { "height", &Section::setHeight },
        { "minHeight", &Section::setMinHeight },
        { "maxHeight", &Section::setMaxHeight },
    };

    // The setter is skipped only when there is no value at all.
    if (const auto value = parseSingle<int> (values, nameToken.line, nameToken.text))
        callSetter (setters, section, nameToken.text, *value);
}

void RelativeDimensionAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    using Setter = void (Section::*) (float);
    static const std::map<std::string, Setter> setters {
        { "relativeWidth", &Section::setRelativeWidth },
        { "minRelativeWidth", &Section::setMinRelativeWidth },
        { "maxRelativeWidth", &Section::setMaxRelativeWidth },
        { "relativeHeight", &Section::setRelativeHeight },
        { "minRelativeHeight", &Section::setMinRelativeHeight },
        { "maxRelativeHeight", &Section::setMaxRelativeHeight },
    };

    if (const auto value = parseSingle<float> (values, nameToken.line, nameToken.text))
        callSetter (setters, section, nameToken.text, *value);
}

void JustificationAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    static const std::map<std::string, int> names {
        { "left", juce::Justification::left },
        { "right", juce::Justification::right },
        { "horizontallyCentred", juce::Justification::horizontallyCentred },
        { "top", juce::Justification::top },
        { "topLeft", juce::Justification::topLeft },
        { "topRight", juce::Justification::topRight },
        { "centredTop", juce::Justification::centredTop },
        { "bottom", juce::Justification::bottom },
        { "bottomLeft", juce::Justification::bottomLeft },
        { "bottomRight", juce::Justification::bottomRight },
        { "centredBottom", juce::Justification::centredBottom },
        { "verticallyCentred", juce::Justification::verticallyCentred },
        { "centredLeft", juce::Justification::centredLeft },
        { "centredRight", juce::Justification::centredRight },
        { "centred", juce::Justification::centred },
    };

    const auto* value = singleName (values, nameToken.line, "juce::Justification");

    if (value == nullptr)
        return;

    const auto it = names.find (value->text);

    if (it == names.end())
        logDiagnostic ("invalid value '" + value->text + "' for juce::Justification", value->line, true);

    // An unknown name is reported and still sets justification 0, so any earlier value is replaced
    // rather than kept.
    section.setJustification (it != names.end() ? it->second : 0);
}

void VisibilityAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    static const std::map<std::string, int> names {
        { "visible", visible },
        { "hidden", hidden },
        { "collapsed", collapsed },
    };

    const auto* value = singleName (values, nameToken.line, "tavrel::Layout::Visibility");

    if (value == nullptr)
        return;

    const auto it = names.find (value->text);

    if (it == names.end())
        logDiagnostic ("invalid value '" + value->text + "' for tavrel::Layout::Visibility", value->line, true);

    // As with justification, an unknown name falls back to visible instead of leaving the
    // visibility unchanged.
    section.setVisibility (it != names.end() ? it->second : visible);
}

void ArrangeAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    // The arranger is checked first, so a section without a BasicArranger logs once and ignores
    // the values without checking their count.
    auto* arranger = basicArrangerOf (section, nameToken);

    if (arranger == nullptr)
        return;

    const auto* value = singleName (values, nameToken.line, quoted (nameToken.text));

    if (value == nullptr)
        return;

    if (value->text == "vertical")
        arranger->setOrientation (BasicArranger::vertical);
    else if (value->text == "horizontal")
        arranger->setOrientation (BasicArranger::horizontal);
    else
        logDiagnostic ("invalid value '" + value->text + "' for " + quoted (nameToken.text), value->line, true);
}

void ChildSpacerSizeAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    auto* arranger = basicArrangerOf (section, nameToken);

    if (arranger == nullptr)
        return;

    const auto range = parseIntRange (values, nameToken.line, nameToken.text);
    arranger->setChildSpacerSize (range.getStart(), range.getEnd());

    // The size is read back from the arranger. When it allows spacers and no placement is set,
    // inBetween is chosen so that the size has an effect: "[0 10]" with no placement turns on
    // inBetween, while "0" leaves the placement at none.
    if (arranger->getChildSpacerSize().getEnd() > 0 && arranger->getChildSpacerPlacement() == BasicArranger::none)
        arranger->setChildSpacerPlacement (BasicArranger::inBetween);
}

void ChildSpacerPlacementAttribute::apply (Section& section, const Token& nameToken, const std::vector<Token>& values)
{
    static const std::map<std::string, int> names {
        { "inBetween", BasicArranger::inBetween },
        { "before", BasicArranger::before },
        { "after", BasicArranger::after },
        { "beforeAndAfter", BasicArranger::beforeAndAfter },
        { "all", BasicArranger::all },
    };

    auto* arranger = basicArrangerOf (section, nameToken);

    if (arranger == nullptr)
        return;

    // With no values, the count is reported and the placement is still set to none, which clears
    // any earlier placement.
    if (values.empty())
        reportCount (nameToken.line, quoted (nameToken.text));

    int placement = BasicArranger::none;

    for (const auto& value : values)
    {
        const auto it = names.find (value.text);

        if (it != names.end())
            placement |= it->second;
        else
            logDiagnostic ("invalid value '" + value.text + "' for " + quoted (nameToken.text), nameToken.line, true);
    }

    arranger->setChildSpacerPlacement (placement);
}

//==============================================================================
const AttributeTable& getAttributes()
{
    // The table is built once, on the first call. makeAttribute runs once per name, so every name
    // owns its own instance, and each class picks its setter from the name it is applied under.
    static const AttributeTable table = []
    {
        AttributeTable t;

        const auto addAll = [&t] (std::initializer_list<const char*> names, auto makeAttribute)
        {
            for (auto* attributeName : names)
                t[attributeName] = makeAttribute();
        };

        addAll ({ "margin" }, [] { return std::make_unique<MarginAttribute>(); });
        addAll ({ "padding" }, [] { return std::make_unique<PaddingAttribute>(); });
        addAll ({ "size", "minSize", "maxSize" }, [] { return std::make_unique<SizeAttribute>(); });
        addAll ({ "relativeSize", "minRelativeSize", "maxRelativeSize" }, [] { return std::make_unique<RelativeSizeAttribute>(); });
        addAll ({ "width", "minWidth", "maxWidth", "height", "minHeight", "maxHeight" },
                [] { return std::make_unique<DimensionAttribute>(); });
        addAll ({ "relativeWidth", "minRelativeWidth", "maxRelativeWidth", "relativeHeight", "minRelativeHeight", "maxRelativeHeight" },
                [] { return std::make_unique<RelativeDimensionAttribute>(); });
        addAll ({ "justification" }, [] { return std::make_unique<JustificationAttribute>(); });
        addAll ({ "visibility" }, [] { return std::make_unique<VisibilityAttribute>(); });
        addAll ({ "arrange" }, [] { return std::make_unique<ArrangeAttribute>(); });
        addAll ({ "childSpacerSize" }, [] { return std::make_unique<ChildSpacerSizeAttribute>(); });
        addAll ({ "childSpacerPlacement" }, [] { return std::make_unique<ChildSpacerPlacementAttribute>(); });
        return t;
    }();

    return table;
}

} // namespace tavrel::Layout
