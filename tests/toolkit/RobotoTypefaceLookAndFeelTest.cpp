/*
 * Checks that RobotoTypefaceLookAndFeel serves five embedded Roboto faces for requests naming
 * "Roboto" or the default sans-serif family, picks the face by the whole style name in any case,
 * sends italic, empty or unknown styles to Regular, and leaves other families to the base class.
 * ScopedRobotoDefault supplies an instance and, while it lives, plain fonts resolve to Roboto
 * Regular. A subclass built with only a Bold face shows that missing weights fall back to the base
 * class. The static loadTypeface is given each embedded face whole, and damaged copies of the
 * Regular file made by byte edits, for which it must return nullptr.
 */
#include <functional>

#include <gtest/gtest.h>

#include "BreltResources.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using tavrel::test::ScopedRobotoDefault;

// Every lookup asks lf directly at height 19, so two requests can be compared by the typeface
// pointer they return.
juce::Typeface::Ptr faceFor (tavrel::RobotoTypefaceLookAndFeel& lf, const char* name, const char* style)
{
    return lf.getTypefaceForFont (juce::Font (name, style, 19.0f));
}

TEST (RobotoTypefaceLookAndFeel, EmbedsFiveDistinctFacesOfTheRobotoFamily)
{
    ScopedRobotoDefault scope;
    auto& lf = scope.get();

    struct Case { const char* style; const char* expectedStyle; };
    const Case cases[] = { { "Thin", "Thin" }, { "Light", "Light" }, { "Regular", "Regular" },
                           { "Medium", "Medium" }, { "Bold", "Bold" } };

    // Faces seen so far: a repeat would mean two styles were given the same face.
    juce::Array<juce::Typeface*> seen;

    for (const auto& c : cases)
    {
        const auto face = faceFor (lf, "Roboto", c.style);
        ASSERT_NE (face, nullptr) << c.style;
        EXPECT_EQ (face->getName(), "Roboto") << c.style;
        EXPECT_EQ (face->getStyle(), c.expectedStyle) << c.style;
        EXPECT_FALSE (seen.contains (face.get())) << c.style;
        seen.add (face.get());
    }
}

TEST (RobotoTypefaceLookAndFeel, ResolvesStylesByWholeWordIgnoringCase)
{
    ScopedRobotoDefault scope;
    auto& lf = scope.get();

    const auto regular = faceFor (lf, "Roboto", "Regular");
    const auto sansSerif = juce::Font::getDefaultSansSerifFontName().toRawUTF8();

    // The style must equal a weight name as a whole, in any case: "Light Italic" contains Light
    // yet gives Regular, as do the other italic styles and the empty style. The default sans-serif
    // family name is served like "Roboto".
    struct Case { const char* name; const char* style; const char* expectedFace; };
    const Case cases[] = {
        { "Roboto", "thin", "Thin" },
        { "Roboto", "THIN", "Thin" },
        { "Roboto", "light", "Light" },
        { "Roboto", "Medium", "Medium" },
        { "Roboto", "bold", "Bold" },
        { "Roboto", "Light Italic", "Regular" },
        { "Roboto", "Thin Italic", "Regular" },
        { "Roboto", "Bold Italic", "Regular" },
        { "Roboto", "Italic", "Regular" },
        { "Roboto", "", "Regular" },
        { sansSerif, "Thin", "Thin" },
        { sansSerif, "Regular", "Regular" },
    };

    for (const auto& c : cases)
    {
        // Expected faces come from the correctly spelled style, so each row only checks that its
        // request maps to that same face.
        const auto expected = faceFor (lf, "Roboto", c.expectedFace);
        EXPECT_EQ (faceFor (lf, c.name, c.style), expected) << c.name << " / " << c.style;
    }

    EXPECT_EQ (faceFor (lf, "Roboto", "thin"), faceFor (lf, "Roboto", "THIN"));
    EXPECT_EQ (faceFor (lf, "Roboto", "Light Italic"), regular);
}

TEST (RobotoTypefaceLookAndFeel, LeavesOtherFamiliesToTheBaseClass)
{
    ScopedRobotoDefault scope;
    auto& lf = scope.get();

    // ours holds the five served faces; every request for another family, lowercase "roboto"
    // included, must return none of them, so the family name is matched with case.
    juce::Array<juce::Typeface*> ours;
    for (auto* style : { "Thin", "Light", "Regular", "Medium", "Bold" })
        ours.add (faceFor (lf, "Roboto", style).get());

    // Identity only: on Linux an unknown family may fall back to glyphs that look like Roboto.
    for (auto* name : { "roboto", "Arial", "DejaVu Sans" })
        for (auto* style : { "Thin", "Bold", "Regular" })
            EXPECT_FALSE (ours.contains (faceFor (lf, name, style).get())) << name << " / " << style;
}

