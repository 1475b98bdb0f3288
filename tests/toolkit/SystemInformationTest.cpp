/*
 * Tests createSystemInformationText, which writes an XML SystemInfo element of facts about JUCE,
 * the OS, the CPU, the product and its host, together with getWrapperTypeName and findBasePeerIn.
 * Each text is parsed back and checked by attribute order and value. A processor made as if by a
 * VST3 wrapper adds PluginWrapperType, and posing as a standalone application drops the wrapper
 * and host facts. Peer, a minimal BasePeer, lets the depth-first search of a component tree be
 * tried on small hand-built trees.
 */
#include <gtest/gtest.h>

#include "ui_toolkit/SystemInformation.h"

namespace
{
using tavrel::BasePeer;

// Names come in document order, so tests compare order as well as presence.
juce::StringArray attributeNames (const juce::XmlElement& xml)
{
    juce::StringArray names;

    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.add (xml.getAttributeName (i));

    return names;
}

std::unique_ptr<juce::XmlElement> parseSystemInfo (const juce::String& text)
{
    auto xml = juce::parseXML (text);

    // ADD_FAILURE records the problem with the text but lets the caller go on; a null result is
    // then stopped there by ASSERT_NE.
    if (xml == nullptr || ! xml->hasTagName ("SystemInfo"))
        ADD_FAILURE() << "not a SystemInfo element: " << text;

    return xml;
}

/** Makes JUCE take the process for a standalone application while it lives. */
struct ScopedStandaloneApp
{
    // JUCE takes the process for a standalone application when createInstance is set, so any
    // non-null function does; the destructor puts back null so later tests see a plug-in again.
    ScopedStandaloneApp()  { juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; }; }
    ~ScopedStandaloneApp() { juce::JUCEApplicationBase::createInstance = nullptr; }
};

