#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The ring around the detected keys: one arc per key, as long as the key's share of all the
    scores, the first (best) arc centred on twelve o'clock and the others following clockwise. The
    selected segment is outlined in white, the one under the mouse in translucent white, and a click
    on a segment calls onSegmentClicked with its index. It shows no tooltip.

    A score that is zero, negative or not finite gets no arc; when no score is positive the ring
    shows only its dark background.

    Angles are in radians, 0 at twelve o'clock and growing clockwise (as in juce::Path::addCentredArc).

    Message thread only.
*/
class ProbabilityCircle : public juce::Component
{
public:
    /** The ring's centre line and its edges, in the component's coordinates. */
    struct Ring
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        float innerRadius = 0.0f;
        float outerRadius = 0.0f;
    };

    static constexpr float ringWidth = 18.0f;

    /** The ring of a component of this size: centred on the whole-pixel halves of width and height,
        its outer edge 1 px inside the smaller side. A component too small for a ring gets radii
        of 0. */
    static Ring getRing (int width, int height);

    /** Per score, the start and end angle of its segment, with the first segment centred on twelve
        o'clock (so the first start is negative). A score that gets no arc has an empty range. */
    static std::vector<juce::Range<float>> getSegmentAngles (const std::vector<float>& scores);

    /** The colour of arc index out of numArcs: light blue for the first, medium blue for the
        middle, grey-blue for the last. */
    static juce::Colour getArcColour (int index, int numArcs);

    ProbabilityCircle();
    ~ProbabilityCircle() override;

    /** Called with the index of a clicked segment. */
    std::function<void (int)> onSegmentClicked;

    /** One score per segment, in segment order. Values equal to the current ones change nothing
        (the hovered segment stays); others rebuild the ring and forget the hovered segment. */
    void setValues (const std::vector<float>& newValues);
    const std::vector<float>& getValues() const noexcept         { return values; }

    /** The outlined segment; any index that is not a segment's outlines none. */
    void setSelectedSegment (int index);
    int getSelectedSegment() const noexcept                      { return selectedSegment; }

    /** The segment under the mouse, -1 for none. */
    int getHoveredSegment() const noexcept                       { return hoveredSegment; }

    /** The first segment whose ring sector holds the position (local coordinates, rounded to
        whole pixels); -1 inside or outside the ring and on a score without arc. */
    int getSegmentAt (juce::Point<float> position) const;
    /** getSegmentAt of the event's mouse-down position. */
    int getSegmentAt (const juce::MouseEvent& event) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<float> values;
    std::vector<juce::Range<float>> angles;
    std::vector<juce::Path> arcs;       // the centre lines that are stroked
    std::vector<juce::Path> segments;   // the closed sectors, for outlines and hit testing
    Ring ring;
    int selectedSegment = -1;
    int hoveredSegment = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbabilityCircle)
};
