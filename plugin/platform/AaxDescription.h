#pragma once

#include <cstdint>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

/** What the AAX deliverable tells a host about the plug-in when the host asks for its effect
    descriptions.

    Where the AAX SDK is available, JUCE's AAX wrapper gives this description to the SDK itself.
    Where it is not (this platform), describeAaxEffect works it out the same way, from the same
    sources: the JucePlugin_* identity of the build and short-lived processor instances made
    through createPluginFilter with the AAX wrapper type. So the description can be checked on
    every platform, and a change in the processor's layouts or parameters shows up in it.
*/
struct AaxEffectDescription
{
    /** One accepted pair of main-bus layouts, with the AAX type identifiers that JUCE derives
        from it ('jcaa' or 'jyaa' plus the layout indexes). */
    struct Component
    {
        juce::AudioChannelSet input, output;
        int32_t nativeTypeId = 0;
        int32_t audioSuiteTypeId = 0;
    };

    /** One host parameter: its identifier and its name (at most 31 characters). */
    struct Parameter
    {
        juce::String identifier, name;
    };

    juce::String effectIdentifier;          // reverse-domain identifier, e.g. "com.tavrel.BRELT"
    juce::String manufacturerName;
    juce::StringArray names;                // display names, the plug-in's name first
    juce::StringArray packageNames;         // the AAX collection's package names
    int32_t packageVersion = 0;             // 0xMMmmpp
    int32_t manufacturerId = 0;             // four-character codes
    int32_t productId = 0;
    std::vector<Component> components;      // in the order the wrapper offers them to the host
    std::vector<Parameter> parameters;      // the processor's own, then the bypass
};

/** Describes the plug-in as JUCE's AAX wrapper does.

    Every instance is made through createPluginFilter with the AAX wrapper type (set before and
    reset after each creation) and deleted again before this returns; the wrapper type that the
    process reports (juce::PluginHostType::getPluginLoadedAs) is restored as well. The main-bus
    layouts tried are the AAX stem formats that a host supports by default (mono up to 7.1), each
    input paired with each output, as the wrapper does.

    Message thread, as the AAX host's description call would be.
*/
AaxEffectDescription describeAaxEffect();
