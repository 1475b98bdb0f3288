/*
 * Implements a parameter model whose value sits in atomics, so the watcher thread can read it.
 * Listeners are told through the model's own asynchronous update, or by the watcher while the
 * model is registered. Values cross to a host parameter as positions of the scale. setValue pushes
 * them out, and handleHostChange takes them in through the onHostChange hook that connectToHost
 * installs.
 */
#include "ui_toolkit/state/StateParameter.h"

#include <cmath>

namespace tavrel
{

bool sameTruncatedStep (float a, float b, double stepsPerUnit) noexcept
{
    // The products are taken in double. Truncation towards zero makes the step around 0 twice as
    // wide: at 1000 steps, -0.0005 and 0.0005 both give step 0.
    return std::trunc ((double) a * stepsPerUnit) == std::trunc ((double) b * stepsPerUnit);
}

namespace
{
    constexpr double setValueStepsPerUnit = 1000.0;
} // namespace

StateParameter::StateParameter (juce::String nameToUse, ScaleDescription scaleToUse, float initialValue,
                                ValueSource* sourceToUse)
    : source (sourceToUse),
      value (initialValue),
      scale (std::move (scaleToUse)),
      name (std::move (nameToUse))
{
}

StateParameter::~StateParameter()
{
    // No update may fire after the model is gone, and the host parameter's hook, which captures
    // this model, is cleared.
    cancelPendingUpdate();

    if (auto* parameter = hostParameter.get())
        parameter->onHostChange = nullptr;
}

float StateParameter::getValue() const
{
    // The flag is read first; storeOwnValue sets it after the value, so a set flag means the value
    // is current.
    if (ownValue.load() || source == nullptr)
        return value.load();

    return source->getSourceValue();
}

float StateParameter::getNormalisedValue() const
{
    return scale.valueToPosition (getValue());
}

float StateParameter::getDefaultNormalisedValue() const
{
    // Uses the held value even while a source supplies getValue.
    return scale.valueToPosition (value.load());
}

juce::String StateParameter::getName (int maximumLength) const
{
    return name.substring (0, maximumLength);
}

float StateParameter::getValueForText (const juce::String& text) const
{
    return text.getFloatValue();
}

void StateParameter::storeOwnValue (float v)
{
    // The value first: a reader that sees the flag sees the value.
    value = v;
    ownValue = true;
}

void StateParameter::setValue (float v)
{
    // The test is against the held value: at 1000 steps, 0.1234 after 0.1239 is also step 123 and
    // is ignored.
    if (! std::isfinite (v) || sameTruncatedStep (v, value.load(), setValueStepsPerUnit))
        return;

    storeOwnValue (v);

    // A registered model is left to the watcher, which notices the change on its next pass.
    if (! registeredWithWatcher.load())
        triggerAsyncUpdate();

    if (auto* parameter = hostParameter.get(); parameter != nullptr && connected)
    {
        // The host parameter takes the scale's position, not the value itself.
        const auto position = scale.valueToPosition (v);
        parameter->setValue (position);
        parameter->sendValueChangedMessageToListeners (position);
    }
}

void StateParameter::setNormalisedValue (float position)
{
    // While connected, the host's value rules, so a position from elsewhere is dropped.
    if (connected)
        return;

    position = std::isnan (position) ? 0.0f : juce::jlimit (0.0f, 1.0f, position);
    setValue (scale.positionToValue (position));
}

void StateParameter::connectToHost (HostParameter& parameter, int tagToUse, HostChangeCallback callback)
{
    // An earlier, different host parameter loses its hook so that it no longer calls into this
    // model; connecting the same one again only reinstalls the hook.
    if (auto* previous = hostParameter.get(); previous != nullptr && previous != &parameter)
        previous->onHostChange = nullptr;

    hostParameter = &parameter;
    tag = tagToUse;
    hostChangeCallback = std::move (callback);
    connected = true;
    parameter.onHostChange = [this] { handleHostChange(); };
}

void StateParameter::disconnectFromHost()
{
    // The hook stays installed; handleHostChange finds the flag cleared and returns.
    connected = false;
}

void StateParameter::addListener (Listener* listener)
{
    listeners.add (listener);
}

void StateParameter::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void StateParameter::notifyListeners()
{
    listeners.call ([] (Listener& l) { l.stateParameterChanged(); });
}

void StateParameter::handleAsyncUpdate()
{
    notifyListeners();
}

void StateParameter::handleHostChange()
{
    // A host parameter already destroyed reads as null through the weak reference.
    auto* parameter = hostParameter.get();

    if (parameter == nullptr || ! connected)
        return;

    const auto position = parameter->getValue();

    // The model's own change coming back from the host parameter.
    if (ownValue.load() && position == scale.valueToPosition (value.load()))
        return;

    // The host's position becomes the held value, so getValue no longer reads the source; the
    // listeners are told at once, not through the asynchronous update.
    const auto v = scale.positionToValue (position);
    storeOwnValue (v);

    if (hostChangeCallback != nullptr)
        hostChangeCallback (tag, v);

    notifyListeners();
}

} // namespace tavrel
