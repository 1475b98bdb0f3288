#include "ui_toolkit/layout/Markup.h"

#include <algorithm>
#include <stdexcept>

#include "ui_toolkit/layout/Attributes.h"

namespace tavrel::Layout
{

void logDiagnostic (const std::string& message, int line, bool isError)
{
    const auto text = "Section markup (" + std::to_string (line) + "): " + (isError ? "error" : "warning") + ": " + message;

    // From the bytes as they are: markup is 8-bit text and need not be valid UTF-8.
    juce::Logger::outputDebugString (juce::String (text));
}

namespace
{
    void error (const std::string& message, int line) { logDiagnostic (message, line, true); }
    void warning (const std::string& message, int line) { logDiagnostic (message, line, false); }

    int punctuationKind (char c) noexcept
    {
        switch (c)
        {
            case ',': return Token::comma;
            case '=': return Token::equals;
            case '[': return Token::openBracket;
            case ']': return Token::closeBracket;
            case '{': return Token::openBrace;
            case '}': return Token::closeBrace;
            case '<': return Token::openAngle;
            case '>': return Token::closeAngle;
            default: return 0;
        }
    }

    bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    //==============================================================================
    /*  The grammar as a state machine over the tokens. Each token kind has its own rule: it
        reports a token that the state does not allow at the token's line, and then moves on as
        if the token had been allowed, so that the rest of the markup is still classified. */
    class StructureChecker
    {
    public:
        explicit StructureChecker (bool isConstantValue)
            : state (isConstantValue ? expectValue : expectSection)
        {
        }

        std::vector<Token> check (const std::vector<Token>& tokens)
        {
            for (const auto& token : tokens)
                read (token);

            if (! tokens.empty())
                reportUnclosed (tokens.back().line);

            return std::move (out);
        }

    private:
        enum State
        {
            expectSection,
            afterSection,
            afterAttributeName,
            expectValue,
            inValueExpression,
            inVector,
            inVectorExpression,
            afterClosingBrace
        };

        // What a nesting level holds so far.
        enum Element
        {
            namedWithoutBraces = 0,
            openBracesEmpty = 1,
            holdsSection = 2
        };

        void read (const Token& token)
        {
            switch (token.kind)
            {
                case Token::word:         onWord (token); break;
                case Token::comma:        onComma (token); break;
                case Token::equals:       onEquals (token); break;
                case Token::openBracket:  onOpenBracket (token); break;
                case Token::closeBracket: onCloseBracket (token); break;
                case Token::openBrace:    onOpenBrace (token); break;
                case Token::closeBrace:   onCloseBrace (token); break;
                case Token::openAngle:    onOpenAngle (token); break;
                case Token::closeAngle:   onCloseAngle (token); break;
                default: break; // classified kinds are not input
            }
        }

        void onWord (Token token)
        {
            switch (state)
            {
                case expectSection:
                    token.kind = Token::sectionName;
                    setElementTop (holdsSection);
                    elements.push_back (namedWithoutBraces);
                    state = afterSection;
                    break;

                case afterSection:
                case afterAttributeName:
                    token.kind = Token::attributeName;
                    state = afterAttributeName;
                    break;

                case expectValue:
                    state = afterSection;
                    break;

                case inValueExpression:
                case inVectorExpression:
                    token.kind = Token::expression;
                    break;

                case inVector:
                    break;

                case afterClosingBrace:
                    error ("unexpected word '" + token.text + "' after '}'", token.line);
                    break;
            }

            out.push_back (std::move (token));
        }

        void onComma (const Token& token)
        {
            expect (token, state == afterSection || state == afterClosingBrace);
            state = expectSection;

            if (elementTopIs (namedWithoutBraces))
                popElement();

            out.push_back (token);
        }

        void onEquals (const Token& token)
        {
            expect (token, state == afterAttributeName);
            state = expectValue;
            out.push_back (token);
        }