TEST (RobotoTypefaceLookAndFeel, DefaultFontResolvesToRobotoRegularOnceDefault)
{
    ScopedRobotoDefault scope;
    // regular is taken while scope lives; plain has no family and must still resolve to this same
    // face.
    const auto regular = faceFor (scope.get(), "Roboto", "Regular");

    const juce::Font plain (19.0f);
    EXPECT_EQ (plain.getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font ("Roboto", "thin", 19.0f).getTypefacePtr(), faceFor (scope.get(), "Roboto", "Thin"));

    // Text drawn with the plain font is the embedded Regular face's text.
    auto render = [] (const juce::Font& font)
    {
        // Both fonts draw the same string in black on a transparent 120 x 30 image.
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText ("Hamburg 440", image.getBounds(), juce::Justification::centredLeft, false);
        return image;
    };

    const auto viaDefault = render (plain);
    const auto viaFace = render (juce::Font (regular).withHeight (19.0f));

    // inked guards against two blank images matching trivially: the default-font image needs over
    // 50 pixels with some alpha before zero differing pixels means anything.
    int differing = 0, inked = 0;
    for (int y = 0; y < viaDefault.getHeight(); ++y)
        for (int x = 0; x < viaDefault.getWidth(); ++x)
        {
            differing += viaDefault.getPixelAt (x, y) != viaFace.getPixelAt (x, y) ? 1 : 0;
            inked += viaDefault.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }

    EXPECT_GT (inked, 50);
    EXPECT_EQ (differing, 0);
}

} // namespace

