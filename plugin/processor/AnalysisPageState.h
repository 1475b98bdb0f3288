#pragma once

#include <utility>

#include <juce_core/juce_core.h>

#include "listeners/ListenerArray.h"
#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisResult.h"

class PluginProcessor;

/**
    What each of the two analysis pages (file and real time) holds for its widgets: the detected
    key the user selected (index 0 to 2 and the key itself), whether the keyboard area shows, the
    preview gain, the chords and fold-keys options, the spelling of accidentals and the last
    result. RealtimeController and OfflineController are this state plus what only their page has,
    so one set of widgets and one footer serve either page through this class.

    Setters compare with the stored value and notify the listeners (synchronously, last added
    first) only on a change. The detected tuning goes to the preview synthesiser when the settings
    ask for it and this state's page is the one showing.

    The listener list is shared with the controllers' own listener interfaces, which derive from
    AnalysisPageState::Listener: a controller's own events reach only the listeners registered
    through the controller's addListener.

    Message thread only.
*/
class AnalysisPageState
{
public:
    class Listener
    {
    public:
        virtual void selectedKeyChanged() {}
        virtual void keyboardShownChanged() {}
        virtual void gainChanged() {}
        virtual void resultChanged() {}
        virtual void chordsChanged() {}
        virtual void foldKeysChanged() {}
        virtual void spellingChanged() {}

    protected:
        ~Listener() = default;
    };

    AnalysisPageState (const AnalysisPageState&) = delete;
    AnalysisPageState& operator= (const AnalysisPageState&) = delete;

    /** The page this state belongs to: ViewController::filePage or ViewController::realtimePage. */
    int getPage() const noexcept                                    { return page; }

    /** Index 0 to 2 of the detected key that the user selected; 0 at first. */
    int getSelectedIndex() const noexcept                           { return selectedIndex; }
    void setSelectedIndex (int index);

    /** The key the page's keyboards (and, on the real-time page, the MIDI reshaping) follow; the
        no-key value at first. */
    const tavrel::MusicTheory::Key& getSelectedKey() const noexcept { return selectedKey; }
    void setSelectedKey (tavrel::MusicTheory::Key key);

    bool getKeyboardShown() const noexcept                          { return keyboardShown; }
    void setKeyboardShown (bool shouldBeShown);

    /** The preview level 0 to 1 (also the velocity of previews); 0.5 at first. */
    float getGain() const noexcept                                  { return gain; }
    void setGain (float newGain);

    bool getChords() const noexcept                                 { return chords; }
    void setChords (bool shouldAddChords);

    bool getFoldKeys() const noexcept                               { return foldKeys; }
    void setFoldKeys (bool shouldFoldKeys);

    /** tavrel::MusicTheory::preferSharps (at first) or preferFlats. */
    int getSpelling() const noexcept                                { return spelling; }
    void setSpelling (int newSpelling);

    /** The last accepted result; the default value (no result) at first. */
    const AnalysisResult& getResult() const noexcept                { return result; }

    /** Registers for the events every analysis page has. A null listener or one already present
        is ignored. */
    void addPageListener (Listener* listener);
    /** Removes the listener if present; a null pointer does nothing. */
    void removePageListener (Listener* listener);

    /** Sets the preview synthesiser's tuning to the result's (440 Hz when there is none) when the
        settings ask for it and this page shows. */
    void applyTuningToSynth();

protected:
    AnalysisPageState (PluginProcessor& owner, int page);
    ~AnalysisPageState() = default;

    /** Called after the selected key, the gain, the chords or the fold-keys option changed and
        before the listeners hear of it. */
    virtual void audioOptionsChanged (bool keyChanged)              { juce::ignoreUnused (keyChanged); }

    /** Stores the result; returns false (and changes nothing) when it equals the stored one.
        Neither the synth nor the listeners are told. */
    bool replaceResult (AnalysisResult newResult);

    /** Tells every listener. */
    template <typename Callback>
    void callPageListeners (Callback&& callback)
    {
        listeners.call (std::forward<Callback> (callback));
    }

    /** Tells the listeners that registered as ControllerListener (a Listener subclass) through
        their controller, in the same order. */
    template <typename ControllerListener, typename Callback>
    void callControllerListeners (Callback&& callback)
    {
        listeners.call ([&callback] (Listener& l)
        {
            if (auto* controllerListener = dynamic_cast<ControllerListener*> (&l))
                callback (*controllerListener);
        });
    }

    PluginProcessor& owner;

private:
    const int page;
    int selectedIndex = 0;
    tavrel::MusicTheory::Key selectedKey = tavrel::MusicTheory::noKey();
    bool keyboardShown = false;
    float gain = 0.5f;
    bool chords = false;
    bool foldKeys = false;
    int spelling = tavrel::MusicTheory::preferSharps;
    AnalysisResult result;
    tavrel::ListenerArray<Listener> listeners;
};
