#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A notice that asks the user for a higher sampling frequency, laid over whatever cannot run at
    the current one. Under the toolkit's look-and-feel extension it shades its whole area with the
    look-and-feel's backgroundColourId (at alpha 217 of 255) and writes in Roboto Regular 18 in the
    look-and-feel's label text colour; under any other look-and-feel it only writes the text, in the
    graphics context's colour and font. Message thread only.
*/
class MinimumSampleRateNotice : public juce::Component
{
public:
    enum ColourIds
    {
        /** Read from the look-and-feel extension; black when it sets none. */
        backgroundColourId = 0xfee
    };

    /** minimumSampleRate in Hz. */
    explicit MinimumSampleRateNotice (double minimumSampleRate);
    ~MinimumSampleRateNotice() override;

    void setMinimumSampleRate (double newRate);
    double getMinimumSampleRate() const noexcept { return minimumSampleRate; }

    /** "Please choose \n a sampling frequency \nabove " + the rate as a default-formatted stream
        prints a double (at most six significant digits: 44100, 22050.5, 1e+06) + "Hz\n". */
    static juce::String createText (double minimumSampleRate);

    void paint (juce::Graphics& g) override;

private:
    double minimumSampleRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MinimumSampleRateNotice)
};

} // namespace tavrel
