#include "ui_toolkit/layout/Markup.h"

#include <algorithm>
#include <charconv>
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
            out.reserve (tokens.size());

            for (const auto& token : tokens)
            {
                if (skippedLevels > 0)
                    skip (token);
                else if (token.is (openers) && (int) brackets.size() >= maxNestingDepth)
                    startSkipping (token);
                else
                    read (token);
            }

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

        static constexpr int openers = Token::openBracket | Token::openBrace | Token::openAngle;
        static constexpr int closers = Token::closeBracket | Token::closeBrace | Token::closeAngle;

        // An opener past the nesting limit is dropped with everything up to its closer, so that
        // nothing deeper reaches the sections or the expression parser.
        void startSkipping (const Token& opener)
        {
            error ("'" + opener.text + "' opens more than " + std::to_string (maxNestingDepth)
                       + " nested levels; it is skipped up to its closing '" + closerOf (opener.kind) + "'",
                   opener.line);
            skippedLevels = 1;
        }

        void skip (const Token& token)
        {
            if (token.is (openers))
                ++skippedLevels;
            else if (token.is (closers))
                --skippedLevels;
        }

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
        size_t skippedLevels = 0;
        std::vector<int> brackets;
        std::vector<int> elements { namedWithoutBraces };
        std::vector<Token> out;
    };

    //==============================================================================
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // Letters, digits and "_" continue a name in juce::Expression; bytes outside ASCII are taken
    // as name characters too, which hides no number from the check below: where JUCE does not take
    // them for letters, its parser stops at them.
    bool isNameCharacter (char c) noexcept
    {
        const auto u = (unsigned char) c;
        return isDigit (c) || c == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
    }

    /*  The first number in expression text that juce::Expression would read and that is out of
        range: its value lies beyond a double (too large, or too small to be anything but 0), or
        its exponent has more digits than maxExponentDigits. Empty when there is none.

        JUCE reads a number as digits with at most one ".", then "e" or "E", an optional sign and
        digits (only when digits follow); it gathers the exponent in an int without a check, so a
        long exponent overflows there. Numbers inside names ("a1e9") are names to it. */
    std::string findNumberOutOfRange (const std::string& text)
    {
        constexpr size_t maxExponentDigits = 5; // significant ones: far beyond any double

        for (size_t i = 0; i < text.size();)
        {
            if (isNameCharacter (text[i]) && ! isDigit (text[i]))
            {
                while (i < text.size() && isNameCharacter (text[i]))
                    ++i;

                continue;
            }

            const auto startsNumber = isDigit (text[i]) || (text[i] == '.' && i + 1 < text.size() && isDigit (text[i + 1]));

            if (! startsNumber)
            {
                ++i;
                continue;
            }

            const auto start = i;
            auto pointSeen = false;

            for (; i < text.size() && (isDigit (text[i]) || (text[i] == '.' && ! pointSeen)); ++i)
                pointSeen = pointSeen || text[i] == '.';

            size_t exponentDigits = 0;

            if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
            {
                auto j = i + 1;

                if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                    ++j;

                if (j < text.size() && isDigit (text[j]))
                {
                    for (i = j; i < text.size() && isDigit (text[i]); ++i)
                        if (exponentDigits > 0 || text[i] != '0')
                            ++exponentDigits;
                }
            }

            const auto number = text.substr (start, i - start);
            double value = 0;
            const auto read = std::from_chars (number.data(), number.data() + number.size(), value, std::chars_format::general);

            if (exponentDigits > maxExponentDigits || read.ec == std::errc::result_out_of_range)
                return number;
        }

        return {};
    }

    // Expression text is checked before juce::Expression sees it: its parser and evaluator recurse
    // once per parenthesis, sign and term, and it reads numbers as above.
    std::string checkExpressionText (const std::string& text)
    {
        if (text.size() > (size_t) maxExpressionLength)
            return "is longer than " + std::to_string (maxExpressionLength) + " characters";

        if (const auto number = findNumberOutOfRange (text); ! number.empty())
            return "holds the number '" + number + "', which is out of range";

        int depth = 0;

        for (const auto c : text)
        {
            if (c == '(' && ++depth > maxNestingDepth)
                return "nests parentheses deeper than " + std::to_string (maxNestingDepth) + " levels";

            if (c == ')')
                depth = std::max (0, depth - 1);
        }

        return {};
    }

    std::string joined (const std::vector<std::string>& names)
    {
        std::string text;

        for (const auto& n : names)
            text += (text.empty() ? "" : " > ") + n;

        return text;
    }

    // Why an expression, or a constant it uses, has no value; the message names the expression.
    struct Failure
    {
        enum Kind { unknownSymbol, evaluationError, recursive, chainTooDeep, badConstantText, outOfSteps };

        Kind kind;
        std::string detail; // the symbol, JUCE's error, the chain or the constant and its fault

        std::string describe (const std::string& expressionText) const
        {
            switch (kind)
            {
                case unknownSymbol:   return "unknown symbol '" + detail + "' in expression " + expressionText + "!";
                case evaluationError: return "expression " + expressionText + " could not be evaluated: " + detail;
                case recursive:       return "expression " + expressionText + " could not be evaluated: Recursive symbol references";
                case chainTooDeep:    return "constant chain '" + detail + "' is nested deeper than " + std::to_string (maxConstantDepth) + " levels";
                case badConstantText: return "constant " + detail + " in expression " + expressionText;
                case outOfSteps:      break;
            }

            return {};
        }
    };

    struct NeedsConstant { std::string name; };

    /*  The state of one call: the constants, the steps left, and the values of the constants that
        expressions have used so far (the table does not change during a call, so each constant is
        evaluated once). */
    class Expansion
    {
    public:
        explicit Expansion (const Constants& c) : constants (c) {}

        const Constants& getConstants() const noexcept { return constants; }

        // Takes steps from the budget; false, reported once per call, when they are not there.
        bool spend (size_t steps, int line)
        {
            if (steps <= stepsLeft)
            {
                stepsLeft -= steps;
                return true;
            }

            stepsLeft = 0;

            if (! reportedOutOfSteps)
                error ("expanding constants and expressions stopped after " + std::to_string (maxExpansionSteps)
                           + " steps; the rest of the markup gets no values from them",
                       line);

            reportedOutOfSteps = true;
            return false;
        }

        /*  Evaluates an expression. Constants are evaluated one at a time from an explicit stack:
            an evaluation that meets a constant without a value yet stops, the constant is
            evaluated, and the evaluation is tried again. So juce::Expression only ever resolves
            one checked text at a time, however long the chain of constants. */
        bool evaluate (const std::string& text, int line, double& value, Failure& failure)
        {
            if (! spend (1 + text.size(), line))
                return fail (failure, Failure::outOfSteps, {});

            struct Level
            {
                std::string name; // empty for the expression itself
                juce::Expression expression;
            };

            std::vector<Level> stack;
            juce::String parseError;
            stack.push_back ({ {}, juce::Expression (juce::String (text), parseError) });

            if (parseError.isNotEmpty())
                return fail (failure, Failure::unknownSymbol, text);

            for (;;)
            {
                const auto& level = stack.back();

                try
                {
                    juce::String evaluationError;
                    const auto result = level.expression.evaluate (Scope (*this, stack, line), evaluationError);

                    if (evaluationError.isNotEmpty())
                        return remember (stack, failure, { Failure::evaluationError, evaluationError.toStdString() });

                    if (stack.size() == 1)
                    {
                        value = result;
                        return true;
                    }

                    values[level.name] = result;
                    stack.pop_back();
                }
                catch (const NeedsConstant& needed)
                {
                    if ((int) stack.size() > maxConstantDepth)
                    {
                        std::vector<std::string> chain;

                        for (size_t i = 1; i < stack.size(); ++i)
                            chain.push_back (stack[i].name);

                        chain.push_back (needed.name);
                        return fail (failure, Failure::chainTooDeep, joined (chain));
                    }

                    const auto& constantText = constants.at (needed.name);

                    if (! spend (1 + constantText.size(), line))
                        return fail (failure, Failure::outOfSteps, {});

                    if (const auto fault = checkExpressionText (constantText); ! fault.empty())
                        return remember (stack, failure, { Failure::badConstantText, "'" + needed.name + "' " + fault }, needed.name);

                    juce::String constantParseError;
                    juce::Expression parsed (juce::String (constantText), constantParseError);

                    if (constantParseError.isNotEmpty())
                        return remember (stack, failure, { Failure::unknownSymbol, needed.name }, needed.name);

                    stack.push_back ({ needed.name, std::move (parsed) });
                }
                catch (const Failure& f)
                {
                    return remember (stack, failure, f);
                }
            }
        }

    private:
        struct Scope : public juce::Expression::Scope
        {
            template <typename Stack>
            Scope (Expansion& e, const Stack& s, int l) : expansion (e), line (l)
            {
                for (const auto& level : s)
                    evaluating.push_back (&level.name);
            }

            juce::Expression getSymbolValue (const juce::String& symbol) const override
            {
                const auto name = symbol.toStdString();

                if (! expansion.spend (1, line))
                    throw Failure { Failure::outOfSteps, {} };

                if (const auto known = expansion.values.find (name); known != expansion.values.end())
                    return juce::Expression (known->second);

                if (const auto failed = expansion.failures.find (name); failed != expansion.failures.end())
                    throw failed->second;

                if (expansion.constants.count (name) == 0)
                    throw Failure { Failure::unknownSymbol, name };

                for (const auto* n : evaluating)
                    if (*n == name)
                        throw Failure { Failure::recursive, {} };

                throw NeedsConstant { name };
            }

            Expansion& expansion;
            int line;
            std::vector<const std::string*> evaluating;
        };

        static bool fail (Failure& failure, Failure::Kind kind, std::string detail)
        {
            failure = { kind, std::move (detail) };
            return false;
        }

        // A failure is a property of the constants being evaluated (not of the expression that
        // asked for them), so they keep it for later expressions. Running out of steps is not.
        template <typename Stack>
        bool remember (const Stack& stack, Failure& failure, const Failure& f, const std::string& alsoFor = {})
        {
            if (f.kind != Failure::outOfSteps && f.kind != Failure::chainTooDeep)
            {
                for (size_t i = 1; i < stack.size(); ++i)
                    failures.emplace (stack[i].name, f);

                if (! alsoFor.empty())
                    failures.emplace (alsoFor, f);
            }

            failure = f;
            return false;
        }

        const Constants& constants;
        size_t stepsLeft = (size_t) maxExpansionSteps;
        bool reportedOutOfSteps = false;
        std::map<std::string, double> values;
        std::map<std::string, Failure> failures;
    };

    /*  Expands one token list. Constants are expanded through their own checked token lists;
        chain holds the names being expanded, outermost first. The total number of tokens one
        expansion may produce is bounded, so that constants naming other constants many times
        over cannot exhaust memory; the steps of the whole call are bounded by the Expansion. */
    class ConstantExpander
    {
    public:
        explicit ConstantExpander (Expansion& e) : expansion (e), constants (e.getConstants()) {}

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
            if (const auto fault = checkExpressionText (token.text); ! fault.empty())
            {
                error ("expression " + shortened (token.text) + " " + fault, token.line);
                return;
            }

            double value = 0;
            Failure failure { Failure::outOfSteps, {} };

            if (! expansion.evaluate (token.text, token.line, value, failure))
            {
                if (failure.kind != Failure::outOfSteps)
                    error (failure.describe ("<" + token.text + ">"), token.line);

                return;
            }

            Token number;
            number.kind = Token::word;
            number.text = juce::String (value, 0, false).toStdString();
            number.line = token.line;
            append (std::move (number), result);
        }

        // Expression text as a diagnostic quotes it: in full unless it is past the length limit.
        static std::string shortened (const std::string& text)
        {
            constexpr size_t shown = 40;
            return text.size() <= (size_t) maxExpressionLength ? "<" + text + ">" : "<" + text.substr (0, shown) + "...>";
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

            const auto& text = constants.at (constantName);

            if (! expansion.spend (1 + text.size(), token.line))
                return;

            chain.push_back (constantName);
            const auto value = expand (checkStructure (tokenise (text), true), chain);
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

            if (! token.constantName.empty() && ! expansion.spend (1, token.line))
                return;

            ++produced;
            result.push_back (std::move (token));
        }

        void reportOverflow (int line)
        {
            if (! reportedOverflow)
                error ("constant expansion stopped after " + std::to_string (maxTokens) + " tokens", line);

            reportedOverflow = true;
        }

        Expansion& expansion;
        const Constants& constants;
        size_t produced = 0;
        bool reportedOverflow = false;
    };

    //==============================================================================
    // The walk that creates the sections and applies the attributes of a checked token list.
    class MarkupApplier
    {
    public:
        MarkupApplier (Section& r, const Constants& c) : root (r), current (&r), expansion (c) {}

        Section& apply (const std::vector<Token>& tokens)
        {
            for (size_t i = 0; i < tokens.size(); ++i)
            {
                const auto& token = tokens[i];

                if (token.is (Token::sectionName))
                {
                    // Laid out once afterwards: laying the parent out at every new section
                    // would cost time in proportion to the square of their number.
                    lastCreated = &current->appendSection (juce::String (token.text));
                    appended = true;

                    // A root at the depth limit hands its new sections to its parent.
                    if (current == &root)
                        home = lastCreated->getParentSection();
                }
                else if (token.is (Token::openBrace) && lastCreated != nullptr)
                {
                    descend (token);
                }
                else if (token.is (Token::closeBrace))
                {
                    ascend();
                }
                else if (token.is (Token::attributeName))
                {
                    i = applyAttribute (tokens, i);
                }
            }

            return *current;
        }

        /*  Lays out what adding the sections one by one would have: each parent with bounds of
            positive size, once. Sections are only ever added to their home (the root, or the
            root's parent when the root is at the depth limit) and to sections made by this call,
            which have no bounds until their home gives them some; so laying the home out reaches
            all of them. */
        void layOutAddedSections()
        {
            const auto bounds = home->getBounds();

            if (appended && bounds.getWidth() > 0 && bounds.getHeight() > 0)
                home->setBounds (bounds);
        }

    private:
        // Braces that the checker let through can still lead deeper than the limit when they do
        // not match ("A { B } { C } { D }" descends into the last section each time), so the
        // braces around a section, counted from the tree's root, are limited here too: the
        // sections of a brace that would go deeper are added one level up.
        void descend (const Token& brace)
        {
            if (lastCreated->getDepth() > maxNestingDepth)
            {
                // Once per call: such braces come with the checker's own errors.
                if (refusedBraces == 0 && ! reportedTooDeep)
                    error ("'{' would nest sections deeper than " + std::to_string (maxNestingDepth)
                               + " levels; its sections are added to '" + current->getName().toStdString() + "'",
                           brace.line);

                reportedTooDeep = true;
                ++refusedBraces;
                return;
            }

            current = lastCreated;
        }

        void ascend()
        {
            if (refusedBraces > 0)
            {
                --refusedBraces;
                return;
            }

            if (current != &root && current->getParentSection() != nullptr)
                current = current->getParentSection();
        }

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

            std::vector<std::string> chain;
            attribute->second->apply (*lastCreated, nameToken, ConstantExpander (expansion).expand (values, chain));
            return last;
        }

        Section& root;
        Section* current;
        Section* home = &root;
        Section* lastCreated = nullptr;
        int refusedBraces = 0;
        bool reportedTooDeep = false, appended = false;
        Expansion expansion;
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
    Expansion expansion (constants);
    std::vector<std::string> chain;
    return ConstantExpander (expansion).expand (tokens, chain);
}

void applyMarkup (Section& root, std::string markup, const Constants& constants)
{
    const auto tokens = tokenise (markup);

    if (tokens.empty())
        return;

    MarkupApplier applier (root, constants);
    const Section::Watch last (&applier.apply (checkStructure (tokens, false)));

    // Layouts call out to components and layout callbacks, which may delete any section.
    applier.layOutAddedSections();

    if (auto* section = last.get())
    {
        const auto required = section->getRequiredBounds();
        section->setBounds (section->getBounds().withSize (required.getWidth(), required.getHeight()));
    }
}

} // namespace tavrel::Layout
