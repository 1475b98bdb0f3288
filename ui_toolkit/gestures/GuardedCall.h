#pragma once

#include <juce_core/juce_core.h>

#include "listeners/ListenerArray.h"

namespace tavrel
{

/** Runs code of the gesture classes' users (a listener, an input-type function) from inside a
    JUCE mouse or timer callback. An exception it throws is a fault of that code: it raises a
    debug assertion and ends there, so that it never unwinds through JUCE's event dispatch and the
    gesture classes carry on as if the code had returned. Returns false when it threw. */
template <typename Function>
bool callGuarded (Function&& function) noexcept
{
    try
    {
        function();
        return true;
    }
    catch (...)
    {
        jassertfalse; // a listener or an input-type function threw
        return false;
    }
}

/** ListenerArray::call with each listener's call guarded: one that throws does not keep the
    others from being called. */
template <typename ListenerType, typename Callback>
void callEachGuarded (ListenerArray<ListenerType>& listeners, Callback&& callback)
{
    listeners.call ([&] (ListenerType& l) { callGuarded ([&] { callback (l); }); });
}

} // namespace tavrel
