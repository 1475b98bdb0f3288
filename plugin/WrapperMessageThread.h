#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

/** A reference on the message thread that JUCE's VST3 wrapper runs for the plug-in on Linux (until
    a host's run loop takes JUCE's messages over), for a processor that keeps JUCE up for its whole
    life; null for every other wrapper type and platform, where nothing of the kind runs.

    JUCE 7.0.5's wrapper shares one such thread among everything of it that holds JUCE initialised
    (each component, each window, the factory while it makes an object), and the last of them to go
    stops it, telling JUCE's message manager to take no more messages, just before JUCE shuts down.
    A processor that outlives them (the host lets go of the edit controller last) and keeps JUCE
    up without keeping this thread would leave a message manager that takes no messages: timers,
    asynchronous updates and JUCE's lock would no longer work for any instance the host makes
    before that processor goes. Held by the processor, the thread runs until the processor has gone,
    and stops as the processor lets go of the reference, before JUCE is shut down.

    Call it on the thread that creates the plug-in, inside the wrapper's creation call (JUCE's entry
    point for the plug-in, where the wrapper has the thread running). Release the reference on a
    thread that holds no lock the message thread may wait for (JUCE's lock included): the last
    release waits for the thread to end. */
std::shared_ptr<void> holdWrapperMessageThread (juce::AudioProcessor::WrapperType wrapperType);
