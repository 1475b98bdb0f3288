#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrel
{

/** A component that belongs to an audio processor, such as a plug-in editor's content; the
    system-information lookups below find it by its type. */
class BasePeer : public juce::Component
{
public:
    /** The processor this component belongs to, or null when none. */
    virtual juce::AudioProcessor* getAudioProcessor() const = 0;
};

/** The product a system-information text is about. */
struct ProductInfo
{
    juce::String name;
    juce::String version;
};

/** Describes the running system in an XML document with one empty element "SystemInfo", whose
    attributes are, in this order: JuceVersion (the JUCE version compiled in), OSType (the
    Windows version, or JUCE's name of the operating system, "Unknown OS" without one), OSBuild
    "x64", CPUVendor, NumCPUs, CPUSpeed (MHz, 0 when unknown), ProductBuild "x64", ProductName,
    ProductVersion, ProductWrapper ("Standalone" in a standalone application, else "Plugin") and,
    in a plug-in only, PluginWrapperType (when a processor is given), HostType and HostPath.

    The text has an XML declaration with UTF-8 encoding, lines wrapped at 60 characters and ended
    by "\r\n". The processor may be null. Message thread only; it may take up to half a second
    where JUCE measures the processor clock.
*/
juce::String createSystemInformationText (ProductInfo product, juce::AudioProcessor* processor);

/** Puts the system-information text on the clipboard and returns whether the clipboard holds it
    afterwards (compared ignoring case): false without a clipboard, such as with no display.
    Message thread only. */
bool copySystemInformationToClipboard (ProductInfo product, juce::AudioProcessor* processor);

/** The name of a JUCE wrapper kind (juce::AudioProcessor::WrapperType): "Undefined", "VST",
    "VST3", "AudioUnit", "AudioUnitv3", "AAX", "Standalone", "Unity" or "LV2"; an empty text for a
    value JUCE does not define. */
juce::String getWrapperTypeName (int wrapperType);

/** The first BasePeer below root, depth first in child order, each child tested before its own
    children; root itself is not tested. Null when there is none. Message thread only. */
BasePeer* findBasePeerIn (juce::Component& root);

/** Walks the desktop's top-level components in order: a resizable window whose content is a
    BasePeer gives that content at once; otherwise the first BasePeer found inside the component
    counts only if it lies under the mouse. Null when the walk finds none. Message thread only. */
BasePeer* findBasePeerUnderMouse();

} // namespace tavrel
