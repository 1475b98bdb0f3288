/*
 * Checks audio files before they are opened for real and turns failures into user-facing text.
 * check reads a stream from position 0 and walks the RIFF/RF64 or FORM chunks. It flags samples
 * that cannot be decoded and 64-bit float WAVs. It fails on metadata chunks that are oversized,
 * run past the file or list more entries than fit, and on too many chunks. EndAwareFileStream
 * serves those reads from a RegularFile through one buffer, capped at the length the file had when
 * opened, and records the first read that comes back short. Float64WavReader decodes the 64-bit
 * float WAVs that check marks with isFloat64Wav, narrowing each sample to float.
 */
#include "plugin/processor/AudioFileChecks.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// Each failure maps to one fixed text; none, and any value outside the enum, give an empty String.
juce::String getFailureText (FileFailure failure)
{
    switch (failure)
    {
        case FileFailure::none:                 return {};
        case FileFailure::missing:              return "File not found";
        case FileFailure::folder:               return "A folder, not a file";
        case FileFailure::notAFile:             return "A pipe or device, not a file";
        case FileFailure::noPermission:         return "No permission to read the file";
        case FileFailure::cannotOpen:           return "File could not be opened";
        case FileFailure::empty:                return "Empty file";
        case FileFailure::unsupportedFormat:    return "Unsupported audio format";
        case FileFailure::notAudio:             return "Not an audio file";
        case FileFailure::damaged:              return "Damaged audio file";
        case FileFailure::metadataTooLarge:     return "Metadata block too large";
        case FileFailure::tooManyChunks:        return "Too many blocks in the file";
        case FileFailure::changed:              return "File changed while reading";
        case FileFailure::readError:            return "File could not be read";
    }

    return {};
}

// busy and failed both become cannotOpen, as does any status outside the listed cases.
FileFailure getOpenFailure (RegularFile::Status status)
{
    switch (status)
    {
        case RegularFile::Status::opened:           return FileFailure::none;
        case RegularFile::Status::missing:          return FileFailure::missing;
        case RegularFile::Status::folder:           return FileFailure::folder;
        case RegularFile::Status::notAFile:         return FileFailure::notAFile;
        case RegularFile::Status::noPermission:     return FileFailure::noPermission;
        case RegularFile::Status::busy:
        case RegularFile::Status::failed:           return FileFailure::cannotOpen;
    }

    return FileFailure::cannotOpen;
}