        void onOpenBracket (const Token& token)
        {
            expect (token, state == expectValue);
            brackets.push_back (Token::openBracket);
            state = inVector;
            out.push_back (token);
        }

        void onCloseBracket (const Token& token)
        {
            expect (token, state == inVector);
            expectOpener (token, Token::openBracket);
            popBracket();
            state = afterSection;
            out.push_back (token);
        }

        void onOpenBrace (const Token& token)
        {
            expect (token, state == afterSection);
            brackets.push_back (Token::openBrace);
            setElementTop (openBracesEmpty);
            state = expectSection;
            out.push_back (token);
        }

        void onCloseBrace (const Token& token)
        {
            if (elementTopIs (namedWithoutBraces))
                popElement();

            expect (token, state == expectSection || state == afterSection
                               || (state == afterClosingBrace && elementTopIs (holdsSection)));
            expectOpener (token, Token::openBrace);
            popBracket();
            popElement();
            state = afterClosingBrace;
            out.push_back (token);
        }

        void onOpenAngle (const Token& token)
        {
            expect (token, state == expectValue || state == inVector);
            brackets.push_back (Token::openAngle);
            state = state == expectValue ? inValueExpression : inVectorExpression;
        }

        void onCloseAngle (const Token& token)
        {
            expect (token, state == inValueExpression || state == inVectorExpression);
            popBracket();
            state = state == inValueExpression ? afterSection : inVector;
        }

        void expect (const Token& token, bool allowed)
        {
            if (! allowed)
                error ("unexpected '" + token.text + "'", token.line);
        }

        void expectOpener (const Token& closer, int openerKind)
        {
            if (brackets.empty() || brackets.back() != openerKind)
                error (std::string ("no opening '") + (openerKind == Token::openBrace ? "{" : "[") + "' for '" + closer.text + "'",
                       closer.line);
        }

        void reportUnclosed (int line)
        {
            if (brackets.empty())
                return;

            for (auto it = brackets.rbegin(); it != brackets.rend(); ++it)
                warning (std::string ("missing closing '") + closerOf (*it) + "'", line);

            error ("one or more closing parentheses were missing", line);
        }

        static const char* closerOf (int openerKind) noexcept
        {
            switch (openerKind)
            {
                case Token::openBrace: return "}";
                case Token::openBracket: return "]";
                default: return ">";
            }
        }

        // An empty stack matches nothing, pops as nothing, and takes a written top as a push.
        bool elementTopIs (int element) const noexcept { return ! elements.empty() && elements.back() == element; }
        void popElement() { if (! elements.empty()) elements.pop_back(); }
        void popBracket() { if (! brackets.empty()) brackets.pop_back(); }

        void setElementTop (int element)
        {
            if (elements.empty())
                elements.push_back (element);
            else
                elements.back() = element;
        }

        State state;
        std::vector<int> brackets;
        std::vector<int> elements { namedWithoutBraces };
        std::vector<Token> out;
    };

    //==============================================================================
    struct TooManyLookups {};

    // Resolves the symbols of an expression from the constants table. Each constant's text must
    // itself parse as an expression. The lookups are counted, so that constants which refer to
    // other constants many times over cannot keep an evaluation going for ever.
    class ConstantsScope : public juce::Expression::Scope
    {
    public:
        explicit ConstantsScope (const Constants& c) : constants (c) {}

        juce::Expression getSymbolValue (const juce::String& symbol) const override
        {
            if (++lookups > maxLookups)
                throw TooManyLookups();

            const auto it = constants.find (symbol.toStdString());

            if (it == constants.end())
                throw std::invalid_argument (symbol.toStdString());

            juce::String parseError;
            juce::Expression value (juce::String (it->second), parseError);

            if (parseError.isNotEmpty())
                throw std::invalid_argument (symbol.toStdString());

            return value;
        }

    private:
        static constexpr int maxLookups = 10000;

