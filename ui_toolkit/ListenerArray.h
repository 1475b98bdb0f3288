#pragma once

#include <juce_core/juce_core.h>

namespace tavrel
{

/** The listener list of a toolkit component: pointers not owned, a null or already present
    listener is not added, removal takes the first match, and call() notifies synchronously from
    the last added listener to the first. A listener removed by a callback is not called after its
    removal. Not thread-safe: use it from the component's thread (the message thread).
*/
template <typename ListenerType>
class ListenerArray
{
public:
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerType* listener)
    {
        listeners.removeFirstMatchingValue (listener);
    }

    template <typename Callback>
    void call (Callback&& callback)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                callback (*listeners.getUnchecked (i));
    }

private:
    juce::Array<ListenerType*> listeners;
};

} // namespace tavrel
