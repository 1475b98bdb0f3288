/*
 * Paints a debugging view of a section tree. paint walks the tree parent first, then children, and
 * for each section draws a one-pixel outline and a text line with its name and the numbers from
 * describe. colourFor gives a section a colour from the clock-seeded random generator the first
 * time its address is seen and caches it in the map, so later paints reuse the same colour.
 * Sections are looked up by pointer, so the map's keys are addresses, not names.
 */
#include "ui_toolkit/layout/SectionOverlay.h"

#include <functional>

namespace tavrel::Layout
{

namespace
{
    juce::String group (std::initializer_list<int> values)
    {
        juce::StringArray texts;

        for (const auto v : values)
            texts.add (v == SizeLimits::maxPixels ? juce::String ("~") : juce::String (v));

        return texts.joinIntoString (",");
    }

    void visitPreOrder (const Section& s, int depth, const std::function<void (const Section&, int)>& f)
    {
        // The callback runs on the parent before its children, so children's outlines and text are
        // painted over the parent's.
        f (s, depth);

        for (auto* child : s.getChildren())
            visitPreOrder (*child, depth + 1, f);
    }
} // namespace

// Seeding from the clock gives different colours from run to run.
SectionOverlay::SectionOverlay() : random (juce::Time::currentTimeMillis())
{
}

juce::String SectionOverlay::describe (const Section& section)
{
    const auto b = section.getBounds();
    const auto l = section.getSizeLimits();

    return group ({ b.getX(), b.getY(), b.getWidth(), b.getHeight() })
         + " | min " + group ({ l.minWidth, l.minHeight, l.absoluteMinWidth, l.absoluteMinHeight })
         + " | max " + group ({ l.maxWidth, l.maxHeight, l.absoluteMaxWidth, l.absoluteMaxHeight });
}

juce::Colour SectionOverlay::colourFor (const Section& section)
{
    const auto it = colours.find (&section);

    if (it != colours.end())
        return it->second;

    // The generated colour is stored, so the section keeps it on every later paint.
    const auto colour = juce::Colour::fromHSV (random.nextFloat(), 0.5f + 0.5f * random.nextFloat(), 1.0f, 1.0f);
    colours[&section] = colour;
    return colour;
}

void SectionOverlay::paint (juce::Graphics& g, const Section& root)
{
    constexpr int lineHeight = 12;
    // The font is two pixels shorter than the line step, so labels stacked by depth do not touch.
    g.setFont ((float) lineHeight - 2.0f);

    visitPreOrder (root, 0, [&] (const Section& s, int depth)
    {
        const auto b = s.getBounds();
        g.setColour (colourFor (s));
        g.drawRect (b, 1);

        // Nested sections often share a top-left corner; each depth writes on a line of its own.
        const juce::Rectangle<int> textArea (b.getX() + 2, b.getY() + 2 + depth * lineHeight, juce::jmax (0, b.getWidth() - 4), lineHeight);
        // The last argument lets JUCE shorten text that does not fit the area with an ellipsis.
        g.drawText (s.getName() + "  " + describe (s), textArea, juce::Justification::topLeft, true);
    });
}

} // namespace tavrel::Layout
