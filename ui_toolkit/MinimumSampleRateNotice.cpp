/*
 * Paints a notice asking for a sampling frequency above a stored minimum; the shading, colour and
 * font come only under the toolkit's look-and-feel extension.
 */
#include "ui_toolkit/MinimumSampleRateNotice.h"

#include "ui_toolkit/drawing/TvlLookAndFeel.h"

namespace tavrel
{

MinimumSampleRateNotice::MinimumSampleRateNotice (double rate)
    : minimumSampleRate (rate)
{
}

MinimumSampleRateNotice::~MinimumSampleRateNotice() = default;

void MinimumSampleRateNotice::setMinimumSampleRate (double newRate)
{
    // Repaints only when the value actually changes.
    if (newRate != minimumSampleRate)
    {
        minimumSampleRate = newRate;
        repaint();
    }
}

juce::String MinimumSampleRateNotice::createText (double rate)
{
    // juce::String (double) prints as a default-formatted stream does.
    return "Please choose \n a sampling frequency \nabove " + juce::String (rate) + "Hz\n";
}

void MinimumSampleRateNotice::paint (juce::Graphics& g)
{
    if (auto* lf = getTvlLookAndFeel (*this))
    {
        // juce::LookAndFeel::findColour asserts on a colour it does not know.
        const auto background = lf->isColourSpecified (backgroundColourId) ? lf->findColour (backgroundColourId)
                                                                           : juce::Colours::black;
        // An alpha of 217 out of 255 leaves what lies underneath faintly visible.
        g.fillAll (background.withAlpha ((juce::uint8) 217));
        g.setColour (lf->findColour (juce::Label::textColourId));
        g.setFont (juce::Font ("Roboto", "Regular", 18.0f));
    }

    // Drawn in every case, centred and fitted into at most four lines.
    g.drawFittedText (createText (minimumSampleRate), getLocalBounds(), juce::Justification::centred, 4, 0.0f);
}

} // namespace tavrel
