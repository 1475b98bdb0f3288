#pragma once

#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrel
{

/** A host parameter whose value lives in an atomic, so the host may set it from any thread; a
    change the host makes reaches the plug-in on the message thread through onHostChange.

    Its texts come from two conversions given at construction; either may be empty, and then the
    value is written as a plain number and a text read as one.

    The host may call the AudioProcessorParameter operations on any thread. Everything else is for
    the message thread.
*/
class HostParameter : public juce::AudioProcessorParameter,
                      private juce::AsyncUpdater
{
public:
    /** Writes a normalised value 0 to 1 as a text of at most maximumLength characters. */
    using ValueToText = std::function<juce::String (float value, int maximumLength)>;
    /** Reads a text as a normalised value (clamped to 0 to 1 afterwards). */
    using TextToValue = std::function<float (const juce::String& text)>;

    /** numSteps 0 makes a continuous parameter; the default value is clamped to 0 to 1 and is the
        initial value. */
    HostParameter (juce::String name, juce::String label, float defaultValue, int numSteps,
                   ValueToText valueToText = {}, TextToValue textToValue = {});
    ~HostParameter() override;

    /** The normalised value 0 to 1. */
    float getValue() const override;

    /** Stores the value clamped to 0 to 1 and, when it changed, schedules onHostChange. A value
        that is not a number is ignored, and so is a call that expectEcho announced. */
    void setValue (float newValue) override;

    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;

    /** The number of steps given at construction, or JUCE's continuous count (0x7fffffff) for 0. */
    int getNumSteps() const override;

    /** The text of the given normalised value. */
    juce::String getText (float value, int maximumStringLength) const override;

    /** The value of a text, clamped to 0 to 1; the default value for a text that reads as not a
        number. */
    float getValueForText (const juce::String& text) const override;

    /** Announces that the host will send back a value the plug-in has just sent it: the next call
        of setValue is dropped (each call announces one). Any thread. */
    void expectEcho() noexcept;

    /** Called on the message thread after the host changed the value; several changes in quick
        succession may be reported once. */
    std::function<void()> onHostChange;

private:
    void handleAsyncUpdate() override;

    const ValueToText valueToText;
    const TextToValue textToValue;
    const juce::String name, label;
    const float defaultValue;
    const int numSteps;

    std::atomic<float> value;
    std::atomic<bool> changed { false };
    std::atomic<int> pendingEchoes { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (HostParameter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParameter)
};

} // namespace tavrel
