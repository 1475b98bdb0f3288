/*
 * Gathers facts about the machine, the JUCE build and the running product into a NamedValueSet and
 * writes them as the attributes of one XML element. It also finds the BasePeer a user is working
 * in. copySystemInformationToClipboard builds the same text and reads the clipboard back to check
 * that it arrived. Both BasePeer lookups share one depth-first search: findBasePeerUnderMouse
 * applies findBasePeerIn to each top-level desktop component in turn.
 */
#include "ui_toolkit/SystemInformation.h"

namespace tavrel
{

namespace
{
    // The product is built for 64-bit x86 only.
    const char* const buildArchitecture = "x64";

    // Picks a fixed label for the Windows versions JUCE names. Every other type, including later
    // Windows and non-Windows systems, falls through to JUCE's own name.
    juce::String getOperatingSystemText()
    {
        using juce::SystemStats;

        switch (SystemStats::getOperatingSystemType())
        {
            case SystemStats::Win2000:    return "Windows 2000";
            case SystemStats::WinXP:      return "Windows XP";
            case SystemStats::WinVista:   return "Windows Vista";
            case SystemStats::Windows7:   return "Windows 7";
            case SystemStats::Windows8_0: return "Windows 8.0";
            case SystemStats::Windows8_1: return "Windows 8.1";
            case SystemStats::Windows10:  return "Windows 10";
            default:                      break;
        }

        const auto name = SystemStats::getOperatingSystemName();
        return name.isNotEmpty() ? name : juce::String ("Unknown OS");
    }
} // namespace

juce::String createSystemInformationText (ProductInfo product, juce::AudioProcessor* processor)
{
    // NamedValueSet keeps names in the order they are first set, which fixes the attribute order
    // of the output.
    juce::NamedValueSet facts;
    facts.set ("JuceVersion", juce::SystemStats::getJUCEVersion());
    facts.set ("OSType", getOperatingSystemText());
    facts.set ("OSBuild", buildArchitecture);
    facts.set ("CPUVendor", juce::SystemStats::getCpuVendor());
    facts.set ("NumCPUs", juce::SystemStats::getNumCpus());
    facts.set ("CPUSpeed", juce::SystemStats::getCpuSpeedInMegahertz());
    facts.set ("ProductBuild", buildArchitecture);
    facts.set ("ProductName", product.name);
    facts.set ("ProductVersion", product.version);

    // The wrapper facts depend on the run mode. A standalone app gets only the wrapper label,
    // while a plug-in also gets its host's description and path.
    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        facts.set ("ProductWrapper", "Standalone");
    }
    else
    {
        facts.set ("ProductWrapper", "Plugin");

        // Without a processor the wrapper kind is unknown, so the PluginWrapperType attribute is
        // left out altogether.
        if (processor != nullptr)
            facts.set ("PluginWrapperType", getWrapperTypeName ((int) processor->wrapperType));

        facts.set ("HostType", juce::PluginHostType().getHostDescription());
        facts.set ("HostPath", juce::PluginHostType::getHostPath());
    }

    juce::XmlElement xml ("SystemInfo");
    // Each fact becomes an attribute of the single SystemInfo element, which has no children.
    facts.copyToXmlAttributes (xml);
    return xml.toString();
}

bool copySystemInformationToClipboard (ProductInfo product, juce::AudioProcessor* processor)
{
    const auto text = createSystemInformationText (std::move (product), processor);
    juce::SystemClipboard::copyTextToClipboard (text);
    // The read-back decides the result: with no working clipboard the text read back does not
    // match and the function returns false.
    return juce::SystemClipboard::getTextFromClipboard().equalsIgnoreCase (text);
}

juce::String getWrapperTypeName (int wrapperType)
{
    using juce::AudioProcessor;

    // wrapperType arrives as an int, so any value outside JUCE's enumerators reaches the default
    // and gives an empty string; for example, -1 gives "".
    switch (wrapperType)
    {
        case AudioProcessor::wrapperType_Undefined:   return "Undefined";
        case AudioProcessor::wrapperType_VST:         return "VST";
        case AudioProcessor::wrapperType_VST3:        return "VST3";
        case AudioProcessor::wrapperType_AudioUnit:   return "AudioUnit";
        case AudioProcessor::wrapperType_AudioUnitv3: return "AudioUnitv3";
        case AudioProcessor::wrapperType_AAX:         return "AAX";
        case AudioProcessor::wrapperType_Standalone:  return "Standalone";
        case AudioProcessor::wrapperType_Unity:       return "Unity";
        case AudioProcessor::wrapperType_LV2:         return "LV2";
        default:                                      return {};
    }
}

BasePeer* findBasePeerIn (juce::Component& root)
{
    // The search is depth first: a child is checked itself, then its whole subtree, before its
    // next sibling. For example, with root holding A (which holds peer B) and then peer C, the
    // result is B.
    for (auto* child : root.getChildren())
    {
        if (auto* peer = dynamic_cast<BasePeer*> (child))
            return peer;

        if (auto* found = findBasePeerIn (*child))
            return found;
    }

    return nullptr;
}

BasePeer* findBasePeerUnderMouse()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* topLevel = desktop.getComponent (i);

        // A resizable window whose content is a BasePeer wins at once, without the mouse test
        // below.
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (topLevel))
            if (auto* peer = dynamic_cast<BasePeer*> (window->getContentComponent()))
                return peer;

        // Otherwise the first BasePeer in this component's tree counts only when its screen bounds
        // hold the mouse. A miss moves on to the next top-level component, not to later peers in
        // the same tree.
        if (auto* found = findBasePeerIn (*topLevel))
            if (found->getScreenBounds().contains (juce::Desktop::getMousePosition()))
                return found;
    }

    return nullptr;
}

} // namespace tavrel
