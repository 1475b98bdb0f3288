/*
 * Builds the messages of the library's exceptions. The argument-related constructors wrap the
 * argument name and detail in fixed wording, while the others pass their text on unchanged. The
 * base owns the resulting string and returns it from what().
 */
#include "music_theory/Exceptions.h"

#include <utility>

namespace tavrel::MusicTheory
{

Exception::Exception (std::string messageText)
    : message (std::move (messageText))
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // The pointer points into the owned string, so it stays valid only while this exception object
    // lives.
    return message.c_str();
}

InvalidArgumentException::InvalidArgumentException (const std::string& argumentName, const std::string& detail)
    : Exception ("Argument '" + argumentName + "' was invalid. " + detail)
{
}

InvalidArgumentException::InvalidArgumentException()
    : Exception ("One or more argument was invalid.")
{
}

OutOfRangeException::OutOfRangeException (const std::string& argumentName, const std::string& detail)
    : Exception ("Argument '" + argumentName + "' was out of range. " + detail)
{
}

InvalidOperationException::InvalidOperationException (const std::string& messageText)
    : Exception (messageText)
{
}

InternalErrorException::InternalErrorException (const std::string& messageText)
    : Exception (messageText)
{
}

} // namespace tavrel::MusicTheory