//==============================================================================
namespace
{
// Packs the four characters with the first in the lowest byte. This matches readTag's
// little-endian read of the same four bytes on disk, so an ID compares equal in both RIFF and
// big-endian AIFF files.
constexpr juce::uint32 tag (const char (&name)[5]) noexcept
{
    return (juce::uint32) (juce::uint8) name[0] | ((juce::uint32) (juce::uint8) name[1] << 8)
         | ((juce::uint32) (juce::uint8) name[2] << 16) | ((juce::uint32) (juce::uint8) name[3] << 24);
}

/** Little-endian on disk, as juce::InputStream::readInt reads it. */
juce::uint32 readTag (juce::InputStream& in)            { return (juce::uint32) in.readInt(); }

// A linear search over the few IDs given.
bool isOneOf (juce::uint32 type, std::initializer_list<juce::uint32> types)
{
    return std::find (types.begin(), types.end(), type) != types.end();
}

using Outcome = AudioFileChecks::Outcome;

/** A chunk the reader copies whole into memory must be within the limit and within the file. */
FileFailure checkWholeChunk (juce::int64 bodyStart, juce::uint32 length, juce::int64 fileSize)
{
    // The size limit is tested first, so a chunk that is both oversized and truncated reports
    // metadataTooLarge. For example, bodyStart 100, length 50 and fileSize 120 pass the limit,
    // then 150 > 120 gives damaged.
    if ((juce::int64) length > AudioFileChecks::maximumMetadataChunkBytes)
        return FileFailure::metadataTooLarge;

    if (bodyStart + (juce::int64) length > fileSize)
        return FileFailure::damaged;

    return FileFailure::none;
}

// Gives an outcome made from false for a RIFF that is not WAVE; otherwise an outcome made from
// true, with its flags and at most one failure.
Outcome checkWav (juce::InputStream& in, bool isRF64, juce::int64 fileSize)
{
    Outcome outcome { true };
    juce::int64 end = 0, rf64DataLength = 0;

    // The RIFF size excludes the 8-byte header, so a size of 36 gives end 44; RF64 skips this
    // field and takes the size from ds64.
    if (isRF64)
        in.skipNextBytes (4);
    else
        end = (juce::int64) (juce::uint32) in.readInt() + 8;

    if (readTag (in) != tag ("WAVE"))
        return { false };

    // Without a ds64 chunk of at least 28 bytes the outcome is returned with no chunk walked and
    // no failure.
    if (isRF64)
    {
        if (readTag (in) != tag ("ds64"))
            return outcome;

        const auto length = (juce::uint32) in.readInt();

        if (length < 28)
            return outcome;

        // The end is computed before the two 64-bit fields are read, so any extra ds64 content is
        // skipped, with odd lengths padded.
        const auto chunkEnd = in.getPosition() + length + (length & 1);
        end = in.readInt64() + 8;
        rf64DataLength = in.readInt64();
        in.setPosition (chunkEnd);
    }

    const auto fail = [&outcome] (FileFailure failure) { outcome.failure = failure; return outcome; };
    int numChunks = 0;

    // The walk stops at the declared end or when fewer than 8 bytes remain for a chunk header.
    // Every chunk, including adtl sub-chunks below, counts toward maximumChunks.
    while (in.getPosition() < end && in.getPosition() + 8 <= fileSize)
    {
        if (++numChunks > AudioFileChecks::maximumChunks)
            return fail (FileFailure::tooManyChunks);

        const auto type = readTag (in);
        const auto length = (juce::uint32) in.readInt();
        const auto bodyStart = in.getPosition();
        // Chunk bodies are padded to even length: length 5 at body 100 puts the next header at
        // 106.
        auto chunkEnd = bodyStart + length + (length & 1);

        if (type == tag ("fmt "))
        {
            // After the format tag, 12 bytes of channels, rate, byte rate and block align precede
            // the bits field.
            const auto format = (juce::uint16) in.readShort();
            in.skipNextBytes (12);
            const auto bits = (juce::uint16) in.readShort();
            auto sampleFormat = (juce::uint32) format;

            // An extensible header names the format in its sub-format GUID's first field; one too
            // short to hold it is damaged rather than of another format.
            if (format == 0xfffe)
            {
                // An extensible header shorter than 40 bytes is taken as PCM. Otherwise the 8
                // bytes skipped are cbSize, valid bits and the channel mask.
                sampleFormat = 1;

                if (length >= 40)
                {
                    in.skipNextBytes (8);
                    sampleFormat = (juce::uint32) in.readInt();
                }
            }

            // PCM, IEEE float, and the Ogg Vorbis modes that JUCE hands to its Ogg reader.
            const auto isDecoded = isOneOf (sampleFormat, { 1, 3, 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 });

            // Format 3 with 64 bits sets both flags, since 64 > 32 also marks the samples
            // undecodable.
            outcome.isFloat64Wav = sampleFormat == 3 && bits == 64;
            outcome.hasUndecodableSamples = bits > 32 || ! isDecoded;
        }
        else if (type == tag ("data"))
        {
            // With a positive ds64 data length, that length decides where the next chunk starts,
            // in place of the 32-bit field.
            if (isRF64 && rf64DataLength > 0)
                chunkEnd = bodyStart + rf64DataLength + (rf64DataLength & 1);
        }
        else if (isOneOf (type, { tag ("bext"), tag ("smpl"), tag ("inst"), tag ("INST"), tag ("cue "), tag ("axml"),
                                  tag ("iXML"), tag ("Trkn"), tag ("LIST"), tag ("acid") }))
        {
            // These chunks are copied whole by the reader, so each must pass the size and bounds
            // test before its content is looked at.
            if (const auto failure = checkWholeChunk (bodyStart, length, fileSize); failure != FileFailure::none)
                return fail (failure);

            // Counts of fixed-size entries of 24 bytes after a header must fit the chunk.
            const auto countFits = [&in, bodyStart, length] (int countOffset, int headerSize)
            {
                // A chunk too short to hold the count passes. The 64-bit product keeps a huge
                // count from wrapping; a cue count of 2 needs 4 + 48 = 52 bytes.
                if (length < (juce::uint32) (countOffset + 4))
                    return true;

                in.setPosition (bodyStart + countOffset);
                const auto count = (juce::uint32) in.readInt();
                return (juce::uint64) headerSize + (juce::uint64) count * 24 <= length;
            };

            if (type == tag ("cue ") && ! countFits (0, 4))
                return fail (FileFailure::damaged);

            if (type == tag ("smpl") && ! countFits (28, 36))
                return fail (FileFailure::damaged);

            // For LIST the stream is still at bodyStart here, so this reads the list type.
            if (type == tag ("LIST") && length >= 4 && readTag (in) == tag ("adtl"))
            {
                // Labels, notes and text regions, each read whole from its own stated length.
                const auto listEnd = bodyStart + (juce::int64) length;

                // Walking runs to the padded chunk end, but each sub-chunk body must fit within
                // the unpadded listEnd.
                while (in.getPosition() < chunkEnd)
                {
                    if (++numChunks > AudioFileChecks::maximumChunks)
                        return fail (FileFailure::tooManyChunks);

                    const auto subType = readTag (in);
                    const auto subLength = (juce::uint32) in.readInt();
                    const auto subEnd = in.getPosition() + subLength + (subLength & 1);
                    // ltxt bodies need 20 bytes and labl and note bodies need 4; any other
                    // sub-chunk may be empty.
                    const auto minimum = subType == tag ("ltxt") ? 20u
                                       : (subType == tag ("labl") || subType == tag ("note")) ? 4u : 0u;

                    if (subLength < minimum || in.getPosition() + (juce::int64) subLength > listEnd)
                        return fail (FileFailure::damaged);

                    in.setPosition (subEnd);
                }
            }
        }
        else if (length == 0)
        {
            break;      // the reader stops at an empty chunk it does not know
        }

        // Moves to the next chunk whatever this one's parsing left the position at, fmt included.
        in.setPosition (chunkEnd);
    }

    return outcome;
}

Outcome checkAiff (juce::InputStream& in, juce::int64 fileSize)
{
    // AIFF sizes are big-endian; the form size excludes its 8-byte header.
    const auto end = (juce::int64) in.readIntBigEndian() + 8;
    const auto type = readTag (in);

    if (type != tag ("AIFF") && type != tag ("AIFC"))
        return { false };

    Outcome outcome { true };
    const auto fail = [&outcome] (FileFailure failure) { outcome.failure = failure; return outcome; };
    // Once all three chunks have been seen, the next chunk of a type not handled above ends the
    // walk.
    bool hasVersion = false, hasData = false, hasCommon = false;
    int numChunks = 0;

    while (in.getPosition() < end && in.getPosition() + 8 <= fileSize)
    {
        if (++numChunks > AudioFileChecks::maximumChunks)
            return fail (FileFailure::tooManyChunks);

        const auto chunkType = readTag (in);
        const auto length = (juce::uint32) in.readIntBigEndian();
        const auto bodyStart = in.getPosition();
        const auto bodyEnd = bodyStart + (juce::int64) length;

        if (chunkType == tag ("FVER"))
        {
            hasVersion = true;
        }
        else if (chunkType == tag ("COMM"))
        {
            hasCommon = true;
            // After channels and frames, the bits field follows; more than 32 bits is undecodable.
            in.skipNextBytes (6);   // channels, frames
            outcome.hasUndecodableSamples = (juce::uint16) in.readShortBigEndian() > 32;

            // An AIFC file names its compression after the rate (JUCE's reader then says rate 0).
            if (type == tag ("AIFC") && length > 18)
            {
                // Past the basic 18-byte COMM, the 10-byte extended rate precedes the compression
                // ID.
                in.skipNextBytes (10);
                const auto compression = readTag (in);
                outcome.hasUndecodableSamples = outcome.hasUndecodableSamples
                                             || ! isOneOf (compression, { tag ("NONE"), tag ("twos"), tag ("sowt"), tag ("fl32"), tag ("FL32") });
            }
        }
        else if (chunkType == tag ("SSND"))
        {
            hasData = true;
        }
        else if (isOneOf (chunkType, { tag ("MARK"), tag ("COMT"), tag ("INST"), tag ("cate") }))
        {
            if (const auto failure = checkWholeChunk (bodyStart, length, fileSize); failure != FileFailure::none)
                return fail (failure);

            // A cate chunk under 4 bytes is damaged.
            if (chunkType == tag ("cate") && length < 4)
                return fail (FileFailure::damaged);

            // Markers and comments: a count, then entries with texts of their own lengths, all of
            // which must fit the chunk.
            if (chunkType == tag ("MARK") || chunkType == tag ("COMT"))
            {
                const auto isMarker = chunkType == tag ("MARK");
                // The count is 16-bit, so at most 65535 entries are walked. Each entry's end is
                // checked against bodyEnd, so an overrun stops at the first entry that crosses it.
                const auto count = (juce::uint16) in.readShortBigEndian();

                for (int i = 0; i < count; ++i)
                {
                    juce::int64 textLength = 0;

                    if (isMarker)
                    {
                        // A marker entry is an ID and a position, then a counted text padded with
                        // its count byte to even: text 4 takes 5 bytes, text 5 takes 5.
                        in.skipNextBytes (6);
                        textLength = (juce::uint8) in.readByte();
                        textLength += (textLength & 1) == 0 ? 1 : 0;
                    }
                    else
                    {
                        // A comment entry is a timestamp and a marker ID, then a 16-bit text
                        // length padded to even: 3 becomes 4.
                        in.skipNextBytes (6);
                        textLength = (juce::uint16) in.readShortBigEndian();
                        textLength += textLength & 1;
                    }

                    in.skipNextBytes (textLength);

                    if (in.getPosition() > bodyEnd)
                        return fail (FileFailure::damaged);
                }
            }
        }
        else if (hasVersion && hasData && hasCommon)
        {
            break;      // where the reader stops looking
        }

        // An odd end position is rounded up by one: bodyEnd 101 continues at 102.
        in.setPosition (bodyEnd + (bodyEnd & 1));
    }

    return outcome;
}
} // namespace

