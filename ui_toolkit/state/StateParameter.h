#pragma once

#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "listeners/ListenerArray.h"
#include "ui_toolkit/state/HostParameter.h"
#include "ui_toolkit/state/ScaleDescription.h"

namespace tavrel
{

/** Whether two values lie on the same step of 1 / stepsPerUnit, each step counted from 0 towards
    the value (truncation); holds for any finite values without integer overflow. */
bool sameTruncatedStep (float a, float b, double stepsPerUnit) noexcept;

/** A plug-in parameter's model: a value in the units of its scale, which it holds itself once set
    and until then reads from a value source, and which it can mirror to and from a host parameter.
    Its listeners are told on the message thread whenever the value changes: by the model itself,
    or, while the model is registered with a PlugParameterChangeAndNotifyThread, by the watcher.

    Reference-counted: create it with new and hold it in a Ptr; the last reference may go on any
    thread once no update is pending (the watcher releases its references on the message thread).
    getValue and getNormalisedValue may be called on any thread; everything else is for the message
    thread.
*/
class StateParameter : private juce::AsyncUpdater,
                       public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StateParameter>;

    /** Told on the message thread after the value changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void stateParameterChanged() = 0;
    };

    /** Supplies the value while the model holds none of its own. Its getter may run on the
        watcher's thread, so it must be safe to call from any thread. */
    class ValueSource
    {
    public:
        virtual ~ValueSource() = default;
        virtual float getSourceValue() const = 0;
    };

    /** Called on the message thread with the model's tag and new value after the host changed it. */
    using HostChangeCallback = std::function<void (int tag, float value)>;

    /** The initial value is the value the model reports while it has neither its own value nor a
        source, and it defines the default normalised value. The source is not owned and must
        outlive the model; it may be null. */
    StateParameter (juce::String name, ScaleDescription scale, float initialValue, ValueSource* source = nullptr);
    ~StateParameter() override;

    /** The model's own value once it has one, else the source's (or the initial value without a
        source). Any thread. */
    float getValue() const;

    /** The scale's position of the value, 0 to 1. Any thread. */
    float getNormalisedValue() const;

    /** The scale's position of the value the model holds itself (the initial value until set). */
    float getDefaultNormalisedValue() const;

    const juce::String& getName() const noexcept { return name; }
    /** The name cut to at most maximumLength characters. */
    juce::String getName (int maximumLength) const;

    /** The value a text reads as, such as 2.5 for "2.5 dB"; 0 for a text that is no number. */
    float getValueForText (const juce::String& text) const;

    const ScaleDescription& getScale() const noexcept { return scale; }

    /** Makes v the model's own value, unless v and the value it holds are on the same step of
        1/1000 or v is not finite. Then the listeners are told (at once through the model's own
        update, unless the watcher does it), and a connected host parameter is set to v's position
        and its listeners, the host among them, are told. */
    void setValue (float v);

    /** Sets the value at a normalised position (clamped to 0 to 1) as setValue does; ignored while
        connected to the host, whose value rules then. */
    void setNormalisedValue (float position);

    /** Mirrors the model to a host parameter: the model's changes go to the host, and the host's
        changes become the model's value, are handed with the tag to the callback and are told to
        the listeners. The parameter must outlive the connection or the model. */
    void connectToHost (HostParameter& parameter, int tag, HostChangeCallback callback);

    /** Stops mirroring; the model keeps its value and its host parameter. */
    void disconnectFromHost();

    bool isConnectedToHost() const noexcept        { return connected; }
    bool hasHostParameter() const noexcept         { return hostParameter != nullptr; }
    bool isRegisteredWithWatcher() const noexcept  { return registeredWithWatcher.load(); }
    bool hasOwnValue() const noexcept              { return ownValue.load(); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Tells every listener now, the last added first. */
    void notifyListeners();

private:
    friend class PlugParameterChangeAndNotifyThread;

    void handleAsyncUpdate() override;
    void handleHostChange();
    void storeOwnValue (float v);

    ListenerArray<Listener> listeners;
    ValueSource* const source;
    std::atomic<float> value;
    std::atomic<bool> ownValue { false };
    const ScaleDescription scale;
    std::atomic<bool> registeredWithWatcher { false };
    bool connected = false;
    juce::WeakReference<HostParameter> hostParameter;
    const juce::String name;
    int tag = 0;
    HostChangeCallback hostChangeCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateParameter)
};

} // namespace tavrel
