#include "plugin/platform/AaxDescription.h"

// createPluginFilter, declared by JUCE, is defined by the processor library.

namespace
{
// The AAX wrapper's identifier of the bypass, and the name of the one it adds when the processor
// has none.
constexpr const char* masterBypassIdentifier = "MasterBypassID";
constexpr const char* masterBypassName = "Master Bypass";

// Longest parameter name that the wrapper passes to AAX.
constexpr int maximumParameterNameLength = 31;

/** Makes the wrapper type visible to a new processor (and its inner processors) during its
    construction, as the wrapper's createPluginFilterOfType does, and puts back the process's
    wrapper type when the description is done. */
class ScopedAaxWrapperType
{
public:
    ScopedAaxWrapperType()
        : previousLoadedAs (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
    }

    ~ScopedAaxWrapperType()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousLoadedAs;
    }

    static std::unique_ptr<juce::AudioProcessor> createProcessor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

private:
    const juce::AudioProcessor::WrapperType previousLoadedAs;

    JUCE_DECLARE_NON_COPYABLE (ScopedAaxWrapperType)
};

/** The main-bus layouts of the AAX stem formats that a host supports when it states nothing else,
    in the wrapper's order (mono, stereo, LCR, LCRS, quad, 5.0, 5.1, 6.0, 6.1, 7.0 SDDS, 7.1 SDDS,
    7.0 DTS, 7.1 DTS). */
juce::Array<juce::AudioChannelSet> getDefaultHostLayouts()
{
    using Set = juce::AudioChannelSet;
    return { Set::mono(), Set::stereo(), Set::createLCR(), Set::createLCRS(), Set::quadraphonic(),
             Set::create5point0(), Set::create5point1(), Set::create6point0(), Set::create6point1(),
             Set::create7point0SDDS(), Set::create7point1SDDS(), Set::create7point0(), Set::create7point1() };
}

juce::AudioProcessor::BusesLayout getLayoutWithAllBusesEnabled (const juce::AudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;

    for (auto isInput : { true, false })
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
            if (auto* bus = processor.getBus (isInput, i))
                (isInput ? layout.inputBuses : layout.outputBuses).add (bus->getDefaultLayout());

    return layout;
}

/** Whether the processor runs with these main-bus layouts and every other bus disabled. Each main
    bus is asked in turn, letting the processor adjust the other bus as it would when a host
    negotiates; a pair is accepted only when neither main layout had to change. */
bool acceptsMainLayouts (const juce::AudioProcessor& processor,
                         const juce::AudioChannelSet& input,
                         const juce::AudioChannelSet& output)
{
    auto layout = getLayoutWithAllBusesEnabled (processor);

    if (auto* bus = processor.getBus (true, 0))
        if (! bus->isLayoutSupported (input, &layout))
            return false;

    if (auto* bus = processor.getBus (false, 0))
        if (! bus->isLayoutSupported (output, &layout))
            return false;

    if ((! layout.inputBuses.isEmpty() && layout.inputBuses.getReference (0) != input)
        || (! layout.outputBuses.isEmpty() && layout.outputBuses.getReference (0) != output))
        return false;

    for (int i = 1; i < layout.inputBuses.size(); ++i)
        layout.inputBuses.getReference (i) = juce::AudioChannelSet::disabled();

    for (int i = 1; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference (i) = juce::AudioChannelSet::disabled();

    return processor.checkBusesLayoutSupported (layout);
}

std::vector<AaxEffectDescription::Parameter> describeParameters (juce::AudioProcessor& processor)
{
    std::vector<AaxEffectDescription::Parameter> parameters;
    auto* bypass = processor.getBypassParameter();
    auto bypassIsRegular = false;

    for (auto* parameter : processor.getParameters())
    {
        const auto isMeter = ((parameter->getCategory() & 0xffff0000) >> 16) == 2;

        if (isMeter)
            continue;

        bypassIsRegular = bypassIsRegular || parameter == bypass;
        juce::String identifier;

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            identifier = withId->getParameterID();
        else
            identifier = juce::String (parameter->getParameterIndex());

        parameters.push_back ({ identifier, parameter->getName (maximumParameterNameLength) });
    }

    if (bypass == nullptr)
        parameters.push_back ({ masterBypassIdentifier, masterBypassName });
    else if (! bypassIsRegular)
        parameters.push_back ({ masterBypassIdentifier, bypass->getName (maximumParameterNameLength) });

    return parameters;
}
} // namespace

AaxEffectDescription describeAaxEffect()
{
    AaxEffectDescription description;
    description.effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
    description.manufacturerName = JucePlugin_Manufacturer;
    description.packageNames = { JucePlugin_Desc, JucePlugin_Name };
    description.packageVersion = JucePlugin_VersionCode;
    description.manufacturerId = JucePlugin_AAXManufacturerCode;
    description.productId = JucePlugin_AAXProductId;

    const ScopedAaxWrapperType wrapperType;
    const auto processor = ScopedAaxWrapperType::createProcessor();

    if (processor == nullptr)
        return description;

    auto names = processor->getAlternateDisplayNames();
    names.insert (0, JucePlugin_Name);
    names.removeDuplicates (false);
    description.names = names;

    const auto layouts = getDefaultHostLayouts();
    const auto hasInputs = processor->getBusCount (true) > 0;
    const auto hasOutputs = processor->getBusCount (false) > 0;
    const auto inputLayouts = hasInputs ? layouts : juce::Array<juce::AudioChannelSet> { juce::AudioChannelSet::disabled() };
    const auto outputLayouts = hasOutputs ? layouts : juce::Array<juce::AudioChannelSet> { juce::AudioChannelSet::disabled() };

    for (const auto& input : inputLayouts)
        for (const auto& output : outputLayouts)
            if (acceptsMainLayouts (*processor, input, output))
                description.components.push_back ({ input, output,
                                                    processor->getAAXPluginIDForMainBusConfig (input, output, false),
                                                    processor->getAAXPluginIDForMainBusConfig (input, output, true) });

    description.parameters = describeParameters (*processor);
    return description;
}
