/*
 * Tests Settings inside one process: defaults from an empty folder, values that outlive a save and
 * a reopen, the save 3 s after a change and its retry schedule, files that are corrupt, oversized
 * or in another of JUCE's forms, zoom clamping and parsing, listeners across instances, merging
 * with other instances and writers, and a decimal-comma locale. Each TEST_F gets its own
 * ScopedConfigHome through the fixture, and tests that need time to pass run the message loop
 * through the harness helpers. The helpers in the second unnamed namespace build XML and
 * compressed files by hand, so that tag counts and sizes land exactly on the limits.
 */
#include <clocale>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/Settings.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/parts/ScopedConfigHome.h"

namespace
{
/** Each test starts from a fresh application-data folder. */
class SettingsTest : public ::testing::Test
{
protected:
    juce::File settingsFile() const
    {
        return configHome.getSettingsFile();
    }

    // Pushes its id onto a shared vector each time it is told, so a test sees both how many
    // listeners were told and in what order. The vector is held by reference and must outlive the
    // listener.
    struct CountingListener : Settings::Listener
    {
        void settingsChanged() override    { order.push_back (id); }
        int id = 0;
        std::vector<int>& order;
        CountingListener (int i, std::vector<int>& o) : id (i), order (o) {}
    };

    // A fixture member, so it exists before and after every Settings that a test body makes as a
    // local.
    brelt::test::ScopedConfigHome configHome;
};
} // namespace

TEST_F (SettingsTest, AFreshFolderGivesTheDefaultsAndNothingIsWritten)
{
    {
        Settings settings;
        EXPECT_EQ (settings.getZoomFactor(), 1.0f);
        EXPECT_TRUE (settings.getMatchTuningFrequency());
        EXPECT_EQ (settings.getRecentDirectory(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        EXPECT_EQ (settings.getFile(), settingsFile());
    }

    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsTest, ValuesSurviveCloseAndReopenAndAreWrittenOnDestruction)
{
    const auto folder = configHome.getFolder().getChildFile ("music");

    {
        Settings settings;
        settings.setZoomFactor (1.25f);
        settings.setMatchTuningFrequency (false);
        settings.setRecentDirectory (folder.getFullPathName());
        EXPECT_FALSE (settingsFile().exists()); // written 3 s later, or when the settings go
    }

    ASSERT_TRUE (settingsFile().exists());
    juce::MemoryBlock header;
    settingsFile().loadFileAsData (header);
    // The size is asserted first so that reading four bytes below never runs past a shorter file.
    ASSERT_GE (header.getSize(), 4u);
    EXPECT_EQ (std::string (static_cast<const char*> (header.getData()), 4), "CPRP"); // compressed binary

    Settings reopened;
    EXPECT_EQ (reopened.getZoomFactor(), 1.25f);
    EXPECT_FALSE (reopened.getMatchTuningFrequency());
    EXPECT_EQ (reopened.getRecentDirectory(), folder);
}

TEST_F (SettingsTest, AChangeIsWrittenThreeSecondsLater)
{
    Settings settings;
    // The start is taken before the change, so the measured span can only be longer than the real
    // delay; 2900 leaves a margin below 3000 while still failing a save that ran well early.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    settings.setZoomFactor (0.75f);
    EXPECT_FALSE (settingsFile().exists());

    // Generous timeout: a loaded machine may run the save timer late, never early.
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return settingsFile().exists(); }, 15000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 2900.0);
}