// A stream that cannot seek to 0, or starts with an ID other than these three, gives the default
// outcome.
AudioFileChecks::Outcome AudioFileChecks::check (juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();

    if (! stream.setPosition (0))
        return {};

    const auto first = readTag (stream);

    if (first == tag ("RIFF") || first == tag ("RF64"))
        return checkWav (stream, first == tag ("RF64"), fileSize);

    if (first == tag ("FORM"))
        return checkAiff (stream, fileSize);

    return {};
}

//==============================================================================
EndAwareFileStream::EndAwareFileStream (RegularFile sourceToUse, int bufferSizeToUse)
    : source (std::move (sourceToUse)),
      buffer ((size_t) bufferSizeToUse),
      bufferSize (bufferSizeToUse),
      totalLength (source.getSize())
{
}

// Never fails; negative positions become 0, and a position past the end makes later reads return
// 0.
bool EndAwareFileStream::setPosition (juce::int64 newPosition)
{
    position = juce::jmax ((juce::int64) 0, newPosition);
    return true;
}

// Negative skips are ignored, so the position never moves backward here.
void EndAwareFileStream::skipNextBytes (juce::int64 numBytesToSkip)
{
    if (numBytesToSkip > 0)
        position += numBytesToSkip;
}

// Returns the bytes copied before any failure. Only the first failure is kept: a read of 0 bytes
// means the file shrank (changed), a negative one readError.
int EndAwareFileStream::read (void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0 || position >= totalLength)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    // Reads are capped at the length from construction: position 990 of 1000 with 64 asked gives
    // 10.
    const auto wanted = (int) juce::jmin ((juce::int64) maxBytesToRead, totalLength - position);
    int done = 0;

    while (done < wanted)
    {
        // The buffer is refilled from the current position whenever that position lies outside the
        // bytes it holds.
        if (position < bufferStart || position >= bufferEnd)
        {
            const auto got = source.read (position, buffer.get(), bufferSize);

            // Bytes before the length the file had when opened are gone.
            if (got <= 0)
            {
                if (readFailure == FileFailure::none)
                    readFailure = got == 0 ? FileFailure::changed : FileFailure::readError;

                break;
            }

            bufferStart = position;
            bufferEnd = position + got;
        }

        const auto n = (int) juce::jmin ((juce::int64) (wanted - done), bufferEnd - position);
        std::memcpy (dest + done, buffer.get() + (position - bufferStart), (size_t) n);
        done += n;
        position += n;
    }

    return done;
}

