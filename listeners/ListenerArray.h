#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavrel
{

/**
    The listener list of a subject, with juce::ListenerList's rules:

    - Listeners are not owned. Adding a null listener or one already present does nothing;
      removing a null or absent one does nothing (JUCE's list asserts on null).
    - call() notifies synchronously, from the last added listener to the first. Each listener
      present when the call starts and not removed before its turn is called exactly once; one
      removed before its turn is not called; one added during the call is not called by it. A
      callback may call again (the calls nest, each keeping these rules).
    - A callback must not delete the list.

    Not thread-safe: one thread (the subject's, normally the message thread) uses it. call()
    allocates only when calls nest deeper than before.

    Why not juce::ListenerList itself: it links each running call's iterator, a local, into the
    list, which GCC 12 reports as a dangling pointer wherever call() is used. The cursors of the
    running calls live in the list here instead.
*/
template <typename ListenerType>
class ListenerArray
{
public:
    ListenerArray() = default;
    ListenerArray (const ListenerArray&) = delete;
    ListenerArray& operator= (const ListenerArray&) = delete;

    void add (ListenerType* listener)
    {
        if (listener != nullptr && ! contains (listener))
            listeners.push_back (listener);
    }

    void remove (ListenerType* listener)
    {
        const auto found = std::find (listeners.begin(), listeners.end(), listener);

        if (listener == nullptr || found == listeners.end())
            return;

        const auto index = static_cast<std::size_t> (found - listeners.begin());
        listeners.erase (found);

        // The running calls have yet to reach the listeners below their cursor, which move down
        // one place when an earlier one goes.
        for (auto& cursor : cursors)
            if (index < cursor)
                --cursor;
    }

    bool contains (ListenerType* listener) const noexcept
    {
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    int size() const noexcept { return static_cast<int> (listeners.size()); }

    template <typename Callback>
    void call (Callback&& callback)
    {
        const RunningCall running (*this);

        while (advance (running.slot))
            callback (*listeners[cursors[running.slot]]);
    }

private:
    /** Gives a call its cursor, the index of the listener it called last, for as long as it runs
        (also when a callback throws). */
    struct RunningCall
    {
        explicit RunningCall (ListenerArray& a) : array (a), slot (a.cursors.size())
        {
            array.cursors.push_back (array.listeners.size());
        }

        ~RunningCall() { array.cursors.pop_back(); }

        RunningCall (const RunningCall&) = delete;
        RunningCall& operator= (const RunningCall&) = delete;

        ListenerArray& array;
        const std::size_t slot;
    };

    /** Moves a call's cursor to the next listener to call; false when none is left. */
    bool advance (std::size_t slot) noexcept
    {
        auto& cursor = cursors[slot];
        cursor = std::min (cursor, listeners.size());

        if (cursor == 0)
            return false;

        --cursor;
        return true;
    }

    std::vector<ListenerType*> listeners;
    /** One cursor per running call, innermost last. */
    std::vector<std::size_t> cursors;
};

} // namespace tavrel