TEST_F (SettingsTest, ACorruptFileGivesTheDefaults)
{
    // A fixed seed gives the same 4096 bytes of noise on every run, so a failure can be
    // reproduced.
    std::mt19937 random (1234);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (random() & 0xff);

    // Eight bytes that begin with the four-byte header of the compressed form and then stop, so
    // the form is recognised but there is nothing whole to unpack.
    juce::MemoryBlock truncated ("CPRP\x1f\x8b\x08\x00", 8);

    for (const auto* contents : { &noise, &truncated })
    {
        // Created on each pass, since a fresh config home need not hold the folder yet.
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (contents->getData(), contents->getSize()));

        Settings settings;
        EXPECT_EQ (settings.getZoomFactor(), 1.0f);
        EXPECT_TRUE (settings.getMatchTuningFrequency());
        EXPECT_EQ (settings.getRecentDirectory(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    }
}

TEST_F (SettingsTest, EveryValueOfAFileInAnyOfJucesFormsOutlivesASave)
{
    // The values are those read while the file was checked, before JUCE read it again: one that
    // reading missed or read otherwise than JUCE would be lost or changed with the next save.
    const std::pair<const char*, juce::PropertiesFile::StorageFormat> formats[] {
        { "XML", juce::PropertiesFile::storeAsXML },
        { "binary", juce::PropertiesFile::storeAsBinary },
        { "compressed binary", juce::PropertiesFile::storeAsCompressedBinary }
    };

    for (const auto& [name, format] : formats)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());

        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        // Keys are compared case-sensitively (false), so "Case" and "case" stay two entries; the
        // expected values come from JUCE reading the file back, not from what was set.
        juce::StringPairArray expected (false);

        {
            juce::PropertiesFile written (settingsFile(), options);
            written.setValue ("zoomFactor", 1.4);
            written.setValue ("matchTuningFrequency", false);
            written.setValue ("recentDirectory", "/music");
            written.setValue ("Case", "upper");
            written.setValue ("case", "lower");
            written.setValue ("element", "<a b=\"1\"><c>text</c></a>");
            written.setValue ("empty", "");
            ASSERT_TRUE (written.save());

            juce::PropertiesFile readByJuce (settingsFile(), options);
            expected = readByJuce.getAllProperties();
        }

        {
            Settings settings;
            EXPECT_EQ (settings.getZoomFactor(), 1.4f);
            EXPECT_FALSE (settings.getMatchTuningFrequency());
            EXPECT_EQ (settings.getRecentDirectory(), juce::File ("/music"));
            settings.setRecentDirectory ("/elsewhere");
        }

        // Only the changed key is expected to differ from JUCE's reading; every other key, known
        // to Settings or not, is expected to come through unchanged.
        expected.set ("recentDirectory", "/elsewhere");
        juce::PropertiesFile saved (settingsFile(), options);
        EXPECT_EQ (saved.getAllProperties(), expected) << saved.getAllProperties().getDescription();

        // The bytes JUCE writes for these values in this order, in the settings' form.
        const auto byJuce = settingsFile().getSiblingFile ("byJuce.settings");
        {
            juce::PropertiesFile::Options compressed;
            compressed.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
            juce::PropertiesFile reference (byJuce, compressed);
            reference.getAllProperties() = expected;
            ASSERT_TRUE (reference.save());
        }
        juce::MemoryBlock savedBytes, bytesByJuce;
        ASSERT_TRUE (settingsFile().loadFileAsData (savedBytes) && byJuce.loadFileAsData (bytesByJuce));
        EXPECT_EQ (savedBytes, bytesByJuce);
        byJuce.deleteFile();

        // Removed so that the next format starts with no file.
        settingsFile().deleteFile();
    }
}