//==============================================================================
namespace
{
// Parses RIFF/WAVE itself and decodes 64-bit little-endian float samples into float.
class Float64WavReader : public juce::AudioFormatReader
{
public:
    explicit Float64WavReader (juce::InputStream* in) : juce::AudioFormatReader (in, "WAV file")
    {
        if (readTag (*input) != tag ("RIFF"))
            return;

        const auto end = (juce::int64) (juce::uint32) input->readInt() + 8;

        if (readTag (*input) != tag ("WAVE"))
            return;

        bool hasFormat = false;

        while (input->getPosition() < end && ! input->isExhausted())
        {
            const auto type = readTag (*input);
            const auto length = (juce::uint32) input->readInt();
            const auto bodyStart = input->getPosition();

            if (type == tag ("fmt "))
            {
                // Skips the format tag, then after channels and rate skips byte rate and block
                // align to reach bits.
                input->skipNextBytes (2);
                numChannels = (unsigned int) (juce::uint16) input->readShort();
                sampleRate = (double) (juce::uint32) input->readInt();
                input->skipNextBytes (6);
                bitsPerSample = (unsigned int) (juce::uint16) input->readShort();
                hasFormat = true;
            }
            else if (type == tag ("data") && hasFormat)
            {
                dataStart = bodyStart;
                // Frames are 8 bytes per channel: a stereo data length of 160 gives 10 frames.
                bytesPerFrame = (juce::int64) numChannels * 8;

                if (bitsPerSample == 64 && bytesPerFrame > 0)
                    lengthInSamples = (juce::int64) length / bytesPerFrame;

                break;
            }
            else if (length == 0)
            {
                // Stops at an empty chunk it does not know, as the check does.
                break;
            }

            input->setPosition (bodyStart + length + (length & 1));
        }

        usesFloatingPointData = true;

        // A rate of 0 makes isValid false when the bits are not 64 or no data chunk followed fmt.
        if (bitsPerSample != 64 || dataStart < 0)
            sampleRate = 0.0;
    }

