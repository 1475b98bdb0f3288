/*
 * Implements a host parameter whose value is an atomic float. setValue may be called by the host
 * on any thread: it clamps and stores the value and, on a real change, sets the changed flag and
 * triggers the AsyncUpdater. handleAsyncUpdate then runs onHostChange on the message thread.
 * expectEcho counts values the plug-in sent itself, and setValue drops that many calls before it
 * looks at the value. Text conversion falls back to plain number formatting and parsing when no
 * converter was given.
 */
#include "ui_toolkit/state/HostParameter.h"

#include <cmath>
#include <limits>

namespace tavrel
{

namespace
{
    float clampToUnit (float v) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, v);
    }
} // namespace

HostParameter::HostParameter (juce::String nameToUse, juce::String labelToUse, float defaultValueToUse,
                              int numStepsToUse, ValueToText valueToTextToUse, TextToValue textToValueToUse)
    : valueToText (std::move (valueToTextToUse)),
      textToValue (std::move (textToValueToUse)),
      name (std::move (nameToUse)),
      label (std::move (labelToUse)),
      defaultValue (std::isnan (defaultValueToUse) ? 0.0f : clampToUnit (defaultValueToUse)),
      numSteps (numStepsToUse),
      value (defaultValue)
{
}

HostParameter::~HostParameter()
{
    // Drops any update still queued before the object goes away.
    cancelPendingUpdate();
}

float HostParameter::getValue() const
{
    return value.load();
}

void HostParameter::setValue (float newValue)
{
    // Takes one announced echo atomically; on failure compare_exchange_weak reloads echoes, so
    // concurrent calls each consume a different echo. With 2 pending, the next two calls return
    // here whatever their value.
    for (auto echoes = pendingEchoes.load(); echoes > 0;)
        if (pendingEchoes.compare_exchange_weak (echoes, echoes - 1))
            return;

    // This check comes after the echo check, so a NaN call still consumes a pending echo.
    if (std::isnan (newValue))
        return;

    const auto clamped = clampToUnit (newValue);

    // exchange stores the value and returns the old one in a single step, so storing an equal
    // value schedules nothing.
    if (value.exchange (clamped) != clamped)
    {
        // The flag is set before the trigger, so the callback sees it. Several changes made before
        // the callback runs collapse into one call.
        changed = true;
        triggerAsyncUpdate();
    }
}

float HostParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String HostParameter::getName (int maximumStringLength) const
{
    return name.substring (0, maximumStringLength);
}

juce::String HostParameter::getLabel() const
{
    return label;
}

int HostParameter::getNumSteps() const
{
    // JUCE treats the maximum int as a continuous parameter.
    return numSteps == 0 ? std::numeric_limits<int>::max() : numSteps;
}

juce::String HostParameter::getText (float valueToWrite, int maximumStringLength) const
{
    if (valueToText)
        return valueToText (valueToWrite, maximumStringLength);

    return juce::String (valueToWrite).substring (0, maximumStringLength);
}

float HostParameter::getValueForText (const juce::String& text) const
{
    const auto read = textToValue ? textToValue (text) : text.getFloatValue();
    // A converter result of 1.7 becomes 1, and NaN becomes the default value.
    return std::isnan (read) ? defaultValue : clampToUnit (read);
}

void HostParameter::expectEcho() noexcept
{
    ++pendingEchoes;
}

void HostParameter::handleAsyncUpdate()
{
    // exchange clears the flag as it reads it, so a change arriving after this point schedules
    // another call.
    if (changed.exchange (false) && onHostChange != nullptr)
        onHostChange();
}

} // namespace tavrel
