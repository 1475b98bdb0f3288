#pragma once

#include <juce_events/juce_events.h>

#include "listeners/ListenerArray.h"

class PluginProcessor;

/**
    Which page of the window shows (Page: file analysis, real-time analysis, help, preferences)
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

    /** The window's pages by the number the controller stores. */
    enum Page : int
    {
        filePage = 0,
        realtimePage = 1,
        helpPage = 2,
        preferencesPage = 3
    };

    explicit ViewController (PluginProcessor& owner);

    ViewController (const ViewController&) = delete;
    ViewController& operator= (const ViewController&) = delete;

    /** The page showing (a Page); realtimePage at first. */
    int getView() const noexcept                    { return view; }

    /** The last of the two analysis pages that showed; realtimePage at first. */
    int getLastMainView() const noexcept            { return lastMainView; }

    /** Shows a page; the analysis pages also become the last main page. The current page does
        nothing. */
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
    int view = realtimePage;
    int lastMainView = realtimePage;
    PluginProcessor& owner;
    tavrel::ListenerArray<Listener> listeners;
};