    bool isValid() const noexcept       { return sampleRate > 0.0 && numChannels > 0 && dataStart >= 0; }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Clears the destination past lengthInSamples and shortens numSamples to what the file
        // holds.
        clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        input->setPosition (dataStart + startSampleInFile * bytesPerFrame);
        constexpr int framesPerRead = 1024;
        // Reads go through a buffer of up to 1024 frames, resized on each call.
        frames.resize ((size_t) (framesPerRead * bytesPerFrame));

        while (numSamples > 0)
        {
            const auto wanted = juce::jmin (framesPerRead, numSamples);
            const auto bytesRead = input->read (frames.data(), (int) (wanted * bytesPerFrame));

            // Bytes missing from a short read are zeroed, so they decode as 0.0.
            if (bytesRead < wanted * bytesPerFrame)
                std::memset (frames.data() + juce::jmax (0, bytesRead), 0, (size_t) (wanted * bytesPerFrame - juce::jmax (0, bytesRead)));

            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                // Destinations are float, as usesFloatingPointData is set. Null channels are
                // skipped, and channels the file lacks get silence.
                if (auto* dest = reinterpret_cast<float*> (destSamples[channel]))
                {
                    dest += startOffsetInDestBuffer;

                    if (channel >= (int) numChannels)
                    {
                        std::fill (dest, dest + wanted, 0.0f);
                        continue;
                    }

                    for (int i = 0; i < wanted; ++i)
                    {
                        const auto* bytes = frames.data() + i * bytesPerFrame + channel * 8;
                        juce::uint64 bits = 0;

                        // Assembles the bytes little-endian whatever the host order, then copies
                        // the bits into a double.
                        for (int b = 7; b >= 0; --b)
                            bits = (bits << 8) | (juce::uint8) bytes[b];

                        double value;
                        std::memcpy (&value, &bits, sizeof (value));
                        dest[i] = (float) value;
                    }
                }
            }

            // The input position carries on from the last read, so only the destination offset
            // advances.
            startOffsetInDestBuffer += wanted;
            numSamples -= wanted;
        }

        return true;
    }

private:
    juce::int64 dataStart = -1, bytesPerFrame = 0;
    std::vector<char> frames;
};
} // namespace

// An invalid reader is destroyed here, and the base AudioFormatReader deletes the stream with it.
std::unique_ptr<juce::AudioFormatReader> createFloat64WavReader (juce::InputStream* stream)
{
    auto reader = std::make_unique<Float64WavReader> (stream);

    if (! reader->isValid())
        return {};

    return reader;
}
