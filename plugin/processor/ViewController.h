#pragma once

#include <juce_events/juce_events.h>

#include "plugin/processor/SubjectListeners.h"

class PluginProcessor;

/**
    Which page of the window shows (0 file analysis, 1 real-time analysis, 2 help, 3 preferences)
    and the window zoom, which lives in the settings. Outlives the window, so a reopened editor
    shows the page last shown.

    Listeners are told synchronously, last added first; setView notifies only on a change,
    setZoomFactor always. Message thread only.
*/
class ViewController
{
public:
    class Listener
    {
    public:
        virtual void viewChanged() {}
        virtual void zoomFactorChanged() {}

    protected:
        ~Listener() = default;
    };

    explicit ViewController (PluginProcessor& owner);

    ViewController (const ViewController&) = delete;
    ViewController& operator= (const ViewController&) = delete;

    /** The page showing; 1 at first. */
    int getView() const noexcept                    { return view; }

    /** The last of pages 0 and 1 that showed; 1 at first. */
    int getLastMainView() const noexcept            { return lastMainView; }

    /** Shows a page; pages 0 and 1 also become the last main page. The current page does nothing. */
    void setView (int page);

    /** The zoom from the settings (0.5 to 1.5, 1.0 when never set). */
    float getZoomFactor() const;

    /** Stores the zoom in the settings, then tells every listener, even when it did not change. */
    void setZoomFactor (float newZoomFactor);

    /** A null listener or one already present is ignored. */
    void addListener (Listener* listener);
    /** Removes the listener if present; a null pointer does nothing. */
    void removeListener (Listener* listener);

private:
    int view = 1;
    int lastMainView = 1;
    PluginProcessor& owner;
    SubjectListeners<Listener> listeners;
};
