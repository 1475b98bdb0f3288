/*
 * Holds which page is on show and the last analysis page shown, and passes the zoom through to the
 * owner's settings. Each setter changes state first and then notifies listeners, so callbacks read
 * the updated values.
 */
#include "plugin/processor/ViewController.h"

#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Settings.h"

ViewController::ViewController (PluginProcessor& ownerToUse) : owner (ownerToUse) {}

void ViewController::setView (int page)
{
    // An unchanged page returns here, so listeners hear no viewChanged and lastMainView is left
    // alone.
    if (page == view)
        return;

    if (page == filePage || page == realtimePage)
        lastMainView = page;

    view = page;
    listeners.call ([] (Listener& l) { l.viewChanged(); });
}

float ViewController::getZoomFactor() const
{
    return owner.getSettings().getZoomFactor();
}

void ViewController::setZoomFactor (float newZoomFactor)
{
    owner.getSettings().setZoomFactor (newZoomFactor);
    listeners.call ([] (Listener& l) { l.zoomFactorChanged(); });
}

void ViewController::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ViewController::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
