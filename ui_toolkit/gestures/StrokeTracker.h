#pragma once

#include "listeners/ListenerArray.h"
#include "ui_toolkit/gestures/Stroke.h"

namespace tavrel
{

/**
    Follows every pressed pointer as a Stroke, from its press to its release.

    It takes plain mouse events (as a juce::MouseListener) or screen records (as a
    ScreenMouseListener, for instance from a ConsecutiveClickAggregator). A press starts a stroke;
    a drag or release moves the stroke it belongs to: the first unfinished stroke that started at
    the event's press time, within 2 pixels of its press position, with the same pointer kind.
    Events that belong to no stroke are ignored. When the last unfinished stroke ends, listeners
    hear allStrokesEnded and the strokes are dropped.

    Message thread only. Listeners are not owned and are called from the last added to the first;
    they must not pass events to the tracker from inside a callback.
*/
class StrokeTracker : public juce::MouseListener,
                      public ScreenMouseListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void strokeStarted (StrokeTracker&, const Stroke&) = 0;
        virtual void strokeMoved (StrokeTracker&, const Stroke&) = 0;
        virtual void strokeEnded (StrokeTracker&, const Stroke&) = 0;
        virtual void allStrokesEnded (StrokeTracker&) = 0;
    };

    /** keepAllPoints is given to every stroke this tracker starts. */
    explicit StrokeTracker (bool keepAllPoints = false);
    ~StrokeTracker() override;

    /** Adding a null listener or one already present does nothing. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void mouseDownImmediate (const ScreenMouseEvent&) override {}
    void mouseDown (const ScreenMouseEvent& e) override;
    void mouseDrag (const ScreenMouseEvent& e) override;
    void mouseUp (const ScreenMouseEvent& e) override;

    /** The strokes since the last time all of them ended, in the order they started. */
    const std::vector<Stroke>& getStrokes() const noexcept { return strokes; }
    int getNumActiveStrokes() const noexcept;
    /** The mean of the strokes (Stroke::meanOf with this tracker's keepAllPoints). */
    Stroke getMeanStroke() const;
    bool getKeepAllPoints() const noexcept { return keepAllPoints; }

private:
    Stroke* findStroke (const ScreenMouseEvent& e);

    bool keepAllPoints;
    ListenerArray<Listener> listeners;
    std::vector<Stroke> strokes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrokeTracker)
};

} // namespace tavrel