        const Constants& constants;
        mutable int lookups = 0;
    };

    /*  Expands one token list. Constants are expanded through their own checked token lists;
        chain holds the names being expanded, outermost first. The total number of tokens one
        expansion may produce is bounded, so that constants naming other constants many times
        over cannot exhaust memory. */
    class ConstantExpander
    {
    public:
        explicit ConstantExpander (const Constants& c) : constants (c) {}

        std::vector<Token> expand (const std::vector<Token>& tokens, std::vector<std::string>& chain)
        {
            std::vector<Token> result;

            for (const auto& token : tokens)
            {
                if (produced >= maxTokens)
                {
                    reportOverflow (token.line);
                    break;
                }

                if (token.is (Token::expression))
                    evaluate (token, result);
                else if (token.is (Token::word) && constants.count (token.text) != 0)
                    expandConstant (token, chain, result);
                else
                    append (token, result);
            }

            return result;
        }

    private:
        static constexpr size_t maxTokens = 100000;

        void evaluate (const Token& token, std::vector<Token>& result)
        {
            const auto expressionText = "<" + token.text + ">";

            try
            {
                juce::String parseError, evaluationError;
                const juce::Expression expression (juce::String (token.text), parseError);

                if (parseError.isNotEmpty())
                    throw std::invalid_argument (token.text);

                const auto value = expression.evaluate (ConstantsScope (constants), evaluationError);

                if (evaluationError.isNotEmpty())
                {
                    error ("expression " + expressionText + " could not be evaluated: " + evaluationError.toStdString(), token.line);
                    return;
                }

                Token number;
                number.kind = Token::word;
                number.text = juce::String (value, 0, false).toStdString();
                number.line = token.line;
                append (std::move (number), result);
            }
            catch (const std::invalid_argument& e)
            {
                error ("unknown symbol '" + std::string (e.what()) + "' in expression " + expressionText + "!", token.line);
            }
            catch (const TooManyLookups&)
            {
                error ("expression " + expressionText + " refers to constants too many times", token.line);
            }
        }

        void expandConstant (const Token& token, std::vector<std::string>& chain, std::vector<Token>& result)
        {
            const auto& constantName = token.text;
            const auto onChain = std::find (chain.begin(), chain.end(), constantName) != chain.end();

            if (onChain || (int) chain.size() >= maxConstantDepth)
            {
                auto names = chain;
                names.push_back (constantName);
                const auto why = onChain ? "refers back to itself" : "is nested deeper than " + std::to_string (maxConstantDepth) + " levels";
                error ("constant chain '" + joined (names) + "' " + why, token.line);
                return;
            }

            chain.push_back (constantName);
            const auto value = expand (checkStructure (tokenise (constants.at (constantName)), true), chain);
            chain.pop_back();

            for (auto t : value)
            {
                t.line = token.line;
                t.constantName = t.constantName.empty() ? constantName : constantName + " > " + t.constantName;
                append (std::move (t), result);
            }
        }

        void append (Token token, std::vector<Token>& result)
        {
            if (produced >= maxTokens)
            {
                reportOverflow (token.line);
                return;
            }

            ++produced;
            result.push_back (std::move (token));
        }

        void reportOverflow (int line)
        {
            if (! reportedOverflow)
                error ("constant expansion stopped after " + std::to_string (maxTokens) + " tokens", line);

            reportedOverflow = true;
        }

        static std::string joined (const std::vector<std::string>& names)
        {
            std::string text;

            for (const auto& n : names)
                text += (text.empty() ? "" : " > ") + n;

            return text;
        }

        const Constants& constants;
        size_t produced = 0;
        bool reportedOverflow = false;
    };

    //==============================================================================
    // The walk that creates the sections and applies the attributes of a checked token list.
    class MarkupApplier
    {
    public:
        MarkupApplier (Section& r, const Constants& c) : root (r), current (&r), constants (c) {}