namespace
{
/** Serves only a Bold face: every other weight is missing. */
struct BoldOnlyLookAndFeel : public tavrel::RobotoTypefaceLookAndFeel
{
    // Only bold requests get the face back, so the fifth constructor slot is the Bold one; the
    // other four are null.
    explicit BoldOnlyLookAndFeel (juce::Typeface::Ptr boldFace)
        : tavrel::RobotoTypefaceLookAndFeel (nullptr, nullptr, nullptr, nullptr, boldFace)
    {
    }
};

TEST (RobotoTypefaceLookAndFeel, MissingFacesFallBackToTheBaseClass)
{
    tavrel::RobotoTypefaceLookAndFeel full;
    // The real Bold face from a default-built instance is lent to the subclass.
    const auto bold = full.getTypefaceForFont (juce::Font ("Roboto", "Bold", 19.0f));

    BoldOnlyLookAndFeel lf (bold);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Roboto", "bold", 19.0f)), bold);

    // Each missing weight, and the empty style that would mean Regular, still yields some face
    // from the base class, never the Bold one.
    for (auto* style : { "Thin", "Light", "Regular", "Medium", "" })
    {
        const auto face = lf.getTypefaceForFont (juce::Font ("Roboto", style, 19.0f));
        EXPECT_NE (face, nullptr) << style;
        EXPECT_NE (face, bold) << style;
    }

    // Clears JUCE's shared typeface cache so faces found through these unusual instances are not
    // handed to later tests.
    juce::Typeface::clearTypefaceCache();
}

/** The Roboto Regular file, changed by edit. */
juce::MemoryBlock robotoRegularWith (const std::function<void (juce::MemoryBlock&)>& edit)
{
    // Copying the embedded bytes first means each edit changes only this copy, never the resource.
    juce::MemoryBlock data (BreltResources::RobotoRegular_ttf, (size_t) BreltResources::RobotoRegular_ttfSize);
    edit (data);
    return data;
}

/** Writes a big-endian number into data at offset. */
void putBigEndian (juce::MemoryBlock& data, size_t offset, juce::uint32 value, int numBytes)
{
    // Writes from the last byte backwards, taking the low 8 bits each time: 0x0102 with 2 bytes at
    // offset 4 puts 0x01 at 4 and 0x02 at 5; bits beyond numBytes are dropped.
    for (int i = numBytes; --i >= 0;)
    {
        data[offset + (size_t) i] = (char) (value & 0xff);
        value >>= 8;
    }
}

/** A sfnt tag followed by 4 KB of reproducible junk. */
juce::MemoryBlock junkAfterTag (const char* tag)
{
    // 4100 bytes: the 4-byte tag, then random bytes whose fixed seed 4096 makes them the same on
    // every run, so a failure can be repeated.
    juce::MemoryBlock data (4 + 4096);
    data.copyFrom (tag, 0, 4);
    juce::Random random (4096);

    for (size_t i = 4; i < data.getSize(); ++i)
        data[i] = (char) random.nextInt (256);

    return data;
}

TEST (RobotoTypefaceLookAndFeel, LoadTypefaceRejectsDataWithoutAUsableFace)
{
    const auto fullSize = (size_t) BreltResources::RobotoRegular_ttfSize;
    // cutTo returns an edit that truncates the copy to size bytes.
    const auto cutTo = [] (size_t size) { return [size] (juce::MemoryBlock& d) { d.setSize (size); }; };
    // The table directory starts at byte 12 with 16-byte records: tag, checksum, offset, length.
    const auto firstTable = [] (juce::uint32 offset, juce::uint32 length)
    {
        // A record holds the offset at byte 8 and the length at byte 12, so 12 + 8 and 12 + 12
        // rewrite those of the first table.
        return [=] (juce::MemoryBlock& d) { putBigEndian (d, 12 + 8, offset, 4); putBigEndian (d, 12 + 12, length, 4); };
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };

    // Bytes 4 and 5 of the header hold the table count: 0 leaves no tables, 0xffff asks for 65535
    // records, 1,048,560 bytes of directory. In the wrap case 0xfffffff0 + 0x20 comes to 0x10 in
    // 32-bit arithmetic, an end before the start. "ttcf" is the tag that opens a font collection.
    const Case cases[] = {
        { "text", juce::MemoryBlock ("this is not a TrueType file at all", 34) },
        { "TrueType tag and 4 KB of junk", junkAfterTag ("\x00\x01\x00\x00") },
        { "Apple TrueType tag and 4 KB of junk", junkAfterTag ("true") },
        { "OpenType tag and 4 KB of junk", junkAfterTag ("OTTO") },
        { "Roboto cut to 4 bytes", robotoRegularWith (cutTo (4)) },
        { "Roboto cut to 12 bytes", robotoRegularWith (cutTo (12)) },
        { "Roboto cut to 100 bytes", robotoRegularWith (cutTo (100)) },
        { "Roboto cut to 5000 bytes", robotoRegularWith (cutTo (5000)) },
        { "Roboto cut by half", robotoRegularWith (cutTo (fullSize / 2)) },
        { "Roboto one byte short", robotoRegularWith (cutTo (fullSize - 1)) },
        { "no tables", robotoRegularWith ([] (juce::MemoryBlock& d) { putBigEndian (d, 4, 0, 2); }) },
        { "a table count that lies", robotoRegularWith ([] (juce::MemoryBlock& d) { putBigEndian (d, 4, 0xffff, 2); }) },
        { "a table claiming 4 GB", robotoRegularWith (firstTable (1024, 0xffffffff)) },
        { "a table whose end wraps round 32 bits", robotoRegularWith (firstTable (0xfffffff0, 0x20)) },
        { "a font collection", robotoRegularWith ([] (juce::MemoryBlock& d) { d.copyFrom ("ttcf", 0, 4); }) },
    };

    // Every malformed input must give nullptr rather than a face or a crash.
    for (const auto& c : cases)
        EXPECT_EQ (tavrel::RobotoTypefaceLookAndFeel::loadTypeface (c.data.getData(), c.data.getSize()), nullptr) << c.what;

    // A null pointer with a size, and real data with size 0, must fail too.
    EXPECT_EQ (tavrel::RobotoTypefaceLookAndFeel::loadTypeface (nullptr, 100), nullptr);
    EXPECT_EQ (tavrel::RobotoTypefaceLookAndFeel::loadTypeface (BreltResources::RobotoRegular_ttf, 0), nullptr);
}

TEST (RobotoTypefaceLookAndFeel, LoadTypefaceAcceptsEachEmbeddedFace)
{
    struct Case
    {
        const char* style;
        const char* data;
        int size;
    };

    const Case cases[] = {
        { "Thin", BreltResources::RobotoThin_ttf, BreltResources::RobotoThin_ttfSize },
        { "Light", BreltResources::RobotoLight_ttf, BreltResources::RobotoLight_ttfSize },
        { "Regular", BreltResources::RobotoRegular_ttf, BreltResources::RobotoRegular_ttfSize },
        { "Medium", BreltResources::RobotoMedium_ttf, BreltResources::RobotoMedium_ttfSize },
        { "Bold", BreltResources::RobotoBold_ttf, BreltResources::RobotoBold_ttfSize },
    };

    for (const auto& c : cases)
    {
        // Case holds sizes as int, so they are cast to the size_t that loadTypeface takes.
        const auto face = tavrel::RobotoTypefaceLookAndFeel::loadTypeface (c.data, (size_t) c.size);
        ASSERT_NE (face, nullptr) << c.style;
        EXPECT_EQ (face->getName(), "Roboto") << c.style;
        EXPECT_EQ (face->getStyle(), c.style);
        // A positive width for a sample string shows glyph data was read, not only the names.
        EXPECT_GT (face->getStringWidth ("Hamburg 440"), 0.0f) << c.style;
    }
}
} // namespace