TEST (SettingsSaveScheduleTest, AFailedSaveIsTriedAgainAtDoublingIntervalsUpToAMinuteAndAChangeStartsOver)
{
    // A failed save was never tried again: the change stayed in memory until the next one.
    enum Event { change, failure };

    struct Case
    {
        const char* name;
        std::vector<Event> events;
        std::vector<int> delays;    // milliseconds to the next save after each event
    };

    const Case cases[] {
        { "a change", { change }, { 3000 } },
        { "failures after a change", { change, failure, failure, failure, failure, failure, failure, failure },
          { 3000, 3000, 6000, 12000, 24000, 48000, 60000, 60000 } },
        { "a change after failures", { change, failure, failure, failure, change, failure, failure },
          { 3000, 3000, 6000, 12000, 3000, 3000, 6000 } },
        { "changes while a save is due", { change, change, failure }, { 3000, 3000, 3000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh schedule for each case, so every sequence starts with no history.
        Settings::SaveSchedule schedule;
        std::vector<int> delays;

        // For "failures after a change": 3000, then 3000, 6000, 12000, 24000 and 48000 as each
        // failure doubles, then 60000 once doubling would pass the cap; a change resets the delay
        // to 3000.
        for (const auto event : c.events)
            delays.push_back (event == change ? schedule.afterChange() : schedule.afterFailedSave());

        EXPECT_EQ (delays, c.delays);
    }

    // Capped however long it fails.
    Settings::SaveSchedule schedule;
    schedule.afterChange();

    // 3000 << i gives 3000 to 48000 for i from 0 to 4; at i = 5 it would be 96000, above the cap,
    // so 60000 from then on.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (schedule.afterFailedSave(), i < 5 ? 3000 << i : 60000) << i;
}

TEST_F (SettingsTest, TheStoredZoomIsClampedToAUsableRange)
{
    struct Case { double stored; float expected; };
    // 0.1 and 3.0 clamp to the bounds 0.5 and 1.5, 0.8 lies inside and is kept; NaN and infinity
    // give the default 1.0 rather than a bound.
    const Case cases[] = { { 0.1, 0.5f }, { 3.0, 1.5f }, { 0.8, 0.8f },
                           { std::numeric_limits<double>::quiet_NaN(), 1.0f },
                           { std::numeric_limits<double>::infinity(), 1.0f } };

    // One instance serves every case, each set replacing the last.
    Settings settings;

    for (const auto& c : cases)
    {
        settings.setZoomFactor ((float) c.stored);
        EXPECT_EQ (settings.getZoomFactor(), c.expected) << c.stored;
    }
}

TEST_F (SettingsTest, AStoredZoomThatIsNotWhollyANumberCountsAsNeverSet)
{
    struct Case { const char* stored; float expected; };
    // Surrounding spaces are allowed, so " 1.25 " reads as 1.25, but trailing text or a blank
    // falls back to 1.0; "0" parses and is then clamped up to 0.5.
    const Case cases[] = { { "abc", 1.0f }, { "", 1.0f }, { "1.2x", 1.0f }, { " ", 1.0f }, { " 1.25 ", 1.25f },
                           { "0", 0.5f } };

    for (const auto& c : cases)
    {
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
            juce::PropertiesFile file (settingsFile(), options);
            // setValue marks the file as changed, so saveIfNeeded on the next line writes it.
            file.setValue ("zoomFactor", c.stored);
            ASSERT_TRUE (file.saveIfNeeded());
        }

        Settings settings;
        EXPECT_EQ (settings.getZoomFactor(), c.expected) << '"' << c.stored << '"';
    }
}

TEST_F (SettingsTest, OnlyTheTuningOptionNotifiesAndItAlwaysDoes)
{
    std::vector<int> order;
    CountingListener first (1, order), second (2, order);
    Settings settings;
    settings.addListener (&first);
    settings.addListener (&second);
    settings.addListener (&first);     // already present
    settings.addListener (nullptr);

    settings.setMatchTuningFrequency (true); // the stored value (the default) still notifies
    // Last added is told first: second (2) before first (1).
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    order.clear();
    // The zoom and the folder notify nobody, so the vector stays empty.
    settings.setZoomFactor (1.1f);
    settings.setRecentDirectory ("/tmp");
    EXPECT_TRUE (order.empty());

    settings.removeListener (&second);
    settings.setMatchTuningFrequency (false);
    EXPECT_EQ (order, (std::vector<int> { 1 }));
    settings.removeListener (&first);
}

TEST_F (SettingsTest, TheTuningOptionNotifiesTheListenersOfEveryInstance)
{
    std::vector<int> order;
    CountingListener ofA (1, order), ofB (2, order), alsoOfB (3, order);
    auto a = std::make_unique<Settings>();
    auto b = std::make_unique<Settings>();
    a->addListener (&ofA);
    b->addListener (&ofB);
    b->addListener (&alsoOfB);

    // The instance that was set tells its own listeners first, each list last added first.
    a->setMatchTuningFrequency (false);
    // a's own listener first, then b's list last added first: alsoOfB (3) before ofB (2).
    EXPECT_EQ (order, (std::vector<int> { 1, 3, 2 }));

    // An instance that has gone is no longer told.
    order.clear();
    b.reset();
    a->setMatchTuningFrequency (true);
    EXPECT_EQ (order, (std::vector<int> { 1 }));
    a->removeListener (&ofA);
}

TEST_F (SettingsTest, TwoInstancesDoNotOverwriteEachOthersChanges)
{
    {
        auto a = std::make_unique<Settings>();
        auto b = std::make_unique<Settings>();
        a->setZoomFactor (1.25f);
        b->setMatchTuningFrequency (false);
        // b sees a's zoom with no save in between, so instances in one process are expected to
        // share held values in memory.
        EXPECT_EQ (b->getZoomFactor(), 1.25f);

        a.reset();
        b->setRecentDirectory ("/tmp");
        b.reset();
    }

    Settings reopened;
    EXPECT_EQ (reopened.getZoomFactor(), 1.25f);
    EXPECT_FALSE (reopened.getMatchTuningFrequency());
    EXPECT_EQ (reopened.getRecentDirectory(), juce::File ("/tmp"));
}

TEST_F (SettingsTest, AFileAnotherWriterPutInPlaceBetweenTwoSavesKeepsItsValues)
{
    // The second save wrote this process's whole set of values, read once, over the other
    // writer's file: its option, folder and a key of its own were lost.
    std::vector<int> order;
    CountingListener listener (1, order);
    Settings settings;
    settings.addListener (&listener);

    {
        // Going with a change pending, this instance writes 1.25, so that a file exists before the
        // other writer replaces it.
        Settings first;
        first.setZoomFactor (1.25f);
    }

    // A whole file of its own renamed over this one, as JUCE writes one.
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        const auto written = settingsFile().getSiblingFile ("other.settings");
        juce::PropertiesFile other (written, options);
        other.setValue ("matchTuningFrequency", false);
        other.setValue ("recentDirectory", "/elsewhere");
        other.setValue ("ofTheOtherWriter", "kept");
        ASSERT_TRUE (other.save());
        ASSERT_TRUE (written.moveFileTo (settingsFile()));
    }

    settings.setZoomFactor (0.75f);

    const auto inFile = [this]
    {
        juce::PropertiesFile::Options options;
        return juce::PropertiesFile (settingsFile(), options).getAllProperties();
    };

    // Saved 3 s later; generous timeout: a loaded machine may run the save timer late.
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([&] { return inFile()["zoomFactor"] == "0.75"; }, 15000));
    const auto values = inFile();
    // Four keys: the zoom from this instance plus the other writer's option, folder and key of its
    // own.
    EXPECT_EQ (values.size(), 4) << values.getDescription();
    EXPECT_EQ (values["matchTuningFrequency"], "0");
    EXPECT_EQ (values["recentDirectory"], "/elsewhere");
    EXPECT_EQ (values["ofTheOtherWriter"], "kept");

    // The values held are now the file's, and the option the other writer changed is told.
    EXPECT_FALSE (settings.getMatchTuningFrequency());
    EXPECT_EQ (settings.getRecentDirectory().getFullPathName(), "/elsewhere");
    EXPECT_EQ (settings.getZoomFactor(), 0.75f);
    // Only the tuning option notifies, so one entry although the folder also changed to the file's
    // value.
    EXPECT_EQ (order, (std::vector<int> { 1 }));
    settings.removeListener (&listener);
}