        Section& apply (const std::vector<Token>& tokens)
        {
            for (size_t i = 0; i < tokens.size(); ++i)
            {
                const auto& token = tokens[i];

                if (token.is (Token::sectionName))
                    lastCreated = &current->addSection (juce::String (token.text));
                else if (token.is (Token::openBrace) && lastCreated != nullptr)
                    current = lastCreated;
                else if (token.is (Token::closeBrace) && current != &root && current->getParentSection() != nullptr)
                    current = current->getParentSection();
                else if (token.is (Token::attributeName))
                    i = applyAttribute (tokens, i);
            }

            return *current;
        }

    private:
        // Applies the attribute named at index i and returns the index of its last value token.
        size_t applyAttribute (const std::vector<Token>& tokens, size_t i)
        {
            const auto& nameToken = tokens[i];
            const auto& attributes = getAttributes();
            const auto attribute = attributes.find (nameToken.text);

            if (attribute == attributes.end())
            {
                warning ("unknown attribute '" + nameToken.text + "'", nameToken.line);
                return i;
            }

            std::vector<Token> values;
            auto last = i;

            if (i + 1 < tokens.size() && tokens[i + 1].is (Token::equals))
            {
                constexpr auto valueKinds = Token::word | Token::equals | Token::openBracket | Token::closeBracket | Token::expression;

                for (last = i + 2; last < tokens.size() && tokens[last].is (valueKinds); ++last)
                    values.push_back (tokens[last]);

                --last;
            }

            if (lastCreated == nullptr)
            {
                error ("attribute '" + nameToken.text + "' has no section", nameToken.line);
                return last;
            }

            attribute->second->apply (*lastCreated, nameToken, expandConstants (values, constants));
            return last;
        }

        Section& root;
        Section* current;
        Section* lastCreated = nullptr;
        const Constants& constants;
    };
} // namespace

//==============================================================================
std::vector<Token> tokenise (const std::string& text)
{
    std::vector<Token> tokens;
    std::string current;
    bool afterBlank = false, inExpression = false;
    int line = 1;

    const auto emit = [&] (int kind, std::string tokenText)
    {
        Token t;
        t.kind = kind;
        t.text = std::move (tokenText);
        t.line = line;
        tokens.push_back (std::move (t));
    };

    // A word is complete when something other than a blank follows a run of word characters.
    const auto endWord = [&]
    {
        if (! current.empty() && ! afterBlank)
            emit (Token::word, current);
    };

    for (const auto c : text)
    {
        if (isBlank (c))
        {
            if (! inExpression)
            {
                endWord();

                if (! afterBlank)
                    current.clear();

                afterBlank = true;
            }

            current += c;

            if (c == '\n')
                ++line;
        }
        else if (const auto kind = punctuationKind (c); kind != 0)
        {
            endWord();
            current.clear();
            emit (kind, std::string (1, c));

            if (kind == Token::openAngle)
                inExpression = true;
            else if (kind == Token::closeAngle)
                inExpression = false;
        }
        else
        {
            if (afterBlank)
                current.clear();

            current += c;
            afterBlank = false;
        }
    }

    endWord();
    return tokens;
}

std::vector<Token> checkStructure (const std::vector<Token>& tokens, bool isConstantValue)
{
    return StructureChecker (isConstantValue).check (tokens);
}

std::vector<Token> expandConstants (const std::vector<Token>& tokens, const Constants& constants)
{
    std::vector<std::string> chain;
    return ConstantExpander (constants).expand (tokens, chain);
}

void applyMarkup (Section& root, std::string markup, const Constants& constants)
{
    const auto tokens = tokenise (markup);

    if (tokens.empty())
        return;

    auto& last = MarkupApplier (root, constants).apply (checkStructure (tokens, false));
    const auto required = last.getRequiredBounds();
    last.setBounds (last.getBounds().withSize (required.getWidth(), required.getHeight()));
}

} // namespace tavrel::Layout
