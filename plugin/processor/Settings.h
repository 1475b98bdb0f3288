#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "listeners/ListenerArray.h"

/**
    The plug-in's own options, kept in "BRELT.settings" under "tavrel/BRELT" in the user's
    application-data folder (on Linux $XDG_CONFIG_HOME when set, else JUCE's folder, normally
    ~/.config); the host stores none.

    All Settings objects of one process share one open settings file, so a change made through one
    plug-in instance is neither hidden from nor overwritten by another instance's save. The file is
    opened on the first read or write, written 3000 ms after the last change, and written at once
    when the last Settings object of the process goes (pending changes of any instance are written
    when that instance goes). A missing, unreadable or corrupt file gives the defaults; a failed
    save loses the change silently. Numbers are written and read the same under any C locale.

    Anything at the file's path that no settings file could be is removed before JUCE reads it, so
    the defaults apply and the next save writes a file in its place: what is not a regular file
    after following links (a folder, a named pipe, a device, a socket, a loop of links: JUCE would
    wait for a pipe's writer, or read a device until memory runs out), a file larger than
    maximumFileBytes on disk or unpacked, or one in JUCE's XML form with more than maximumXmlTags
    tags, the bound of its nesting (JUCE reads it whole into memory, and recursively, one level of
    the stack for each level of nesting), or with a document type declaration (which may name a
    file that JUCE would read whole, a pipe or a device included; JUCE never writes one). Only a
    link is removed, never what it leads to.

    A regular file is never removed or written over for what may pass. A program holding a lease
    on it is asked to give it up and waited for up to leaseWaitMilliseconds (JUCE would wait for as
    long as it held on). A file whose holder holds on past that, or that cannot be opened or read
    for any other reason (no descriptors left, no memory, an I/O error, no permission), is left as
    it is, and so is what cannot be removed (a folder with files in it, an entry in a folder the
    user may not write): this process never writes there, and its settings start from the defaults
    and live in memory for as long as the process has Settings objects; getFile is then none.

    Message thread only, except construction and destruction, which a host may run on its own
    thread.
*/
class Settings
{
public:
    /** Told each time the preview-tuning option is set, whether or not it changed. */
    class Listener
    {
    public:
        virtual void settingsChanged() = 0;

    protected:
        ~Listener() = default;
    };

    /** How long after the last change the file is written. */
    static constexpr int saveDelayMilliseconds = 3000;

    Settings();
    ~Settings();

    Settings (const Settings&) = delete;
    Settings& operator= (const Settings&) = delete;

    /** The range of the window zoom: a stored value outside it is read as the nearer end. */
    static constexpr float minimumZoom = 0.5f;
    static constexpr float maximumZoom = 1.5f;

    /** The window zoom, minimumZoom to maximumZoom; 1.0 when absent or not a finite number. */
    float getZoomFactor();

    /** Stores the zoom as given; notifies nobody (the view controller tells its own listeners). */
    void setZoomFactor (float newZoomFactor);

    /** Whether the preview synthesiser follows the detected tuning; true when absent. */
    bool getMatchTuningFrequency();

    /** Stores the option, then calls settingsChanged on every listener, last added first: this
        object's listeners, then those of every other Settings of the process, which share the
        value. */
    void setMatchTuningFrequency (bool shouldMatch);

    /** The folder the file dialog last used; the user's home folder when absent. */
    juce::File getRecentDirectory();

    /** Stores a folder's full path; notifies nobody. */
    void setRecentDirectory (juce::String path);

    /** A null listener or one already present is ignored. */
    void addListener (Listener* listener);
    /** Removes the listener if present; a null pointer does nothing. */
    void removeListener (Listener* listener);

    /** The settings file that this process reads and writes; none when it keeps its settings in
        memory only. */
    juce::File getFile();

    /** The folder that holds the settings file: <application data>/tavrel/BRELT. Any thread. */
    static juce::File getFolder();

    /** Far above the few hundred bytes of a real settings file. */
    static constexpr juce::int64 maximumFileBytes = 1 << 20;
    /** Far above the handful of tags a settings file in JUCE's XML form holds. */
    static constexpr int maximumXmlTags = 256;
    /** How long the first read or write waits for a program that holds a lease on the file to
        give it up: a holder that answers gives it up within milliseconds. */
    static constexpr int leaseWaitMilliseconds = 1000;

    class SharedFile;

private:
    juce::PropertiesFile& getProperties();

    juce::SharedResourcePointer<SharedFile> sharedFile;
    tavrel::ListenerArray<Listener> listeners;
};
