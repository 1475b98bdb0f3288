#pragma once

#include <vector>

#include <juce_core/juce_core.h>

#include "ui_toolkit/state/StateParameter.h"

namespace tavrel
{

/** A thread that polls registered parameter models and has each one tell its listeners, on the
    message thread, when its value has moved to another step of 1/100 since the thread last saw it
    (and once when the thread first sees it). A registered model leaves this to the thread instead
    of telling its listeners itself.

    Start the thread with startThread once models are added. When it is asked to exit, every model
    is unregistered and the thread's references are released on the message thread. The destructor
    stops the thread, waiting up to 1000 ms.

    addParameter and removeParameter may be called on any thread while the thread runs. A model's
    value source is read on this thread, under the lock of the registered list, so it must not call
    back into this object.
*/
class PlugParameterChangeAndNotifyThread : public juce::Thread
{
public:
    /** The thread waits intervalMilliseconds (at least 1) between two passes over the models. */
    explicit PlugParameterChangeAndNotifyThread (int intervalMilliseconds = 50);
    ~PlugParameterChangeAndNotifyThread() override;

    /** Registers a model; a null model or one already registered here is ignored. */
    void addParameter (StateParameter::Ptr parameter);

    /** Unregisters a model; one not registered here is ignored. */
    void removeParameter (StateParameter* parameter);

    int getNumParameters() const;

    void run() override;

private:
    struct Watched
    {
        StateParameter::Ptr parameter;
        float lastSeenValue = 0.0f;
        bool seen = false;
    };

    void unregisterAll();

    const int interval;
    juce::CriticalSection lock;
    std::vector<Watched> watched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlugParameterChangeAndNotifyThread)
};

} // namespace tavrel
