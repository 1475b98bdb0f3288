/*
 * Polls registered StateParameter models on its own thread and triggers a model's asynchronous
 * update, which tells its listeners on the message thread, when the model's value reaches another
 * step of 1/100. One lock guards the list of watched models, which is shared by the polling thread
 * and by callers of addParameter and removeParameter. A model's registeredWithWatcher flag is
 * raised when it joins the list and lowered when it leaves, so meanwhile its own setValue does not
 * notify. References that leave the list are released on the message thread.
 */
#include "ui_toolkit/state/PlugParameterChangeAndNotifyThread.h"

#include <algorithm>

namespace tavrel
{

namespace
{
    // Steps of 0.01: 0.504 and 0.509 share step 50 and stay quiet, while 0.511 is step 51 and
    // notifies. Only a notified value is remembered, so a drift of 0.500, 0.505, 0.512 notifies at
    // 0.512.
    constexpr double watchedStepsPerUnit = 100.0;
    constexpr int stopTimeoutMilliseconds = 1000;

    // A model may die with its last reference, and its pending asynchronous update must not race
    // with its destruction, so the references end on the message thread.
    template <typename Container>
    void releaseOnMessageThread (Container&& references)
    {
        if (references.empty())
            return;

        // Off the message thread, the references move into a lambda that callAsync runs and
        // destroys there; without a message manager, or when already on the message thread, they
        // end here.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
            || juce::MessageManager::existsAndIsCurrentThread())
        {
            references.clear();
            return;
        }

        juce::MessageManager::callAsync ([leaving = std::move (references)] {});
    }
} // namespace

// An interval of 0 or less becomes 1 ms.
PlugParameterChangeAndNotifyThread::PlugParameterChangeAndNotifyThread (int intervalMilliseconds)
    : juce::Thread ("Parameter watcher"),
      interval (juce::jmax (1, intervalMilliseconds))
{
}

PlugParameterChangeAndNotifyThread::~PlugParameterChangeAndNotifyThread()
{
    stopThread (stopTimeoutMilliseconds);
    unregisterAll(); // models added after the thread ended, or to a thread never started
}

void PlugParameterChangeAndNotifyThread::addParameter (StateParameter::Ptr parameter)
{
    if (parameter == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    const auto present = std::any_of (watched.begin(), watched.end(),
                                      [&] (const Watched& w) { return w.parameter == parameter; });

    if (present)
        return;

    parameter->registeredWithWatcher = true;
    watched.push_back ({ std::move (parameter) });
}

void PlugParameterChangeAndNotifyThread::removeParameter (StateParameter* parameter)
{
    std::vector<Watched> leaving;

    {
        const juce::ScopedLock sl (lock);

        const auto found = std::find_if (watched.begin(), watched.end(),
                                         [&] (const Watched& w) { return w.parameter.get() == parameter; });

        if (found == watched.end())
            return;

        found->parameter->registeredWithWatcher = false;
        // The reference leaves the list under the lock but is released after the lock ends,
        // through releaseOnMessageThread.
        leaving.push_back (std::move (*found));
        watched.erase (found);
    }

    releaseOnMessageThread (std::move (leaving));
}

int PlugParameterChangeAndNotifyThread::getNumParameters() const
{
    const juce::ScopedLock sl (lock);
    return (int) watched.size();
}

void PlugParameterChangeAndNotifyThread::run()
{
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock sl (lock);

            for (auto& w : watched)
            {
                const auto current = w.parameter->getValue();

                // A model not yet seen notifies once; after that, only a move to another step from
                // the last notified value notifies.
                if (! w.seen || ! sameTruncatedStep (w.lastSeenValue, current, watchedStepsPerUnit))
                {
                    w.parameter->triggerAsyncUpdate();
                    w.lastSeenValue = current;
                    w.seen = true;
                }
            }
        }

        wait (interval);
    }

    // On exit every model goes back to notifying on its own, and the list is already empty when
    // the destructor calls this again.
    unregisterAll();
}

void PlugParameterChangeAndNotifyThread::unregisterAll()
{
    std::vector<Watched> leaving;

    {
        const juce::ScopedLock sl (lock);

        for (auto& w : watched)
            w.parameter->registeredWithWatcher = false;

        // The swap empties the list in one step while the lock is held.
        leaving.swap (watched);
    }

    releaseOnMessageThread (std::move (leaving));
}

} // namespace tavrel
