/*
 * Turns a list of key scores into a ring of arcs and maps the mouse onto them. setValues converts
 * scores to angle ranges with getSegmentAngles. resized then turns each range into two paths for
 * the current size: a centre-line arc that paint strokes at the ring's width, and a closed sector
 * used both for the white outlines and for hit testing. paint reads only these cached paths, so
 * every change of values or size must pass through resized before the next paint. Hover and
 * selection are plain indices, checked against the segment count before use.
 */
#include "plugin/editor/ProbabilityCircle.h"

#include "plugin/editor/Palette.h"

#include <cmath>

namespace
{
constexpr juce::uint8 hoverOutlineAlpha = 0xb2;
constexpr float outlineWidth = 2.0f;

// addCentredArc already emits short straight pieces, so the coarse flattening loses nothing.
constexpr float hitTestTolerance = 50.0f;

// NaN, infinities, zero and negatives all fail, so such scores neither add to the total nor get an
// arc.
bool isPositiveScore (float score)
{
    return std::isfinite (score) && score > 0.0f;
}
} // namespace

// Worked example: 100 x 120 gives centre (50, 60) and radius (100 - 2) * 0.5 - 9 = 40, with inner
// 31 and outer 49, so the outer edge sits 1 px inside. Any side of 20 px or less gives a radius of
// 0 or less, and the radii stay 0.
ProbabilityCircle::Ring ProbabilityCircle::getRing (int width, int height)
{
    Ring r;
    r.centre = { (float) (width / 2), (float) (height / 2) };

    const auto radius = ((float) juce::jmin (width, height) - 2.0f) * 0.5f - ringWidth * 0.5f;

    if (radius > 0.0f)
    {
        r.radius = radius;
        r.innerRadius = juce::jmax (0.0f, radius - ringWidth * 0.5f);
        r.outerRadius = radius + ringWidth * 0.5f;
    }

    return r;
}

std::vector<juce::Range<float>> ProbabilityCircle::getSegmentAngles (const std::vector<float>& scores)
{
    std::vector<juce::Range<float>> result (scores.size());

    // In double, so that scores near the float maximum cannot add up to infinity.
    double total = 0.0;

    for (auto score : scores)
        if (isPositiveScore (score))
            total += (double) score;

    // With no positive score, every range stays default-constructed and empty, so resized builds
    // no arc.
    if (! (total > 0.0))
        return result;

    std::vector<float> ends;
    ends.reserve (scores.size());
    double runningSum = 0.0;

    for (auto score : scores)
    {
        if (isPositiveScore (score))
            runningSum += (double) score;

        // Each end is the running share of the total turned into an angle, so the last end reaches
        // 2 pi. Non-positive scores repeat the previous end.
        ends.push_back ((float) (runningSum / total * juce::MathConstants<double>::twoPi));
    }

    // Worked example: scores {3, 1} give ends {1.5 pi, 2 pi} and rotation -0.75 pi, so segment 0
    // spans [-0.75 pi, 0.75 pi] and segment 1 spans [0.75 pi, 1.25 pi]. If the first score has no
    // arc, its end is 0, nothing is rotated, and the first positive segment starts at twelve
    // o'clock.
    const auto rotation = -ends.front() * 0.5f;
    auto start = 0.0f;

    for (size_t i = 0; i < scores.size(); ++i)
    {
        if (isPositiveScore (scores[i]))
            result[i] = { start + rotation, ends[i] + rotation };
        else
            result[i] = juce::Range<float>::emptyRange (ends[i] + rotation);

        start = ends[i];
    }

    return result;
}

juce::Colour ProbabilityCircle::getArcColour (int index, int numArcs)
{
    juce::ColourGradient gradient;
    gradient.addColour (0.0, juce::Colour (Palette::ProbabilityCircle::bestArc));
    gradient.addColour (0.5, juce::Colour (Palette::ProbabilityCircle::middleArc));
    gradient.addColour (1.0, juce::Colour (Palette::ProbabilityCircle::lastArc));

    // Worked example: 5 arcs put index 2 at 0.5, the middle colour. One arc or none gives position
    // 0, the best colour.
    const auto position = numArcs > 1 ? (double) index / (double) (numArcs - 1) : 0.0;
    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, position));
}

//==============================================================================
ProbabilityCircle::ProbabilityCircle() = default;

ProbabilityCircle::~ProbabilityCircle() = default;

