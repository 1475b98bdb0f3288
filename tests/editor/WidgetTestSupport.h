#pragma once

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/HoverEffect.h"

namespace brelt::test
{

/** The panel colour the widgets sit on in the window. */
inline const juce::Colour panel (0xff282a2e);

/** A component that fills itself with a colour the test may change. */
struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour = panel;
};

/** A widget filling a parent of one colour, rendered through the parent so that its effect (hover
    or disabled dimming) shows as it would on screen. Roboto is the default face meanwhile. */
template <typename Widget>
struct Staged
{
    template <typename... Args>
    explicit Staged (int width, int height, Args&&... args)
        : widget (std::forward<Args> (args)...)
    {
        parent.setSize (width, height);
        widget.setBounds (0, 0, width, height);
        parent.addAndMakeVisible (widget);
    }

    juce::Image render() { return tavrel::test::snapshot (parent); }

    /** Renders the widget as the pointer over it shows it: in its over state, with the effect its
        hover watcher switches on. */
    juce::Image renderHovered()
    {
        widget.setState (juce::Button::buttonOver);
        tavrel::setHoverImageEffect (widget, hoverAmount());
        auto image = render();
        widget.setComponentEffect (nullptr);
        widget.setState (juce::Button::buttonNormal);
        return image;
    }

    /** The opacity the widget's hover and disable watcher applies; 0 when it has none. */
    float hoverAmount()
    {
        auto* setter = dynamic_cast<tavrel::HoverAndDisableStateEffectSetter*> (
            widget.getProperties()[tavrel::HoverEffectKeys::setter].getObject());
        return setter != nullptr ? setter->getAmount() : 0.0f;
    }

    tavrel::test::ScopedRobotoDefault roboto;
    Backdrop parent;
    Widget widget;
};

/** A colour seen through the hover and disable effect of opacity 0.7 on the panel. */
inline juce::Colour dimmedOnPanel (juce::Colour colour)
{
    return panel.interpolatedWith (colour, 0.7f);
}

/** The pixels within a tolerance of a colour inside an area of an image. */
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    return tavrel::test::countPixelsNear (image.getClippedImage (area), colour, tolerance);
}

} // namespace brelt::test
