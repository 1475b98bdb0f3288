#pragma once

#include <string>
#include <vector>

#include "ui_toolkit/layout/Section.h"
#include "ui_toolkit/layout/Token.h"

namespace tavrel::Layout
{

/*  Layout markup describes a section tree in a short text, for example

        Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred }

    - The markup is a list of elements separated by ","; an element is a section name followed by
      attributes and optionally by "{", a nested list (a trailing "," allowed) and "}".
    - An attribute is a name optionally followed by "=" and a value: a word, "<" expression ">", or
      "[" words and "<" expression ">" groups "]". A name without "=" gets no value.
    - A word that is a key of the constants table is replaced by the constant's value, itself
      written in the value syntax. An expression is evaluated by juce::Expression, its symbols being
      constants whose values are plain expression text.
    - Blanks are space, tab, line feed and carriage return. Inside "<" ... ">" blanks do not split
      words, but "," "=" "[" "]" "{" "}" "<" and ">" still do: they end the expression there, so
      write "min" and "max" of two values through a constant or nested expressions instead of
      "<max(4, 8)>".

    Every problem is a diagnostic line on the debugger output (see logDiagnostic) and processing
    goes on; nothing is thrown to the caller, and no text makes these functions crash or hang.
    Hostile text is bounded by the limits below, each with its own diagnostic: nesting (of "{",
    "[" and "<", of sections and of parentheses in an expression), the length of an expression and
    the total work of expanding constants and expressions in one call. Within them the work grows
    in proportion to the text, and no recursion is deeper than the nesting limit allows.
    Message thread only (they change sections).
*/

/** Splits text (8-bit characters; bytes outside printable ASCII are word characters) into words
    and punctuation tokens, with the line of each. */
std::vector<Token> tokenise (const std::string& text);

/** Checks the token order against the grammar, reclassifies words as section names, attribute
    names and expressions, drops "<" and ">", and reports every misplaced token. isConstantValue
    is true for the value text of a constant, which is checked as a value. */
std::vector<Token> checkStructure (const std::vector<Token>& tokens, bool isConstantValue);

/** Replaces words that name constants by the constants' checked and expanded values, and
    expressions by one word holding their value. Failures are reported and the token then
    produces nothing. A constant reached again through its own value, or nested more than
    maxConstantDepth deep, is reported with the chain of names ("a > b > a") and not expanded.
    Expressions longer than maxExpressionLength or with parentheses nested deeper than
    maxNestingDepth, and constants holding such text, are reported and never reach the expression
    parser; so are expressions holding a number beyond the range of a double, or with an exponent
    of more than five digits, which juce::Expression cannot read soundly. One call spends at most
    maxExpansionSteps. */
std::vector<Token> expandConstants (const std::vector<Token>& tokens, const Constants& constants);

/** The whole pipeline: tokenise, check, create the named sections below root and apply the
    attributes; then, when sections were added and the bounds of the section they went to have a
    positive size, lay that section out in them (as Section::addSection would have after each add,
    but once, with every attribute already applied); then lay out again the section where the walk
    ended (root when the braces balance) at its position with the size of its getRequiredBounds().
    The sections go to root, or to root's parent when root lies at maxSectionDepth (see
    Section::addSection). The layouts reach components and layout callbacks, which may delete
    sections: a section deleted meanwhile is not laid out again. Sections created stay in the
    tree; a second call appends further sections. An empty or blank markup changes nothing. */
void applyMarkup (Section& root, std::string markup, const Constants& constants);

/** How deep constants may name constants, as words and in expressions. */
constexpr int maxConstantDepth = 32;

/** How deep "{", "[" and "<" may nest in markup (and sections in braces, counted from the top of
    the tree, not from the section the markup is applied to), and parentheses in an expression.
    An opener past it is reported and skipped with everything up to its closing mark. */
constexpr int maxNestingDepth = 256;

static_assert (maxSectionDepth == maxNestingDepth + 1, "the innermost braces hold sections one level deeper");

/** The longest expression text (and constant text used in an expression), in bytes. */
constexpr int maxExpressionLength = 1024;

/** The work one applyMarkup (or expandConstants) call may spend on constants and expressions: one
    step per token a constant produces and per constant an expression looks up, and one plus its
    length per expression or constant text evaluated. Past it nothing more is expanded. */
constexpr int maxExpansionSteps = 500000;

} // namespace tavrel::Layout