namespace
{
/** A settings file in JUCE's XML form holding the zoom 1.25, with nested elements after it that
    bring its count of tags (the '<' that open something) to numTags, and spaces after it that
    bring its size to at least minimumBytes. */
juce::String xmlSettings (int numTags, size_t minimumBytes = 0)
{
    // The declaration, PROPERTIES and VALUE open three tags, and closing tags are not counted, so
    // nested = numTags - 3; numTags 4 adds one <x></x>.
    juce::String text ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n<VALUE name=\"zoomFactor\" val=\"1.25\"/>\n");
    const auto nested = numTags - 3;
    text << juce::String::repeatedString ("<x>", nested) << juce::String::repeatedString ("</x>", nested)
         << "</PROPERTIES>\n";

    // Padding is measured in UTF-8 bytes; with the default minimumBytes of 0 nothing is added.
    if ((size_t) text.getNumBytesAsUTF8() < minimumBytes)
        text << juce::String::repeatedString (" ", (int) (minimumBytes - (size_t) text.getNumBytesAsUTF8()));

    return text;
}

/** The compressed binary form with the zoom 1.25 and a value of the given size. */
juce::MemoryBlock packedSettings (size_t valueBytes)
{
    juce::MemoryOutputStream file;
    file.write ("CPRP", 4);
    {
        // The inner scope ends the compressor so that its data is flushed into file before the
        // block is taken.
        juce::GZIPCompressorOutputStream packed (file);
        packed.writeInt (2);
        packed.writeString ("zoomFactor");
        packed.writeString ("1.25");
        packed.writeString ("recentDirectory");
        // The length of this value sets the unpacked size, so a value of twice the limit unpacks
        // past it, while repeated 'a' keeps the file on disk small.
        packed.writeString (juce::String::repeatedString ("a", (int) valueBytes));
    }
    return file.getMemoryBlock();
}