void ProbabilityCircle::setValues (const std::vector<float>& newValues)
{
    // Equal values return early, so repeated updates do not clear the hover or rebuild the paths.
    if (newValues == values)
        return;

    values = newValues;
    angles = getSegmentAngles (values);
    hoveredSegment = -1;
    // Rebuilds the paths now, because the size has not changed and the framework would not call
    // resized on its own.
    resized();
    repaint();
}

void ProbabilityCircle::setSelectedSegment (int index)
{
    selectedSegment = index;
    repaint();
}

int ProbabilityCircle::getSegmentAt (juce::Point<float> position) const
{
    // Rounding to whole pixels makes a point and its nearby fractional positions hit the same
    // segment. The first sector that contains the point wins.
    const auto pixel = position.roundToInt().toFloat();

    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].contains (pixel, hitTestTolerance))
            return (int) i;

    return -1;
}

int ProbabilityCircle::getSegmentAt (const juce::MouseEvent& event) const
{
    return getSegmentAt (event.mouseDownPosition);
}

void ProbabilityCircle::mouseMove (const juce::MouseEvent& event)
{
    const auto segment = getSegmentAt (event);

    if (segment != hoveredSegment)
    {
        hoveredSegment = segment;
        repaint();
    }
}

void ProbabilityCircle::mouseExit (const juce::MouseEvent&)
{
    hoveredSegment = -1;
    repaint();
}

void ProbabilityCircle::mouseDown (const juce::MouseEvent& event)
{
    const auto segment = getSegmentAt (event);

    // A click only reports the index. The owner decides whether to call setSelectedSegment.
    if (segment >= 0 && onSegmentClicked != nullptr)
        onSegmentClicked (segment);
}

void ProbabilityCircle::paint (juce::Graphics& g)
{
    const auto& c = ring.centre;

    juce::Path background;
    background.addCentredArc (c.x, c.y, ring.radius, ring.radius, 0.0f,
                              0.0f, juce::MathConstants<float>::twoPi, true);
    g.setColour (juce::Colour (Palette::charcoal));
    // Rounded caps close the full background circle smoothly.
    g.strokePath (background, juce::PathStrokeType (ringWidth, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));

    const auto numValues = (int) values.size();

    for (int i = 0; i < (int) arcs.size(); ++i)
    {
        // The colour is chosen by score index out of all values, including scores without an arc.
        // Their paths are empty and draw nothing.
        g.setColour (getArcColour (i, numValues));
        // Butt caps keep neighbouring arcs from overlapping where they meet.
        g.strokePath (arcs[(size_t) i], juce::PathStrokeType (ringWidth, juce::PathStrokeType::curved,
                                                               juce::PathStrokeType::butt));
    }

    const juce::PathStrokeType outline (outlineWidth, juce::PathStrokeType::curved,
                                        juce::PathStrokeType::rounded);

    if (juce::isPositiveAndBelow (selectedSegment, (int) segments.size()))
    {
        g.setColour (juce::Colours::white);
        g.strokePath (segments[(size_t) selectedSegment], outline);
    }

    // The hover outline is drawn after the selection outline, so it lies on top when both are the
    // same segment.
    if (juce::isPositiveAndBelow (hoveredSegment, (int) segments.size()))
    {
        g.setColour (juce::Colours::white.withAlpha (hoverOutlineAlpha));
        g.strokePath (segments[(size_t) hoveredSegment], outline);
    }
}

void ProbabilityCircle::resized()
{
    ring = getRing (getWidth(), getHeight());
    // assign clears every old path. Ranges skipped below leave empty paths at their index.
    arcs.assign (angles.size(), {});
    segments.assign (angles.size(), {});

    const auto& c = ring.centre;

    for (size_t i = 0; i < angles.size(); ++i)
    {
        const auto range = angles[i];

        if (range.isEmpty())
            continue;

        arcs[i].addCentredArc (c.x, c.y, ring.radius, ring.radius, 0.0f,
                               range.getStart(), range.getEnd(), true);

        auto& segment = segments[i];
        segment.addCentredArc (c.x, c.y, ring.outerRadius, ring.outerRadius, 0.0f,
                               range.getStart(), range.getEnd(), true);
        // The inner arc runs back from end to start and joins the outer arc's end with a straight
        // line. closeSubPath then closes the sector along the start edge.
        segment.addCentredArc (c.x, c.y, ring.innerRadius, ring.innerRadius, 0.0f,
                               range.getEnd(), range.getStart(), false);
        segment.closeSubPath();
    }
}