/** A processor as the given plug-in wrapper would create it. */
struct WrappedProcessor
{
    explicit WrappedProcessor (juce::AudioProcessor::WrapperType type)
    {
        // The next processor constructed reads this type, so it is set just before the graph is
        // made and reset afterwards, keeping later processors untagged.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<juce::AudioProcessorGraph>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    std::unique_ptr<juce::AudioProcessor> processor;
};

// The ten attributes every text starts with, in order.
const juce::StringArray factsBeforeTheWrapper { "JuceVersion", "OSType", "OSBuild", "CPUVendor", "NumCPUs",
                                                "CPUSpeed", "ProductBuild", "ProductName", "ProductVersion",
                                                "ProductWrapper" };

juce::StringArray factsFollowedBy (const juce::StringArray& tail)
{
    auto names = factsBeforeTheWrapper;
    names.addArray (tail);
    return names;
}

TEST (SystemInformation, DescribesThePlugInsSystemInOrder)
{
    // With a null processor no PluginWrapperType follows ProductWrapper.
    const auto text = tavrel::createSystemInformationText ({ "BRELT", "1.1.0" }, nullptr);
    const auto xml = parseSystemInfo (text);
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (attributeNames (*xml), factsFollowedBy ({ "HostType", "HostPath" }))
        << "without a processor there is no PluginWrapperType";

    EXPECT_EQ (xml->getStringAttribute ("JuceVersion"), juce::SystemStats::getJUCEVersion());
    EXPECT_TRUE (xml->getStringAttribute ("JuceVersion").startsWith ("JUCE v"));
   #if JUCE_LINUX
    EXPECT_EQ (xml->getStringAttribute ("OSType"), "Linux");
   #endif
    // Both builds must read x64, so the test expects a 64-bit build.
    EXPECT_EQ (xml->getStringAttribute ("OSBuild"), "x64");
    EXPECT_EQ (xml->getStringAttribute ("ProductBuild"), "x64");
    EXPECT_EQ (xml->getIntAttribute ("NumCPUs"), juce::SystemStats::getNumCpus());
    EXPECT_TRUE (xml->getStringAttribute ("CPUSpeed").containsOnly ("0123456789"));
    EXPECT_EQ (xml->getStringAttribute ("ProductName"), "BRELT");
    EXPECT_EQ (xml->getStringAttribute ("ProductVersion"), "1.1.0");
    EXPECT_EQ (xml->getStringAttribute ("ProductWrapper"), "Plugin");
    EXPECT_EQ (xml->getStringAttribute ("HostPath"),
               juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Removing every CR LF pair must leave no lone CR or LF behind.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends with CR LF";
    EXPECT_TRUE (text.contains ("\r\n            ")) << "long attribute lines wrap, indented below the first attribute";
}

TEST (SystemInformation, NamesTheProcessorsWrapperOnlyInAPlugIn)
{
    WrappedProcessor vst3 (juce::AudioProcessor::wrapperType_VST3);

    // The same processor is used both times; only the standalone scope below changes the answer,
    // and there the host facts vanish too.
    const auto plugIn = parseSystemInfo (tavrel::createSystemInformationText ({ "BRELT", "1.1.0" }, vst3.processor.get()));
    ASSERT_NE (plugIn, nullptr);
    EXPECT_EQ (attributeNames (*plugIn), factsFollowedBy ({ "PluginWrapperType", "HostType", "HostPath" }));
    EXPECT_EQ (plugIn->getStringAttribute ("PluginWrapperType"), "VST3");

    ScopedStandaloneApp standalone;
    const auto app = parseSystemInfo (tavrel::createSystemInformationText ({ "BRELT", "1.1.0" }, vst3.processor.get()));
    ASSERT_NE (app, nullptr);
    EXPECT_EQ (attributeNames (*app), factsBeforeTheWrapper) << "a standalone text ends with ProductWrapper";
    EXPECT_EQ (app->getStringAttribute ("ProductWrapper"), "Standalone");
}

TEST (SystemInformation, KeepsAnEmptyProductNameAndVersion)
{
    // {} gives an empty product name and version; the default "absent" tells a missing attribute
    // from an empty one.
    const auto xml = parseSystemInfo (tavrel::createSystemInformationText ({}, nullptr));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasAttribute ("ProductName"));
    EXPECT_TRUE (xml->hasAttribute ("ProductVersion"));
    EXPECT_EQ (xml->getStringAttribute ("ProductName", "absent"), "");
    EXPECT_EQ (xml->getStringAttribute ("ProductVersion", "absent"), "");
}

TEST (SystemInformation, NamesWrappersByJucesKinds)
{
    using P = juce::AudioProcessor;

    // -1 and the value after LV2 lie outside the listed kinds and must give an empty name.
    const std::pair<int, const char*> cases[] = {
        { P::wrapperType_Undefined, "Undefined" },
        { P::wrapperType_VST, "VST" },
        { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AudioUnit" },
        { P::wrapperType_AudioUnitv3, "AudioUnitv3" },
        { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" },
        { P::wrapperType_Unity, "Unity" },
        { P::wrapperType_LV2, "LV2" },
        { -1, "" },
        { P::wrapperType_LV2 + 1, "" },
    };

    for (const auto& [type, name] : cases)
        EXPECT_EQ (tavrel::getWrapperTypeName (type), name) << type;
}

//==============================================================================
struct Peer final : BasePeer
{
    // Only the BasePeer type matters to the search, so this peer needs no processor.
    juce::AudioProcessor* getAudioProcessor() const override { return nullptr; }
};

TEST (SystemInformation, FindsTheFirstPeerDepthFirstBelowTheRoot)
{
    // root: plain { deep peer }, shallow peer { its own child peer }
    Peer root, deep, shallow, belowShallow;
    juce::Component plain;
    root.addChildComponent (plain);
    plain.addChildComponent (deep);
    root.addChildComponent (shallow);
    shallow.addChildComponent (belowShallow);

    // The search is pre-order: the root itself is skipped, children are visited in order and each
    // before its own children, so deep is reached through plain before shallow; children are added
    // hidden, so visibility plays no part.
    EXPECT_EQ (tavrel::findBasePeerIn (root), &deep) << "the first child's subtree comes first";
    EXPECT_EQ (tavrel::findBasePeerIn (shallow), &belowShallow) << "the root itself is not tested";
    EXPECT_EQ (tavrel::findBasePeerIn (plain), &deep);

    root.removeChildComponent (&plain);
    // Without plain, shallow is met before its child belowShallow.
    EXPECT_EQ (tavrel::findBasePeerIn (root), &shallow) << "a child before its own children";

    juce::Component empty, withPlainChild, plainChild;
    withPlainChild.addChildComponent (plainChild);
    // Trees with no peer below the root give nullptr.
    EXPECT_EQ (tavrel::findBasePeerIn (empty), nullptr);
    EXPECT_EQ (tavrel::findBasePeerIn (withPlainChild), nullptr);
}
} // namespace
