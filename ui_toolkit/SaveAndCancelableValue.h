#pragma once

#include "listeners/ListenerArray.h"

namespace tavrel
{

/** A value being edited that can be reverted to its saved state: the saved state lives in a
    Source (a settings store, say), the value being edited here. setValue changes the value and
    tells the listeners; revert() goes back to the source's saved value.

    Values are compared with operator==; for juce::File that follows the platform's file system
    (case-sensitive on Linux, ignoring case on Windows and macOS).

    The source is not owned and must outlive the value. Listeners are told valueBeingDeleted when
    the value goes. Message thread only.
*/
template <typename ValueType>
class SaveAndCancelableValue
{
public:
    /** Holds the saved value. */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual ValueType getSavedValue() const = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged (SaveAndCancelableValue& value) = 0;
        /** The value is going away; it may be used no more after this call. */
        virtual void valueBeingDeleted (SaveAndCancelableValue& value) = 0;
    };

    /** Starts from the source's saved value. */
    explicit SaveAndCancelableValue (Source& sourceToUse)
        : source (sourceToUse), value (sourceToUse.getSavedValue())
    {
    }

    ~SaveAndCancelableValue()
    {
        listeners.call ([this] (Listener& l) { l.valueBeingDeleted (*this); });
    }

    const ValueType& getValue() const noexcept { return value; }

    /** Takes the new value and tells the listeners (last added first) when it differs. */
    void setValue (const ValueType& newValue)
    {
        if (newValue == value)
            return;

        value = newValue;
        sendChangeMessage();
    }

    /** Goes back to the source's saved value. */
    void revert()
    {
        setValue (source.getSavedValue());
    }

    /** Tells every listener valueChanged, last added first, whether or not anything changed. */
    void sendChangeMessage()
    {
        listeners.call ([this] (Listener& l) { l.valueChanged (*this); });
    }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    Source& source;
    ValueType value;
    ListenerArray<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (SaveAndCancelableValue)
};

} // namespace tavrel
