#pragma once

#include <utility>

#include <juce_core/juce_core.h>

/**
    The listener list of a subject (the processor, its controllers, the settings): a listener
    already present is not added twice, a null listener is ignored when added or removed (JUCE's
    list would assert on it), removal takes the first match, and call notifies synchronously from
    the last added listener to the first.

    Not thread-safe: use it from the subject's own thread (the message thread).
*/
template <typename ListenerType>
class SubjectListeners
{
public:
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            list.add (listener);
    }

    void remove (ListenerType* listener)
    {
        if (listener != nullptr)
            list.remove (listener);
    }

    template <typename Callback>
    void call (Callback&& callback)
    {
        list.call (std::forward<Callback> (callback));
    }

private:
    juce::ListenerList<ListenerType> list;
};