/** Sets LC_NUMERIC to a locale with a decimal comma for its lifetime, if the system has one. */
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        // Copied into a std::string because the pointer setlocale returns may be overwritten by
        // its next call.
        previous = std::setlocale (LC_NUMERIC, nullptr);

        // Tries each name in turn and keeps the first that the system accepts and that really uses
        // a comma as its decimal point.
        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr && *std::localeconv()->decimal_point == ',')
                return;

        // No name qualified: the old locale is restored and previous is cleared, so isSet reports
        // false and the destructor restores nothing.
        std::setlocale (LC_NUMERIC, previous.c_str());
        previous.clear();
    }

    ~ScopedCommaLocale()
    {
        if (! previous.empty())
            std::setlocale (LC_NUMERIC, previous.c_str());
    }

    bool isSet() const noexcept     { return ! previous.empty(); }

private:
    std::string previous;
};
} // namespace

TEST_F (SettingsTest, AFileNoSettingsFileCouldBeIsDeletedBeforeJuceReadsIt)
{
    // Fifty thousand nested elements overflowed the stack of JUCE's recursive XML reader.
    struct Case
    {
        const char* name;
        juce::MemoryBlock contents;
        bool readable;
    };

    const auto xml = [] (int numTags, size_t minimumBytes = 0)
    {
        const auto text = xmlSettings (numTags, minimumBytes);
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    };
    const auto utf16 = [] (int numTags)
    {
        const auto text = xmlSettings (numTags);
        juce::MemoryOutputStream out;
        // A little-endian byte order mark; each character then follows as one 16-bit value.
        out.writeByte ((char) 0xff);
        out.writeByte ((char) 0xfe);
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            out.writeShort ((short) *c);
        return out.getMemoryBlock();
    };
    const auto limit = Settings::maximumXmlTags;
    const auto maxBytes = (size_t) Settings::maximumFileBytes;

    // Each limit is tried exactly at its value (readable) and one past it (not readable), for
    // tags, UTF-16 tags and bytes; the compressed cases sit on either side of the byte limit once
    // unpacked.
    const Case cases[] { { "XML, tags at the limit", xml (limit), true },
                         { "XML, one tag more", xml (limit + 1), false },
                         { "XML, nested 50000 deep", xml (50000), false },
                         { "UTF-16 XML, tags at the limit", utf16 (limit), true },
                         { "UTF-16 XML, one tag more", utf16 (limit + 1), false },
                         { "XML, bytes at the limit", xml (4, maxBytes), true },
                         { "XML, one byte more", xml (4, maxBytes + 1), false },
                         { "compressed, unpacking to less than the limit", packedSettings (maxBytes - 1000), true },
                         { "compressed, unpacking to twice the limit", packedSettings (2 * maxBytes), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (c.contents.getData(), c.contents.getSize()));

        {
            Settings settings;
            EXPECT_EQ (settings.getZoomFactor(), c.readable ? 1.25f : 1.0f);
            EXPECT_TRUE (settings.getMatchTuningFrequency());
        }

        // An unreadable file is expected to be deleted, not left for JUCE to read later; a
        // readable one stays.
        EXPECT_EQ (settingsFile().exists(), c.readable);
        settingsFile().deleteFile();
    }
}

TEST_F (SettingsTest, TheZoomIsWrittenAndReadTheSameUnderADecimalCommaLocale)
{
    const ScopedCommaLocale locale;

    // Without such a locale the test proves nothing, so it is skipped rather than passed.
    if (! locale.isSet())
        GTEST_SKIP() << "no locale with a decimal comma is installed (Debian: locales-all)";

    {
        Settings settings;
        settings.setZoomFactor (1.25f);
    }

    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile file (settingsFile(), options);
        // Read through JUCE's own reader: the stored text is expected to use a dot whatever the
        // locale.
        EXPECT_EQ (file.getValue ("zoomFactor"), "1.25");
    }

    Settings reopened;
    EXPECT_EQ (reopened.getZoomFactor(), 1.25f);
}
