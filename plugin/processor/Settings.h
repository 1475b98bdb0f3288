#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "listeners/ListenerArray.h"

/**
    The plug-in's own options, kept in "BRELT.settings" under "tavrel/BRELT" in the user's
    application-data folder (on Linux $XDG_CONFIG_HOME when set, else JUCE's folder, normally
    ~/.config); the host stores none.

    All Settings objects of one process share one set of values, so a change made through one
    plug-in instance is neither hidden from nor overwritten by another instance's save. The file is
    read on the first read or write, written 3000 ms after the last change, and written at once
    when the last Settings object of the process goes (any other tries to write pending changes as
    it goes). A missing, unreadable or corrupt file gives the defaults. Numbers are written and
    read the same under any C locale.

    Processes share the file as well: a save writes only the keys that this process has changed
    since its last save, over what the file holds at that moment, so a value that another process
    saved, or a file that another program put in its place, stays unless this process has changed
    the same key since (the later save wins). Setting the value already held is no change. A save
    reads the file again as the first read does (below), sets those keys, and puts a new file
    holding the result in the file's place in one step, as JUCE's PropertiesFile does, in the form
    and with the bytes it would write (compressed binary); a file that holds these values already is
    left alone.

    The saves of all processes take turns under a ProcessLock on "BRELT.settings.lock" beside the
    file. Only the save of the last Settings of the process to go waits for another process's lock
    (or for a program holding a lease on the lock file), up to lockWaitMilliseconds. Every other
    save tries for it once: the one made saveDelayMilliseconds after a change, its retries, and
    that of any other Settings as it goes, which leaves its changes to the saves after it and
    waits for nothing. (The first read, the last Settings's save and the saves from the message
    thread may still wait for a lease's holder on the file itself, below.) Which Settings is the
    last is decided under a lock as it goes, so of several going at once on several threads exactly
    one waits for the lock; the others' saves take turns with its save in this process. Where no lock
    can be had there at all (a folder in its place, say), the save goes on without it, as saves did
    before there was one. A save that cannot have the lock, or finds the file unavailable (below),
    or fails to write, writes nothing and keeps the changes, and they are tried again from the
    message thread: retryDelayMilliseconds later, then at intervals doubling up to
    maximumRetryDelayMilliseconds, until they land (SaveSchedule); a new change starts over with
    saveDelayMilliseconds. What the save of the last Settings fails to write is lost.

    A save that holds the lock first removes the temporary files that saves killed between writing
    and renaming left beside the file: entries of that folder named as JUCE's TemporaryFile names
    them ("BRELT_temp" and a number in hexadecimal, then perhaps a count of its own, then
    ".settings") that are regular files or links (the link itself, never what it leads to); no
    folder, nothing else.

    After a save made from the message thread (after a change, or a retry), the values held are
    those the file then holds: the changes of other processes show, and when the tuning option
    changed that way, the listeners are told as if it had been set. A save made as a Settings goes,
    which may run on a host's thread, leaves the values held as they were.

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
    /** Told each time the preview-tuning option is set, whether or not it changed, and when a save
        brings another process's change of it. Message thread. */
    class Listener
    {
    public:
        virtual void settingsChanged() = 0;

    protected:
        ~Listener() = default;
    };

    /** How long after the last change the file is written. */
    static constexpr int saveDelayMilliseconds = 3000;
    /** How long after a save that failed the changes are tried again; each further failure doubles
        the wait, up to maximumRetryDelayMilliseconds. */
    static constexpr int retryDelayMilliseconds = 3000;
    static constexpr int maximumRetryDelayMilliseconds = 60000;

    /** When the next save is due, in milliseconds from now: saveDelayMilliseconds after a change;
        after a failed save retryDelayMilliseconds, twice the wait before after each further
        failure, at most maximumRetryDelayMilliseconds; a change starts over. Its owner guards it. */
    class SaveSchedule
    {
    public:
        int afterChange() noexcept
        {
            retryDelay = 0;
            return saveDelayMilliseconds;
        }

        int afterFailedSave() noexcept
        {
            retryDelay = retryDelay == 0 ? retryDelayMilliseconds
                                         : juce::jmin (2 * retryDelay, maximumRetryDelayMilliseconds);
            return retryDelay;
        }

    private:
        int retryDelay = 0;
    };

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
        value. (A save that brings another process's change of it also tells them all.) */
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
    /** How long a read of the file (the first, or a save's but that of a Settings going while
        others stay) waits for a program that holds a lease on it to give it up: a holder that
        answers gives it up within milliseconds. */
    static constexpr int leaseWaitMilliseconds = 1000;
    /** How long the save of the last Settings to go waits for the lock that another process's
        save holds: far above the time a save takes, its wait for a lease's holder included. */
    static constexpr int lockWaitMilliseconds = 2500;

    class SharedFile;

private:
    juce::SharedResourcePointer<SharedFile> sharedFile;
    tavrel::ListenerArray<Listener> listeners;
};
